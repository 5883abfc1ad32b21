// One panel per group of the auxiliary widgets, drawn by the real renderer
// headless and kept in /tmp for a look:
//   keylark-aux-buttons.png   hold button held, slider at 0.75, stack unfolded
//   keylark-aux-circle.png    a circle menu mid-turn
//   keylark-aux-floatmenu.png a floating menu open on a sub-level
//   keylark-aux-presentation.png  a wrapped toast and a bitmap text
//   keylark-aux-list.png      the second list at "release to refresh"
#include <gtest/gtest.h>

#include "../tools/GlyphSheet.h"
#include "ZirvoUtils/ActionHoldButton.h"
#include "ZirvoUtils/SlideBar.h"
#include "ZirvoUtils/TextureManager.h"
#include "ZirvoUtils/ToggleMultyStatesButton.h"
#include "ZirvoUtils/environment.h"
#include "ZirvoUtils/look/LookFixture.h"
#include "auxiliary/ZirvoUtils/BitmapFont.h"
#include "auxiliary/ZirvoUtils/CircleMenu.h"
#include "auxiliary/ZirvoUtils/CollapseComponent.h"
#include "auxiliary/ZirvoUtils/FloatButtonManager.h"
#include "auxiliary/ZirvoUtils/ListViewBackup.h"
#include "auxiliary/ZirvoUtils/MultitouchButton.h"
#include "auxiliary/ZirvoUtils/Toast.h"
#include "auxiliary/ZirvoUtils/ToggleButtonStrova.h"

using engine::Color;

namespace {

struct Look {
    Color top, bottom, stroke;
};
const Look kIdle{{0.36f, 0.52f, 0.92f, 1}, {0.20f, 0.31f, 0.66f, 1}, {0.62f, 0.74f, 1, 0.9f}};
const Look kLit{{1, 0.86f, 0.45f, 1}, {0.93f, 0.64f, 0.22f, 1}, {1, 0.95f, 0.75f, 1}};
const Look kTeal{{0.35f, 0.85f, 0.88f, 1}, {0.12f, 0.55f, 0.66f, 1}, {0.7f, 1, 1, 0.9f}};
const Look kDim{{0.38f, 0.40f, 0.46f, 1}, {0.27f, 0.29f, 0.34f, 1}, {0.5f, 0.52f, 0.58f, 0.8f}};

// A rounded, softly lit plate with an optional caption.
std::shared_ptr<engine::Group> plate(const Look& look, float w, float h,
                                     const std::string& text = {}, float radius = 16,
                                     float size = 22) {
    auto g = engine::Group::create();
    auto glow = engine::Rect::create(w + 12, h + 12, radius + 6);
    glow->fill = {look.stroke.r, look.stroke.g, look.stroke.b, 0.18f};
    g->insert(glow);
    auto r = engine::Rect::create(w, h, radius);
    r->gradient = engine::Gradient{look.top, look.bottom};
    r->stroke = look.stroke;
    r->strokeWidth = 2;
    g->insert(r);
    if (!text.empty()) {
        auto t = engine::Text::create(text, zirvo::kSystemFontBold, size);
        t->fill = {1, 1, 1, 1};
        g->insert(t);
    }
    return g;
}

class Panels : public LookTest {
  protected:
    void SetUp() override {
        LookTest::SetUp();
        startApp(960, 640);
        h->input().setMultitouch(true);
    }
    void TearDown() override {
        zirvo::ChordPanels::reset();
        zirvo::Toast::reset();
        zirvo::FloatButtonManager::reset();
        LookTest::TearDown();
    }
    engine::Group& scene() { return *h->stage().scenes(); }

