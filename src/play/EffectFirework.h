#pragma once
// The fireworks that close a play: one rocket after another rises from
// behind the water and bursts at its top end into coloured stars and sparks,
// each launch and burst with its sound. One show at a time, in a layer of
// its own directly above the sky, behind every scene, drawn by the engine's
// particle emitters.
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/Sound.h"
#include "engine/display/DisplayObject.h"
#include "engine/particles/Particles.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Timers.h"

namespace zirvo {
class FrameListener;
}

class EffectFirework {
  public:
    using Done = std::function<void()>;

    // The show of the run.
    static EffectFirework& get();
    // Ends a running show and starts clean (tests).
    static void reset();

    // Sets the show up and starts it: floor(n) rockets (none below 1), then
    // the callback. A show still running is cleaned up first.
    void create(double n, Done done = {});
    // Rockets 500 ms after the start and then every 1500 ms; the callback
    // 1500 ms after the last rocket's slot.
    void startEffect(double n, Done done = {});
    // Ends the show: no further rocket or callback, everything made goes.
    void cleanUp();
    // Advances the particles by the frame's time.
    void onEnterFrame(const engine::FrameEvent& e);

    bool running() const { return Group != nullptr; }

    engine::GroupPtr Group;  // in the stage's backdrop, right above the sky
    engine::SoundPtr SndLaunch, SndExplode;
    std::vector<engine::TimerHandle> timers;
    int currNum = 0;  // the explosion emitter of the last burst, 1 or 2
    engine::Particles particles;

  private:
    void makeTypes();
    void burst(float x, float y, float scale);
    void play(const engine::SoundPtr& sound);
    void cancelTimers();

    std::shared_ptr<zirvo::FrameListener> frame_;
    std::optional<double> lastFrame_;
};
