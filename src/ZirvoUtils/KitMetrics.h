#pragma once
// What the widget kit reads of the screen: the design unit from the device
// metrics, and the engine's content area as the running app shows it
// (without an app, a 960 x 640 screen).
#include "ZirvoUtils/device.h"
#include "engine/display/Geometry.h"
#include "engine/platform/App.h"

namespace zirvo::kit {

// The unit of lengths written for the 960 x 640 design.
inline float deviceScale() {
    return static_cast<float>(device().deviceScale);
}

// The engine's content size.
inline float contentWidth() {
    auto* app = engine::App::current();
    return app ? app->contentWidth() : 960.0f;
}
inline float contentHeight() {
    auto* app = engine::App::current();
    return app ? app->contentHeight() : 640.0f;
}

// Content coordinates of the visible top-left corner (0 or negative when the
// window shows more than the content area).
inline engine::Point screenOrigin() {
    auto* app = engine::App::current();
    return app ? app->graphics().windowToContent({0, 0}) : engine::Point{};
}

// The part of the content area the window shows, in content coordinates
// (the whole 960 x 640 design without an app).
struct VisibleArea {
    float originX = 0, originY = 0;
    float width = 960, height = 640;
};
inline VisibleArea visibleArea() {
    auto* app = engine::App::current();
    if (!app) return {};
    const engine::RectF a = app->graphics().visibleArea();
    return {a.x, a.y, a.w, a.h};
}

// The running app's touch input, or null without one.
inline engine::Input* input() {
    auto* app = engine::App::current();
    return app ? &app->input() : nullptr;
}

// Content units per device pixel.
inline float contentScaleX() {
    auto* app = engine::App::current();
    if (!app) return 1.0f;
    const float s = app->graphics().contentScale();
    return s > 0 ? 1.0f / s : 1.0f;
}

}  // namespace zirvo::kit