    // The night sky over water, a panel and a title.
    void backdrop(const std::string& title) {
        h->app().graphics().backgroundColor = {0.03f, 0.04f, 0.10f, 1};
        auto sky = engine::Rect::create(960, 640);
        sky->x = 480;
        sky->y = 320;
        sky->gradient = engine::Gradient{{0.03f, 0.05f, 0.16f, 1}, {0.12f, 0.16f, 0.36f, 1}};
        scene().insert(sky);
        auto moon = engine::Circle::create(60);
        moon->x = 860;
        moon->y = 70;
        moon->fill = {0.95f, 0.92f, 0.75f, 0.12f};
        scene().insert(moon);
        auto water = engine::Rect::create(960, 90);
        water->x = 480;
        water->y = 595;
        water->gradient = engine::Gradient{{0.10f, 0.22f, 0.42f, 1}, {0.04f, 0.08f, 0.20f, 1}};
        scene().insert(water);
        auto panel = engine::Rect::create(900, 520, 28);
        panel->x = 480;
        panel->y = 310;
        panel->fill = {0.10f, 0.14f, 0.28f, 0.78f};
        panel->stroke = {0.55f, 0.65f, 0.95f, 0.45f};
        panel->strokeWidth = 2;
        scene().insert(panel);
        auto t = engine::Text::create(title, zirvo::kSystemFontBold, 28);
        t->fill = {0.92f, 0.94f, 1, 1};
        t->x = 480;
        t->y = 80;
        scene().insert(t);
    }
    void caption(const std::string& s, float x, float y) {
        auto t = engine::Text::create(s, zirvo::kSystemFont, 16);
        t->fill = {0.70f, 0.76f, 0.95f, 1};
        t->x = x;
        t->y = y;
        scene().insert(t);
    }
    template <typename T>
    void put(const std::shared_ptr<T>& o, float x, float y) {
        scene().insert(o);
        o->x = x;
        o->y = y;
    }
};

// A pad of the multitouch container: lit while a finger holds it.
class Pad : public zirvo::Button {
  public:
    Pad() : Button(true) {}
    static std::shared_ptr<Pad> create(const std::string& text) {
        auto p = std::make_shared<Pad>();
        p->addDisplayStates(
            {{"idle", plate(kTeal, 90, 90, text, 45)}, {"lit", plate(kLit, 90, 90, text, 45)}});
        p->setDisplayState("idle");
        return p;
    }
    void onTouchIn(engine::TouchEvent&) override { setDisplayState("lit"); }
    void onTouchOut(engine::TouchEvent&) override { setDisplayState("idle"); }
    bool performAction(engine::TouchEvent&) override {
        setDisplayState("idle");
        return true;
    }
};

class ChordRow : public zirvo::ChordPanel {
  public:
    std::vector<std::shared_ptr<zirvo::ToggleButtonStrova>> getBtnNormal() override {
        return {toggles.begin(), toggles.begin() + 4};
    }
    std::vector<std::shared_ptr<zirvo::ToggleButtonStrova>> getBtnSmall() override {
        return {toggles.begin() + 4, toggles.end()};
    }
    std::vector<std::shared_ptr<zirvo::ToggleButtonStrova>> toggles;
};

}  // namespace

