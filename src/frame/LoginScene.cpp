/*
 * Builds the scene from a gradient rectangle over the visible content area and a centred title.
 */
#include "frame/LoginScene.h"

#include "ZirvoUtils/device.h"
#include "frame/Application.h"

void LoginScene::createScene(const StoryboardEvent&) {
    const auto& c = Application::get().config;
    auto night = engine::Rect::create(c.contentWidth, c.contentHeight);
    // With both anchors at 0 the rectangle is placed by its corner, so it starts exactly at the
    // origin of the content area.
    night->anchorX = 0;
    night->anchorY = 0;
    night->x = c.originX;
    night->y = c.originY;
    night->gradient = engine::Gradient{{0.04f, 0.06f, 0.18f, 1}, {0.10f, 0.16f, 0.36f, 1}};
    view()->insert(night);

    auto title = engine::Text::create("Keylark", Application::get().appFont.regular,
                                      static_cast<float>(64 * zirvo::device().deviceScale));
    title->fill = {0.93f, 0.95f, 1, 1};
    title->x = c.originX + c.contentWidth / 2;
    title->y = c.originY + c.contentHeight / 2;
    view()->insert(title);
}
