/*
 * Runs a firework show from one shared object. create loads the sounds, builds the particle
 * emitters and types, and schedules the rockets; a timer starts the launcher for each, and the
 * launcher's end listener calls burst, which places and starts one of two explosion emitters. A
 * frame listener feeds elapsed time to the particle system throughout. The callbacks capture the
 * object directly, so cleanUp must remove the listener and timers before it clears what they use.
 */
#include "play/EffectFirework.h"

#include <cmath>

#include "ZirvoUtils/FrameListener.h"
#include "ZirvoUtils/ManagedTimers.h"
#include "engine/audio/Audio.h"
#include "engine/platform/App.h"
#include "engine/system/Directories.h"
#include "play/PlayMetrics.h"

namespace {

std::string particleImage(const char* file) {
    return (engine::Directories::resource() / "gfx_particles" / file).string();
}

engine::Color lightColour() {
    // Half of each channel is fixed, which keeps the colours light: a random fraction of 0.4 gives
    // 0.7.
    auto part = [] { return static_cast<float>(0.5 + 0.5 * randomFraction()); };
    const float r = part(), g = part(), b = part();
    return {r, g, b, 1};
}

}  // namespace

EffectFirework& EffectFirework::get() {
    static EffectFirework f;
    return f;
}

// Ends the show and restarts the alternation of explosions. A done callback still waiting on its
// timer is cancelled with the others.
void EffectFirework::reset() {
    get().cleanUp();
    get().currNum = 0;
}

// Registers the four particle types under the names that create attaches to emitters and burst
// recolours, so a name changed here must change there too. Sizes are in design units times the
// design scale.
void EffectFirework::makeTypes() {
    const float ds = designScale();
    const VisibleArea a = visibleArea();
    using engine::EmissionShape;

    engine::ParticleSettings rocket;
    rocket.image = particleImage("fireworks_rocket.png");
    rocket.imageWidth = 16 * ds;
    rocket.imageHeight = 128 * ds;
    rocket.startVelocity = 100 * ds;
    rocket.velocityVariation = 50 * ds;
    rocket.velocityChange = -0.5f * ds;
    rocket.directionVariation = 15 * ds;
    rocket.startOpacity = 0;
    rocket.opacityVariation = 0.25f;
    rocket.fadeInSpeed = 2;
    rocket.fadeOutSpeed = -3;
    rocket.fadeOutDelayMs = 750;
    rocket.startScale = 0.01f;
    rocket.scaleVariation = 0.25f;
    rocket.scaleInSpeed = 1.5f;
    rocket.weight = 0;
    // The explosion is tied to the launcher's end listener, so the rocket's lifetime also sets the
    // wait between launch and burst.
    rocket.lifeTimeMs = 1000;
    rocket.removeOutsideScreen = true;
    rocket.emissionShape = EmissionShape::Line;
    rocket.emissionRadius = 0.3f * a.W;
    rocket.followsEmitterDirection = true;
    rocket.blendMode = engine::BlendMode::Add;
    rocket.verticalReference = 1;
    particles.createParticleType("Rocket", rocket);

    engine::ParticleSettings stars;
    stars.image = particleImage("fireworks_stars.png");
    stars.imageWidth = 128 * ds;
    stars.imageHeight = 128 * ds;
    stars.startVelocity = 10 * ds;
    stars.velocityVariation = 20 * ds;
    stars.velocityChange = -0.5f * ds;
    stars.directionVariation = 360 * ds;
    stars.startOpacity = 0;
    stars.opacityVariation = 0.25f;
    stars.fadeInSpeed = 2;
    stars.fadeOutSpeed = -0.3f;
    stars.fadeOutDelayMs = 500;
    stars.startScale = 0.45f;
    stars.scaleVariation = 0.15f * ds;
    stars.scaleInSpeed = 0.3f;
    stars.weight = 0.008f;
    stars.rotationVariation = 360;
    stars.lifeTimeMs = 4000;
    stars.removeOutsideScreen = true;
    stars.emissionShape = EmissionShape::Ring;
    stars.emissionRadius = 20;
    stars.followsEmitterDirection = false;
    stars.facesEmitter = false;
    stars.blendMode = engine::BlendMode::Add;
    particles.createParticleType("StarsAndSmoke", stars);

    engine::ParticleSettings sparks;
    sparks.image = particleImage("fireworks_explosion.png");
    sparks.imageWidth = 64 * ds;
    sparks.imageHeight = 64 * ds;
    sparks.startVelocity = 65 * ds;
    sparks.velocityVariation = 65 * ds;
    sparks.velocityChange = -1;
    sparks.startOpacity = 0;
    sparks.opacityVariation = 0.25f;
    sparks.fadeInSpeed = 2;
    sparks.fadeOutSpeed = -0.85f;
    sparks.fadeOutDelayMs = 500;
    sparks.startScale = 0.01f;
    sparks.scaleVariation = 0.2f * ds;
    sparks.scaleInSpeed = 0.65f;
    sparks.weight = 0.06f;
    sparks.lifeTimeMs = 4000;
    sparks.removeOutsideScreen = true;
    sparks.emissionShape = EmissionShape::Ring;
    sparks.emissionRadius = 30;
    sparks.emissionStep = 12;
    sparks.followsEmitterDirection = false;
    sparks.facesEmitter = false;
    sparks.blendMode = engine::BlendMode::Add;
    particles.createParticleType("Explosion1", sparks);

    // Starts as a copy of the sparks, so a change to a sparks setting not overridden below changes
    // the streaks as well.
    engine::ParticleSettings streaks = sparks;
    streaks.image = particleImage("fireworks_explosion2.png");
    streaks.imageWidth = 16 * ds;
    streaks.imageHeight = 64 * ds;
    streaks.velocityChange = -1 * ds;
    streaks.fadeInSpeed = 2 * ds;
    streaks.scaleInSpeed = 0.85f * ds;
    streaks.weight = 0;
    streaks.turnsAlongMotion = true;
    streaks.verticalReference = 0;
    particles.createParticleType("Explosion2", streaks);
}