TEST_F(Panels, ExtraButtonsAndSlider) {
    ASSERT_TRUE(zirvo::TextureManager::loadAtlas("compressable1", true));
    backdrop("Extra buttons and slider");

    auto hold = zirvo::ActionHoldButton::create(
        {.normal = plate(kIdle, 170, 60, "Hold me"), .active = plate(kLit, 170, 60, "Holding")});
    put(hold, 190, 170);
    caption("ActionHoldButton, held", 190, 222);

    auto levels = zirvo::ToggleMultyStatesButton::create(
        {.active = {{"easy", plate(kTeal, 170, 60, "Easy")},
                    {"medium", plate(kIdle, 170, 60, "Medium")},
                    {"hard", plate(kLit, 170, 60, "Hard")}}});
    put(levels, 480, 170);
    caption("ToggleMultyStatesButton", 480, 222);

    auto pads = zirvo::MultitouchButton::create();
    auto left = Pad::create("L"), right = Pad::create("R");
    pads->insert(left);
    pads->insert(right);
    left->x = -55;
    right->x = 55;
    put(pads, 770, 170);
    caption("MultitouchButton, two fingers", 770, 232);

    auto fill = engine::Group::create();
    auto bar = engine::Rect::create(400, 14, 7);
    bar->gradient = engine::Gradient{{1, 0.88f, 0.5f, 1}, {0.95f, 0.62f, 0.2f, 1}};
    fill->insert(bar);
    auto track = engine::Rect::create(412, 24, 12);
    track->fill = {0.05f, 0.07f, 0.18f, 0.9f};
    track->stroke = {0.55f, 0.65f, 0.95f, 0.6f};
    track->strokeWidth = 2;
    auto thumbGlow = engine::Circle::create(22);
    thumbGlow->fill = {1, 0.9f, 0.6f, 0.25f};
    auto thumb = engine::Group::create();
    thumb->insert(thumbGlow);
    auto knob = engine::Circle::create(14);
    knob->fill = {1, 0.97f, 0.88f, 1};
    thumb->insert(knob);
    auto slider =
        zirvo::SlideBar::create({.background = track, .processBar = fill, .thumbBar = thumb});
    put(slider, 480, 320);
    slider->setProcess(0.75f);
    caption("SlideBar at 0.75", 480, 358);

    auto chords = std::make_shared<ChordRow>();
    const char* names[] = {"C", "F", "G", "Am", "c", "f", "g", "am"};
    for (int id = 1; id <= 8; ++id) {
        chords->toggles.push_back(zirvo::ToggleButtonStrova::create(
            {.id = id,
             .active = plate(kLit, 58, 44, {}, 12),
             .inactive = plate(id <= 4 ? kIdle : kTeal, 58, 44, {}, 12),
             .disabled = plate(kDim, 58, 44, {}, 12),
             .text = names[id - 1],
             .fontSize = 22}));
        put(chords->toggles.back(), 110 + 66 * static_cast<float>((id - 1) % 4),
            id <= 4 ? 440 : 500);
    }
    zirvo::ChordPanels::registerPanel(zirvo::ToggleButtonStrova::kChordPanel, chords);
    caption("ToggleButtonStrova, chord F on", 210, 540);

    auto stack = zirvo::CollapseComponent::create({.direction = "right", .gap = 10});
    for (const char* icon :
         {"float_icon_menu.png", "icon_music-note.png", "icon_star.png", "setting_icon.png"}) {
        auto item = engine::Group::create();
        item->insert(zirvo::TextureManager::getSprite("shape_background.png"));
        item->insert(zirvo::TextureManager::getSprite(icon));
        stack->addItem(item);
    }
    put(stack, 560, 470);
    caption("CollapseComponent, unfolded", 690, 540);

    h->press(190, 170, 1);     // the hold button, held
    h->tap(480, 170, 2);       // easy -> medium
    h->press(715, 170, 3);     // left pad held
    h->press(825, 170, 4);     // and the right one
    h->tap(110 + 66, 440, 5);  // chord F on
    h->tap(560, 470, 6);       // unfold the stack
    h->step(200);
    EXPECT_EQ(hold->displayState, "active");
    EXPECT_EQ(levels->getState(), "medium");
    EXPECT_EQ(left->displayState, "lit");
    EXPECT_EQ(right->displayState, "lit");
    EXPECT_TRUE(chords->toggles[1]->isActive);
    EXPECT_EQ(stack->mode, 1);
    EXPECT_FLOAT_EQ(stack->tableItem[3].object->x, 3 * 90);
    // The fill runs to the thumb: lit at 0.7 of the track, dark at 0.8.
    EXPECT_GT(h->pixel(280 + int(0.70f * 400), 320).r, 200);
    EXPECT_LT(h->pixel(280 + int(0.82f * 400), 320).r, 80);
    ASSERT_TRUE(h->screenshot("/tmp/keylark-aux-buttons.png"));
}

TEST_F(Panels, CircleMenuMidTurn) {
    ASSERT_TRUE(zirvo::TextureManager::loadAtlas("compressable1", true));
    backdrop("Circle menu, turning");
    auto menu = zirvo::CircleMenu::create({.radius = 150, .itemWidth = 88});
    for (const char* icon : {"btn_songbook_icon.png", "icon_music-note.png", "headphone_icon.png",
                             "icon_star.png", "setting_icon.png", "icon_clock.png"}) {
        auto item = engine::Group::create();
        item->insert(zirvo::TextureManager::getSprite("float_button.png"));
        item->insert(zirvo::TextureManager::getSprite(icon));
        menu->addItem(item);
    }
    put(menu, 480, 340);
    auto hub = engine::Circle::create(46);
    hub->fill = {0.95f, 0.92f, 0.75f, 0.10f};
    hub->stroke = {1, 0.9f, 0.6f, 0.5f};
    hub->strokeWidth = 2;
    put(hub, 480, 340);
    caption("CircleMenu: the fourth item on its way to the top", 480, 560);
    const engine::Point p{480 + menu->tableItem[3]->x, 340 + menu->tableItem[3]->y};
    h->tap(p.x, p.y);
    h->step(16);
    h->step(200);
    EXPECT_GT(menu->angle, 20);
    EXPECT_LT(menu->angle, 180);
    ASSERT_TRUE(h->screenshot("/tmp/keylark-aux-circle.png"));
}

