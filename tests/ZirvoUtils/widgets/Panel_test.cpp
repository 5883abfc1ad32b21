// A panel with every button kind in each of its states, drawn by the real
// renderer headless and kept as /tmp/keylark-widgets.png for a look.
#include <gtest/gtest.h>

#include <cmath>

#include "KitFixture.h"
#include "ZirvoUtils/ActionButton.h"
#include "ZirvoUtils/ActionZoomButton.h"
#include "ZirvoUtils/ExpandableButton.h"
#include "ZirvoUtils/ToggleButton.h"
#include "ZirvoUtils/environment.h"

using engine::Color;

namespace {

// Sizes in stage units. Columns are 150 apart, so the widest plate with its glow, 128 + 10 = 138,
// leaves 12 free between neighbours.
constexpr float kW = 128, kH = 56;
constexpr float kColumns[] = {340, 490, 640, 790};
constexpr float kRows[] = {150, 270, 390, 510};

// Colours of one plate: top and bottom are the ends of the gradient, and stroke serves both the
// outline and, at a lower alpha, the glow.
struct Look {
    Color top, bottom, stroke;
};
const Look kNormal{{0.36f, 0.52f, 0.92f, 1}, {0.20f, 0.31f, 0.66f, 1}, {0.62f, 0.74f, 1, 0.9f}};
const Look kActive{{0.62f, 0.80f, 1, 1}, {0.40f, 0.58f, 0.98f, 1}, {1, 1, 1, 1}};
const Look kDisabled{
    {0.38f, 0.40f, 0.46f, 1}, {0.27f, 0.29f, 0.34f, 1}, {0.5f, 0.52f, 0.58f, 0.8f}};
const Look kOff{{0.86f, 0.88f, 0.96f, 1}, {0.70f, 0.74f, 0.88f, 1}, {0.95f, 0.96f, 1, 1}};
const Look kOn{{1, 0.86f, 0.45f, 1}, {0.93f, 0.64f, 0.22f, 1}, {1, 0.95f, 0.75f, 1}};

// A rounded, softly lit plate, optionally with a glyph on it.
engine::ObjectPtr plate(const Look& look, const std::string& glyph = {}, float w = kW) {
    // A new group per call: an object has a single parent, so a plate shared by two states or two
    // buttons could sit in just one of them.
    auto g = engine::Group::create();
    // Inserted first so that it lies behind the plate and shows as a rim 5 units wide. It takes
    // the colour of the stroke but not its alpha.
    auto glow = engine::Rect::create(w + 10, kH + 10, 18);
    glow->fill = {look.stroke.r, look.stroke.g, look.stroke.b, 0.18f};
    g->insert(glow);
    auto r = engine::Rect::create(w, kH, 14);
    r->gradient = engine::Gradient{look.top, look.bottom};
    r->stroke = look.stroke;
    r->strokeWidth = 2;
    g->insert(r);
    if (!glyph.empty()) {
        auto t = engine::Text::create(glyph, zirvo::kSystemFontBold, 34);
        t->fill = {1, 1, 1, 1};
        g->insert(t);
    }
    return g;
}

}  // namespace