void EffectFirework::create(double n, Done done) {
    // A new show replaces the running one, whose timers, sounds and particles must go first or
    // they would mix with the new ones.
    if (running()) cleanUp();
    auto& audio = engine::Audio::get();
    const auto dir = engine::Directories::resource() / "gfx_particles";
    SndLaunch = audio.loadSound(dir / "fireworks_launch.mp3");
    SndExplode = audio.loadSound(dir / "fireworks_explode.mp3");

    Group = engine::Group::create();
    Group->name = "fireworks";
    if (auto* app = engine::App::current()) {
        const auto& backdrop = app->stage().backdrop();
        // The index is held to the number of children: 1 puts the group right after the first
        // child, and an empty backdrop gets it at 0.
        backdrop->insert(std::min<std::size_t>(1, backdrop->numChildren()), Group);
    }

    const VisibleArea a = visibleArea();
    // The bounds are edges, not a size: with ox = 10 and W = 300 the right edge is 310.
    particles.setScreenBounds({a.ox, a.oy, a.ox + a.W, a.oy + a.H});
    Group->insert(particles.createEmitter("EmLauncher", a.cx, 0.85f * a.H, 0));
    Group->insert(particles.createEmitter("EmExplosion1", a.cx, a.cy, 180));
    Group->insert(particles.createEmitter("EmExplosion2", a.cx, a.cy, 180));
    makeTypes();
    particles.attach("EmLauncher", "Rocket", 1, 0, 0);
    particles.attach("EmExplosion1", "StarsAndSmoke", 3, 0, 0);
    particles.attach("EmExplosion1", "Explosion1", 30, 0, 0);
    particles.attach("EmExplosion1", "Explosion2", 30, 0, 250);
    particles.attach("EmExplosion2", "StarsAndSmoke", 3, 0, 0);
    particles.attach("EmExplosion2", "Explosion2", 30, 0, 0);
    particles.setEmitSound("EmLauncher", [this] { play(SndLaunch); });

    currNum = 0;
    // The listener passes on where the rocket ended and its scale, which burst needs to place the
    // explosion.
    particles.setEndListener("EmLauncher",
                             [this](float x, float y, float scale) { burst(x, y, scale); });

    // Forgetting the last frame makes the first update advance by 0, not by the whole gap since an
    // earlier show.
    lastFrame_.reset();
    frame_ = zirvo::FrameListener::add([this](const engine::FrameEvent& e) { onEnterFrame(e); });
    startEffect(n, std::move(done));
}

