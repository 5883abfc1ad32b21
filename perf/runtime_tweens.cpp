// Cost of one frame's tween step with a busy screen: 1,000 objects each
// moving two properties on an in-out curve.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/runtime/Runtime.h"

using namespace engine;

static void BM_AdvanceThousandTweens(benchmark::State& state) {
    auto clock = std::make_shared<ManualClock>();
    Runtime rt(clock);
    auto layer = Group::create();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto r = Rect::create(10, 10);
        layer->insert(r);
        // Long enough never to end while measured.
        rt.tweens().to(r, {.x = 500.0 + i, .alpha = 0, .time = 1e12, .easing = easing::inOutQuad});
    }
    for (auto _ : state) {
        clock->step(16.7);
        rt.tweens().update();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AdvanceThousandTweens)->Arg(1000);

BENCHMARK_MAIN();