TEST_F(Panels, FloatingMenuOnASubLevel) {
    ASSERT_TRUE(zirvo::TextureManager::loadAtlas("compressable1", true));
    backdrop("Floating menu, one level down");
    auto m = zirvo::FloatButtonManager::create("scores");
    put(m, 760, 150);
    caption("FloatButtonManager \"scores\": Leaderboard opened", 300, 540);
    h->tap(760, 150);
    h->advance(450);
    h->tap(760 + m->buttons[0]->button->x, 150 + m->buttons[0]->button->y);
    h->advance(800);
    EXPECT_EQ(m->state, "back");
    EXPECT_TRUE(m->buttons[0]->buttons[1]->name->isVisible);
    ASSERT_TRUE(h->screenshot("/tmp/keylark-aux-floatmenu.png"));
}

TEST_F(Panels, WrappedToastAndBitmapText) {
    useFixtureResources();
    std::filesystem::create_directories(res / "ZirvoUtils");
    std::filesystem::copy_file(
        std::string(KEYLARK_SOURCE_DIR) + "/resources/ZirvoUtils/toast_bg.png",
        res / "ZirvoUtils" / "toast_bg.png");
    ASSERT_TRUE(glyphsheet::write(res.path(), "glyphs", "0123456789x",
                                  "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 64,
                                  {255, 214, 120, 255}));
    ASSERT_TRUE(zirvo::TextureManager::loadAtlas("glyphs"));
    backdrop("Toast and bitmap text");
    auto font = zirvo::BitmapFont::create({.characters = "0123456789x",
                                           .prefix = "glyph_",
                                           .suffix = ".png",
                                           .fontHeight = 90,
                                           .characterSpacing = -8});
    auto score = zirvo::BitmapText::create(font);
    score->setText("12480");
    put(score, 560, 440);
    auto combo = zirvo::BitmapText::create(font);
    combo->setAlignment(zirvo::TextAlignment::Left);
    combo->setText("x4");
    put(combo, 110, 440);
    combo->xScale = combo->yScale = 0.6f;
    caption("BitmapText: a score centred, a combo left-aligned", 480, 520);

    zirvo::Toast::show(
        "Your song is saved with three stars, and your friends will see it on the "
        "leaderboard the next time they open the song book");
    h->advance(600);
    ASSERT_TRUE(h->screenshot("/tmp/keylark-aux-presentation.png"));
    EXPECT_EQ(score->content->numChildren(), 5u);
}

TEST_F(Panels, SecondListAtReleaseToRefresh) {
    ASSERT_TRUE(zirvo::TextureManager::loadAtlas("compressable1", true));
    backdrop("List, pulled to refresh");
    auto header = plate(kIdle, 520, 48, "Friends this week", 18, 20);
    auto list = zirvo::ListViewBackup::ListView::create(
        {.viewableHeight = 380, .gap = 8, .header = header, .createTextLoad = true});
    const char* names[] = {"Aurora  2,480", "Nimbus  2,120", "Pebble  1,960",
                           "Lumen  1,410",  "Tidal  1,200",  "Maris  980"};
    for (int i = 0; i < 6; ++i)
        list->addItem(plate(i % 2 ? kTeal : kIdle, 500, 56, names[i], 18, 20));
    // A window that clips the rows to the panel.
    auto window = engine::Container::create(900, 420);
    put(window, 480, 350);
    window->insert(list);
    list->y = -210 + 32;  // the header is centred on the list's origin
    h->press(480, 300);
    for (int i = 1; i <= 8; ++i) {
        h->move(480, 300 + 45.0f * static_cast<float>(i));
        h->step(16);
    }
    h->step(300);
    EXPECT_TRUE(list->text2->isVisible);
    EXPECT_FLOAT_EQ(list->arrow->rotation, 180);
    ASSERT_TRUE(h->screenshot("/tmp/keylark-aux-list.png"));
    h->release(480, 660);
}
