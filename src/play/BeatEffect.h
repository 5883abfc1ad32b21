#pragma once
// The glow ring of the play screen: ten glow sprites turning slowly on a
// circle, pulsing at each judged step while the rating word flashes over it.
#include <memory>
#include <optional>
#include <string>

#include "ZirvoUtils/OOP.h"
#include "engine/display/DisplayObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Tweens.h"

namespace zirvo {
class FrameListener;
}

// What a flash shows: the message, or else the accuracy followed by "%".
struct BeatEvent {
    std::optional<std::string> message;
    std::optional<int> accuracy;
};

class BeatEffect : public engine::Group, public zirvo::Object {
    ZIRVO_ROOT_CLASS(BeatEffect)

  public:
    // The group with its ring (empty until createEffect) and the hidden text.
    static std::shared_ptr<BeatEffect> create();
    ~BeatEffect() override;

    void setPositionByAngle() {}
    // The ten glow sprites on a circle of 60 design units.
    void createEffect();
    // The flash: the text appears and fades as it grows, the ring pulses.
    // Without an event only the ring pulses.
    void normalBeat(const std::optional<BeatEvent>& event);
    // The turn, 50 degrees a second, while started.
    void start();
    void stop();

    engine::GroupPtr effectGroup;
    std::shared_ptr<engine::Text> textStatus;

  private:
    void onFrame(const engine::FrameEvent& e);

    engine::TweenHandle textAnimation_, pulse_;
    std::shared_ptr<zirvo::FrameListener> frame_;
    std::optional<double> lastFrame_;
};
