/*
 * Builds a plate with centred lines of text when the scene is entered and clears the view again
 * after the exit. A subclass supplies the lines through linesFor, and the first one is drawn as
 * the title. The lines outlive the exit, since just the view is cleared.
 */
#include "screens/StandInScene.h"

#include <algorithm>

#include "ZirvoUtils/device.h"
#include "frame/Application.h"

void StandInScene::willEnterScene(const StoryboardEvent& e) {
    lines_ = linesFor(e.params);
    view()->removeAllChildren();
    // Guards the height below, where size() - 1 would wrap around for an empty list.
    if (lines_.empty()) return;
    const auto& c = Application::get().config;
    const auto& fonts = Application::get().appFont;
    const float ds = static_cast<float>(zirvo::device().deviceScale);
    const float gap = 40 * ds, titleGap = 56 * ds;
    const float height = titleGap + gap * float(lines_.size() - 1) + 48 * ds;
    const float width = std::min(c.contentWidth - 80 * ds, 620 * ds);
    const float cx = c.originX + c.contentWidth / 2, cy = c.originY + c.contentHeight / 2;

    auto plate = engine::Rect::create(width, height, 28 * ds);
    plate->x = cx;
    plate->y = cy;
    plate->fill = {0.07f, 0.09f, 0.26f, 0.72f};
    plate->stroke = {0.75f, 0.85f, 1, 0.35f};
    plate->strokeWidth = 2 * ds;
    view()->insert(plate);

    // The first text sits 42 units under the plate's top edge. With three lines at scale 1 the
    // height is 56 + 80 + 48 = 184, so the texts lie at cy - 50, cy + 6 and cy + 46.
    float y = cy - height / 2 + 24 * ds + 18 * ds;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const bool title = i == 0;
        auto t = engine::Text::create(lines_[i], title ? fonts.medium : fonts.regular,
                                      (title ? 34 : 24) * ds);
        t->fill = title ? engine::Color{1, 0.93f, 0.7f, 1} : engine::Color{0.9f, 0.93f, 1, 1};
        t->x = cx;
        t->y = y;
        view()->insert(t);
        y += title ? titleGap : gap;
    }
}

void StandInScene::didExitScene(const StoryboardEvent&) {
    // Built anew with the parameters of the next entry.
    view()->removeAllChildren();
}
