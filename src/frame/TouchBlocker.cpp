/*
 * Blocks touches by switching a shared flag that the rectangle's listener reads at each touch, so
 * the listener is added once and stays. The one instance lives in a function-local static, and
 * setDisableTouch forwards to it once setTouchBlocker has handed it over. The destructor takes the
 * group out of its layer, so replacing the instance also clears away the old one's display
 * objects.
 */
#include "frame/TouchBlocker.h"

#include "ZirvoUtils/environment.h"
#include "frame/Application.h"

namespace {
std::unique_ptr<TouchBlocker>& slot() {
    static std::unique_ptr<TouchBlocker> b;
    return b;
}
}  // namespace

TouchBlocker::TouchBlocker(const engine::GroupPtr& layer) {
    group_ = engine::Group::create();
    group_->name = "touchBlocker";
    rect_ = engine::Rect::create(0, 0);
    rect_->anchorX = 0;
    rect_->anchorY = 0;
    rect_->isVisible = false;
    // The listener shares ownership of the flag instead of capturing this, so the flag stays
    // readable even if the rectangle outlives the blocker.
    rect_->addTouchListener([blocked = blocked_](engine::TouchEvent&) { return *blocked; });
    text_ = engine::Text::create("text", zirvo::kSystemFontBold, 28);
    text_->fill = {1.0f, 127.0f / 255.0f, 80.0f / 255.0f, 0.8f};
    text_->align = engine::TextAlign::Center;
    text_->isVisible = false;
    group_->insert(rect_);
    group_->insert(text_);
    const auto& c = Application::get().config;
    cover(c.originX, c.originY, c.contentWidth, c.contentHeight);
    if (layer) layer->insert(group_);
}

TouchBlocker::~TouchBlocker() {
    group_->removeSelf();
}

void TouchBlocker::cover(float originX, float originY, float width, float height) {
    rect_->x = originX;
    rect_->y = originY;
    rect_->setSize(width, height);
    text_->x = originX + width / 2;
    text_->y = originY + height / 2;
}

void TouchBlocker::setDisabled(bool disabled, const std::string& message) {
    *blocked_ = disabled;
    if (disabled) {
        // The rectangle is invisible, so it is made hit-testable explicitly while it has to catch
        // touches.
        rect_->isHitTestable = true;
        rect_->toFront();
        text_->setText(message);
        text_->isVisible = true;
    } else {
        rect_->toBack();
        rect_->isHitTestable = false;
        text_->isVisible = false;
    }
}

TouchBlocker* touchBlocker() {
    return slot().get();
}

void setTouchBlocker(std::unique_ptr<TouchBlocker> blocker) {
    slot() = std::move(blocker);
}

void setDisableTouch(bool disabled, const std::string& message) {
    if (auto* b = touchBlocker()) b->setDisabled(disabled, message);
}
