#pragma once
// A radial progress ring: an empty ring below and the full ring above it,
// shown through the radial wipe up to the level (0 to 1), clockwise from
// twelve o'clock. Levels are set at once or animated frame by frame; at most
// one animation runs, and a new animated fill takes its place. The play
// screen's combo ring and the result screen's two rings.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ZirvoUtils/OOP.h"
#include "engine/display/DisplayObject.h"

namespace zirvo {
class FrameListener;
}

struct CircleProgressParams {
    // An animated fill starts from the level reached before (else from 0).
    bool continuous = false;
    // Pictures in gfx/images/hd/.
    std::string imageFull = "default_circle_progress.png";
    std::string imageEmpty = "default_circle_progress.png";
    std::optional<engine::Color> emptyColor, fullColor;  // tints
    float scale = 1;
};

class CircleProgress : public engine::Group, public zirvo::Object {
    ZIRVO_ROOT_CLASS(CircleProgress)

  public:
    using Done = std::function<void()>;

    static std::shared_ptr<CircleProgress> create(const CircleProgressParams& params = {});
    ~CircleProgress() override;

    // To `value`: at once without a duration (or 0), else from the start
    // level (the stored one when continuous, else 0), growing each frame by
    // `step` or by (value - start) x dt / duration until it reaches or
    // passes the value. The callback comes when the value is reached.
    void fill(double value, std::optional<double> step = std::nullopt,
              std::optional<double> duration = std::nullopt, Done done = {});
    // Down to `value` from the stored level s (0 when none) at (s - value) x
    // dt / duration a frame; without a duration at once. The callback comes
    // when the value is reached.
    void fillDown(double value, std::optional<double> duration = std::nullopt, Done done = {});
    // Forgets the stored level and stops an animation.
    void reset();
    // Stops an animation where it stands; resume continues it, the time
    // measured from the resume.
    void pauseEffect();
    void resumeEffect();
    // The ring grows to 1.2 in 350 ms and comes back in 150 ms.
    void zoomIn(Done done = {});

    // The level shown now.
    double shownLevel() const { return shown_; }
    bool animating() const { return anim_.has_value(); }

    bool continuous = false;
    std::shared_ptr<engine::Image> bg;     // the full ring, hidden until the first fill
    std::shared_ptr<engine::Image> empty;  // the empty ring
    std::optional<double> percent;         // the level last reached

  private:
    struct Animation {
        double target = 0;
        double rate = 0;  // per ms, signed; unused with a step
        std::optional<double> step;
        bool down = false;
        Done done;
        double last = 0;  // clock of the last frame
    };
    void build(const CircleProgressParams& params);
    void showLevel(double level);
    void setAtOnce(double value, Done done);
    void begin(Animation a, double from);
    void stopAnimation();
    void onFrame();

    std::optional<Animation> anim_;
    std::shared_ptr<zirvo::FrameListener> frame_;
    double shown_ = 0;
};
