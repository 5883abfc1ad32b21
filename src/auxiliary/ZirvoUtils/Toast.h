#pragma once
// Short messages near the bottom of the screen, one at a time: each toast
// fades in (500 ms), stays (2 s unless told), fades out (1 s) and is removed,
// and only then does the next one start. A message wider than 0.8 of the
// screen wraps onto more lines, and its plate grows with it.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ZirvoUtils/ImageSlicer.h"
#include "ZirvoUtils/OOP.h"
#include "engine/display/DisplayObject.h"

namespace zirvo {

struct ToastParams {
    std::string message;
    double time = 2000;  // ms fully shown
    std::optional<engine::Color> textColor;
    std::optional<float> position;  // the y of its centre
};

class ToastView : public engine::Group, public Object {
    ZIRVO_ROOT_CLASS(ToastView)

  public:
    static constexpr const char* kBackground = "ZirvoUtils/toast_bg.png";
    static constexpr double kFadeInMs = 500, kFadeOutMs = 1000;

    // Built hidden, centred horizontally; by default its centre stands twice
    // its height above the bottom.
    static std::shared_ptr<ToastView> create(const ToastParams& params);
    // Fades in, waits, fades out; then the callback runs and the toast is
    // removed.
    void show(std::function<void()> callback = {});

    double visibleTime = 2000;
    std::shared_ptr<SlicedImage> bg;
    std::shared_ptr<engine::Text> text;
    float position = 0;
};

class Toast {
  public:
    // Queues a toast of the message on the stage's overlay.
    static void show(const std::string& message);
    // Drops the queue (tests start clean).
    static void reset();
};

}  // namespace zirvo