// Lays out four rows of buttons, brings them into their states by touches and setters, then checks
// state names, a few pixels and the saved picture. Background, panel and title go in before the
// buttons, since later children are drawn over earlier ones.
TEST_F(KitTest, PanelOfEveryButtonInEachState) {
    // Four fingers end up held down together, with a tap by another in between, so more than one
    // touch must be let through.
    h->input().setMultitouch(true);
    h->app().graphics().backgroundColor = {0.03f, 0.04f, 0.10f, 1};
    auto sky = engine::Rect::create(960, 640);
    sky->x = 480;
    sky->y = 320;
    sky->gradient = engine::Gradient{{0.04f, 0.06f, 0.17f, 1}, {0.10f, 0.17f, 0.33f, 1}};
    scene().insert(sky);
    auto panel = engine::Rect::create(900, 590, 28);
    panel->x = 480;
    panel->y = 330;
    panel->fill = {0.10f, 0.14f, 0.28f, 0.85f};
    panel->stroke = {0.55f, 0.65f, 0.95f, 0.45f};
    panel->strokeWidth = 2;
    scene().insert(panel);
    auto title = engine::Text::create("Widget kit", zirvo::kSystemFontBold, 30);
    title->fill = {0.92f, 0.94f, 1, 1};
    title->x = 480;
    title->y = 70;
    scene().insert(title);

    // Returns the text so that the caller can adjust it: the row names set anchorX to 0, which
    // makes x = 60 their left edge.
    auto caption = [&](const std::string& s, float x, float y, float size = 16,
                       Color c = {0.70f, 0.76f, 0.95f, 1}) {
        auto t = engine::Text::create(s, zirvo::kSystemFont, size);
        t->fill = c;
        t->x = x;
        t->y = y;
        scene().insert(t);
        return t;
    };
    const char* rowNames[] = {"ActionButton", "ActionZoomButton", "ToggleButton",
                              "ExpandableButton"};
    for (int r = 0; r < 4; ++r) {
        auto t = caption(rowNames[r], 60, kRows[r], 19, {0.92f, 0.94f, 1, 1});
        t->anchorX = 0;
    }
    auto put = [&](const std::shared_ptr<zirvo::Widget>& w, int row, int col,
                   const std::string& label) {
        scene().insert(w);
        w->x = kColumns[col];
        w->y = kRows[row];
        caption(label, kColumns[col], kRows[row] + 48);
    };
    engine::TouchId finger = 1;
    // Presses without releasing. The widget's x and y serve as touch coordinates, so put must have
    // run before and the widget must be a direct child of the scene. Ids count up with the tap
    // included: 1 action, 2 zoom, 3 toggle, 4 and 5 expandable.
    auto hold = [&](const std::shared_ptr<zirvo::Widget>& w) { h->press(w->x, w->y, finger++); };

    // ActionButton.
    auto actionFaces = [] {
        return zirvo::ActionButtonParams{.normal = plate(kNormal),
                                         .active = plate(kActive),
                                         .disabled = plate(kDisabled),
                                         .text = "OK",
                                         .font = zirvo::kSystemFontBold,
                                         .fontSize = 24};
    };
    std::vector<std::shared_ptr<zirvo::ActionButton>> action;
    for (int c = 0; c < 3; ++c) {
        action.push_back(zirvo::ActionButton::create(actionFaces()));
        put(action.back(), 0, c, c == 0 ? "normal" : c == 1 ? "pressed" : "disabled");
    }
    hold(action[1]);
    action[2]->setEnabled(false);

    // ActionZoomButton.
    std::vector<std::shared_ptr<zirvo::ActionZoomButton>> zoom;
    for (int c = 0; c < 3; ++c) {
        zoom.push_back(zirvo::ActionZoomButton::create({.normal = plate(kNormal),
                                                        .active = plate(kActive),
                                                        .disabled = plate(kDisabled),
                                                        .text = "Play now",
                                                        .fontSize = 26,
                                                        .shadowEffect = true}));
        put(zoom.back(), 1, c, c == 0 ? "normal" : c == 1 ? "pressed" : "disabled");
    }
    hold(zoom[1]);
    zoom[2]->setEnabled(false);

    // ToggleButton.
    std::vector<std::shared_ptr<zirvo::ToggleButton>> toggle;
    for (int c = 0; c < 3; ++c) {
        toggle.push_back(zirvo::ToggleButton::create({.inactive = plate(kOff),
                                                      .active = plate(kOn),
                                                      .disabled = plate(kDisabled),
                                                      .text = "Easy",
                                                      .fontSize = 24}));
        put(toggle.back(), 2, c, c == 0 ? "off" : c == 1 ? "on" : "disabled");
    }
    // A full tap, not a hold: a toggle keeps its on state after the finger lifts, so it still
    // reads active at the checks.
    h->tap(toggle[1]->x, toggle[1]->y, finger++);
    toggle[2]->setEnabled(false);

    // ExpandableButton.
    std::vector<std::shared_ptr<zirvo::ExpandableButton>> expand;
    const char* expandNames[] = {"zoom in", "zoom in, pressed", "zoom out", "zoom out, pressed"};
    for (int c = 0; c < 4; ++c) {
        // The 72 is the plate's width, not a font size; plate draws its glyph at a fixed 34.
        expand.push_back(
            zirvo::ExpandableButton::create({.zoomInNormal = plate(kNormal, "+", 72),
                                             .zoomInActive = plate(kActive, "+", 72),
                                             .zoomOutNormal = plate(kNormal, "\u2212", 72),
                                             .zoomOutActive = plate(kActive, "\u2212", 72)}));
        put(expand.back(), 3, c, expandNames[c]);
        // Done before the presses below, so that holding the last button shows zoomOutActive
        // rather than zoomInActive.
        if (c >= 2) expand.back()->setZoomState("zoomOut");
    }
    hold(expand[1]);
    hold(expand[3]);

    h->step(60);  // the pressed zoom button has shrunk; no hold has begun

    EXPECT_EQ(action[1]->displayState, "active");
    EXPECT_EQ(action[2]->displayState, "disabled");
    EXPECT_EQ(zoom[1]->displayState, "active");
    EXPECT_FLOAT_EQ(zoom[1]->xScale, 0.96f);
    EXPECT_EQ(toggle[1]->displayState, "active");
    EXPECT_EQ(expand[1]->displayState, "zoomInActive");
    EXPECT_EQ(expand[3]->displayState, "zoomOutActive");

    // The drawn faces: the pressed plate is the lighter one, the disabled grey.
    auto at = [&](const std::shared_ptr<zirvo::Widget>& w, float dy) {
        return h->pixel(static_cast<int>(w->x) - 50, static_cast<int>(w->y + dy));
    };
    const auto normal = at(action[0], -20), pressed = at(action[1], -20),
               disabled = at(action[2], -20), on = at(toggle[1], -20);
    // The top reds are 0.36 and 0.62, about 92 and 158 of 255; a margin of 40 leaves room for the
    // gradient.
    EXPECT_GT(pressed.r, normal.r + 40);
    // Red 0.38 and blue 0.46 lie about 20 steps apart, while the normal plate's 0.36 and 0.92
    // differ by some 143 and would fail.
    EXPECT_LT(std::abs(int(disabled.r) - int(disabled.b)), 40);  // greyish
    // Red 255 against blue of about 115. The off plate has more blue than red, so a tap that did
    // not switch would fail here.
    EXPECT_GT(on.r, on.b + 60);                                  // gold

    ASSERT_TRUE(h->screenshot("/tmp/keylark-widgets.png"));
}
