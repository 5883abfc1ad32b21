#pragma once
// The full-screen touch blocker: an invisible rectangle over the visible area
// and a centred text, in the stage's top layer above every scene and
// everything on the overlay. While blocked it swallows every touch and shows
// its message.
#include <memory>
#include <string>

#include "engine/display/DisplayObject.h"

class TouchBlocker {
  public:
    // Makes the blocker's group in `layer`, open (touches pass).
    explicit TouchBlocker(const engine::GroupPtr& layer);
    ~TouchBlocker();
    TouchBlocker(const TouchBlocker&) = delete;
    TouchBlocker& operator=(const TouchBlocker&) = delete;

    void setDisabled(bool disabled, const std::string& message = {});
    bool blocked() const { return *blocked_; }
    // Covers the visible area again (after a resize).
    void cover(float originX, float originY, float width, float height);

    const engine::GroupPtr& group() const { return group_; }
    const std::shared_ptr<engine::Rect>& rect() const { return rect_; }
    const std::shared_ptr<engine::Text>& text() const { return text_; }

  private:
    engine::GroupPtr group_;
    std::shared_ptr<engine::Rect> rect_;
    std::shared_ptr<engine::Text> text_;
    std::shared_ptr<bool> blocked_ = std::make_shared<bool>(false);
};

// The blocker of the run (made by the start-up), or null.
TouchBlocker* touchBlocker();
void setTouchBlocker(std::unique_ptr<TouchBlocker> blocker);

// While disabled, every touch is swallowed and the message shows (empty when
// none is given); enabled again, touches pass and the text hides. Does nothing
// before the start-up has made the blocker.
void setDisableTouch(bool disabled, const std::string& message = {});