void EffectFirework::burst(float x, float y, float scale) {
    play(SndExplode);
    // Alternates between the two explosion emitters: 0 gives 1, 1 gives 2, 2 gives 1 again.
    currNum = currNum % 2 + 1;
    const std::string number = std::to_string(currNum);
    // Colours and position are set before the start so that the new particles take them. The stars
    // belong to both emitters and so change colour at every burst.
    particles.setStartColor("StarsAndSmoke", lightColour());
    particles.setStartColor("Explosion" + number, lightColour());
    const std::string emitter = "EmExplosion" + number;
    // 128 is the rocket picture's height in design units, so the burst moves up by the rocket's
    // height at its present scale. With y = 300, scale 0.5 and a design scale of 1 it lands at
    // 236.
    particles.setEmitterPosition(emitter, x, y - 128 * scale * designScale());
    particles.start(emitter);
}

void EffectFirework::play(const engine::SoundPtr& sound) {
    if (!sound) return;
    auto& audio = engine::Audio::get();
    // Channel 0 means that none is free, and the sound is then skipped.
    if (const int channel = audio.findFreeChannel(2)) audio.play(sound, {.channel = channel});
}

void EffectFirework::startEffect(double n, Done done) {
    cancelTimers();
    // Fractions are dropped, so 2.7 gives two rockets; anything below 1 gives none, and done still
    // comes, after 1500 ms.
    const int rockets = n >= 1 ? static_cast<int>(std::floor(n)) : 0;
    for (int i = 1; i <= rockets; ++i)
        timers.push_back(zirvo::timer::performWithDelay(1500.0 * (i - 1) + 500, [this] {
            particles.setStartColor("Rocket", lightColour());
            particles.start("EmLauncher");
        }));
    // Comes 2500 ms after the last rocket leaves: with three, the last goes at 3500 ms and done at
    // 6000 ms. It does not take the show down; the group and frame listener stay until cleanUp.
    if (done) timers.push_back(zirvo::timer::performWithDelay(1500.0 * (rockets + 1), done));
}

void EffectFirework::onEnterFrame(const engine::FrameEvent& e) {
    const double dt = lastFrame_ ? e.time - *lastFrame_ : 0;
    lastFrame_ = e.time;
    particles.update(dt);
}

void EffectFirework::cancelTimers() {
    // The list also keeps the handles of timers that have already fired, so those are cancelled
    // here along with the waiting ones.
    for (auto h : timers)
        zirvo::timer::cancel(h);
    timers.clear();
}

// May be called with nothing running, as the listener, sounds and group are each checked first.
// The frame listener goes before the particles are cleared, so no update comes in between, and the
// sounds are released while their pointers are still held.
void EffectFirework::cleanUp() {
    if (frame_) frame_->remove();
    frame_.reset();
    cancelTimers();
    auto& audio = engine::Audio::get();
    if (SndLaunch) audio.release(SndLaunch);
    if (SndExplode) audio.release(SndExplode);
    SndLaunch.reset();
    SndExplode.reset();
    particles.clear();
    if (Group) Group->removeSelf();
    Group.reset();
}
