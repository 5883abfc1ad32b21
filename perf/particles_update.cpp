// Cost of advancing a busy fireworks frame: a few bursts of sparks alive at once.
#include <benchmark/benchmark.h>

#include "engine/particles/Particles.h"

namespace {

void BM_UpdateBusyFrame(benchmark::State& state) {
    engine::Particles lib;
    lib.setSeed(3);
    lib.setScreenBounds({0, 0, 1280, 720});
    engine::GroupPtr layer = engine::Group::create();
    layer->insert(lib.createEmitter("burst", 640, 300, 180));
    engine::ParticleSettings s;
    s.image = "spark.png";
    s.imageWidth = 64;
    s.imageHeight = 64;
    s.startVelocity = 65;
    s.velocityVariation = 65;
    s.velocityChange = -1;
    s.startOpacity = 0;
    s.opacityVariation = 0.25f;
    s.fadeInSpeed = 2;
    s.fadeOutSpeed = -0.85f;
    s.fadeOutDelayMs = 500;
    s.startScale = 0.01f;
    s.scaleVariation = 0.2f;
    s.scaleInSpeed = 0.65f;
    s.weight = 0;        // sparks come to rest on screen, so the load stays
    s.lifeTimeMs = 1e9;  // keep the load steady
    s.removeOutsideScreen = true;
    s.emissionShape = engine::EmissionShape::Ring;
    s.emissionRadius = 30;
    s.emissionStep = 12;
    s.followsEmitterDirection = false;
    s.turnsAlongMotion = true;
    lib.createParticleType("spark", s);
    lib.attach("burst", "spark", static_cast<int>(state.range(0)));
    lib.start("burst");
    for (auto _ : state)
        lib.update(1000.0 / 60);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdateBusyFrame)->Arg(100)->Arg(400);

}  // namespace

BENCHMARK_MAIN();
