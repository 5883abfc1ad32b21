// One panel per group of the auxiliary widgets, drawn by the real renderer
// headless and kept in /tmp for a look:
//   keylark-aux-buttons.png   hold button held, slider at 0.75, stack unfolded
//   keylark-aux-circle.png    a circle menu mid-turn
//   keylark-aux-floatmenu.png a floating menu open on a sub-level
//   keylark-aux-presentation.png  a wrapped toast and a bitmap text
//   keylark-aux-list.png      the second list at "release to refresh"
#include <gtest/gtest.h>

#include "../tools/AuxPictures.h"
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

using namespace auxpictures;

namespace {

// Each test builds its widgets on a 960 x 640 stage, drives them with touches and steps of the
// clock, checks their state and saves a picture. A widget's place on the stage plus a child's own
// offset gives the point to touch.
class Panels : public LookTest {
  protected:
    void SetUp() override {
        LookTest::SetUp();
        startApp(960, 640);
        // The buttons test keeps three fingers down at once, touches 1, 3 and 4, which needs
        // multitouch. It is set after startApp, on the app that call started.
        h->input().setMultitouch(true);
    }
    void TearDown() override {
        // These resets are static calls: the state they clear belongs to no object of the test, so
        // without them it could reach the next test in the same process.
        zirvo::ChordPanels::reset();
        zirvo::Toast::reset();
        zirvo::FloatButtonManager::reset();
        LookTest::TearDown();
    }
    engine::Group& scene() { return *h->stage().scenes(); }

    // The night sky over water, a panel and a title.
    void backdrop(const std::string& title) {
        h->app().graphics().backgroundColor = {0.03f, 0.04f, 0.10f, 1};
        nightBackdrop(scene(), 900, 520, 310);
        auto t = engine::Text::create(title, zirvo::kSystemFontBold, 28);
        t->fill = {0.92f, 0.94f, 1, 1};
        auxpictures::put(scene(), t, 480, 80);
    }
    // The auxpictures:: prefix is needed here. Inside the class the bare name finds this member
    // first and hides the free function of the same name; put below has the same need.
    void caption(const std::string& s, float x, float y) { auxpictures::caption(scene(), s, x, y); }
    template <typename T>
    void put(const std::shared_ptr<T>& o, float x, float y) {
        auxpictures::put(scene(), o, x, y);
    }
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

    auto slider = zirvo::SlideBar::create(sliderFaces());
    put(slider, 480, 320);
    slider->setProcess(0.75f);
    caption("SlideBar at 0.75", 480, 358);

    auto chords = ChordRow::create(scene(), 110, 440);
    caption("ToggleButtonStrova, chord F on", 210, 540);

    auto stack = zirvo::CollapseComponent::create({.direction = "right", .gap = 10});
    for (const char* icon :
         {"float_icon_menu.png", "icon_music-note.png", "icon_star.png", "setting_icon.png"}) {
        stack->addItem(iconOn("shape_background.png", icon));
    }
    put(stack, 560, 470);
    caption("CollapseComponent, unfolded", 690, 540);

    // Touches 1, 3 and 4 are pressed and not released, so that the hold button and both pads are
    // still lit when the checks and the picture come. The taps in between use ids of their own and
    // leave those fingers alone. The pads sit 55 to either side of 770, hence 715 and 825.
    h->press(190, 170, 1);     // the hold button, held
    h->tap(480, 170, 2);       // easy -> medium
    h->press(715, 170, 3);     // left pad held
    h->press(825, 170, 4);     // and the right one
    // The row starts at x = 110; the point 66 further right lies on its second toggle, the
    // toggles[1] checked below.
    h->tap(110 + 66, 440, 5);  // chord F on
    h->tap(560, 470, 6);       // unfold the stack
    h->step(200);
    EXPECT_EQ(hold->displayState, "active");
    EXPECT_EQ(levels->getState(), "medium");
    EXPECT_EQ(left->displayState, "lit");
    EXPECT_EQ(right->displayState, "lit");
    EXPECT_TRUE(chords->toggles[1]->isActive);
    EXPECT_EQ(stack->mode, 1);
    // The last item lies three places from the first, at 270 in the stack's own coordinates. A
    // place is 90 wide, of which the gap given above takes 10.
    EXPECT_FLOAT_EQ(stack->tableItem[3].object->x, 3 * 90);
    // The fill runs to the thumb: lit at 0.7 of the track, dark at 0.8.
    EXPECT_GT(h->pixel(280 + int(0.70f * 400), 320).r, 200);
    // The track is 400 long and centred on 480, so it starts at 280 and the value 0.75 lies at x =
    // 580. The two samples, at 560 and 608, stand on either side of that edge with some room for
    // the thumb.
    EXPECT_LT(h->pixel(280 + int(0.82f * 400), 320).r, 80);
    ASSERT_TRUE(h->screenshot("/tmp/keylark-aux-buttons.png"));
}

TEST_F(Panels, CircleMenuMidTurn) {
    ASSERT_TRUE(zirvo::TextureManager::loadAtlas("compressable1", true));
    backdrop("Circle menu, turning");
    auto menu = zirvo::CircleMenu::create({.radius = 150, .itemWidth = 88});
    for (const char* icon : {"btn_songbook_icon.png", "icon_music-note.png", "headphone_icon.png",
                             "icon_star.png", "setting_icon.png", "icon_clock.png"}) {
        menu->addItem(iconOn("float_button.png", icon));
    }
    put(menu, 480, 340);
    auto hub = engine::Circle::create(46);
    hub->fill = {0.95f, 0.92f, 0.75f, 0.10f};
    hub->stroke = {1, 0.9f, 0.6f, 0.5f};
    hub->strokeWidth = 2;
    put(hub, 480, 340);
    caption("CircleMenu: the fourth item on its way to the top", 480, 560);
    // Item positions are relative to the menu, so its place on the stage is added. The point is
    // taken before the tap, as the items move once the menu turns.
    const engine::Point p{480 + menu->tableItem[3]->x, 340 + menu->tableItem[3]->y};
    h->tap(p.x, p.y);
    h->step(16);
    h->step(200);
    // Six items stand 60 degrees apart, so bringing the fourth to the top takes 3 x 60 = 180
    // degrees. The bounds ask only that the turn is under way and not finished, which is what the
    // picture is meant to show.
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
    // The tap that follows goes to wherever buttons[0] stands at that moment, so the first level
    // gets 450 ms to spread out before its position is read.
    h->advance(450);
    h->tap(760 + m->buttons[0]->button->x, 150 + m->buttons[0]->button->y);
    h->advance(800);
    // The state and the visible name on the sub-level's second button together tell that the first
    // entry was opened, not just the top level.
    EXPECT_EQ(m->state, "back");
    EXPECT_TRUE(m->buttons[0]->buttons[1]->name->isVisible);
    ASSERT_TRUE(h->screenshot("/tmp/keylark-aux-floatmenu.png"));
}

TEST_F(Panels, WrappedToastAndBitmapText) {
    useFixtureResources();
    // The folder has to exist first, because copy_file creates no parent folders and throws when
    // it cannot write its target.
    std::filesystem::create_directories(res / "ZirvoUtils");
    std::filesystem::copy_file(
        std::string(KEYLARK_SOURCE_DIR) + "/resources/ZirvoUtils/toast_bg.png",
        res / "ZirvoUtils" / "toast_bg.png");
    // The sheet must be written before loadAtlas looks for it by name. The font below then finds
    // each frame as prefix, character and suffix, such as glyph_4.png for the 4.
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
    // At 600 ms the toast is past its fade-in and well before its fade-out, so it is drawn at full
    // alpha; ToastTest checks those times.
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
    // The window's origin is its centre, so its top edge is at -210. The header is 48 high and
    // centred at -178, which puts its top at -202, 8 below the edge.
    list->y = -210 + 32;  // the header is centred on the list's origin
    h->press(480, 300);
    // Eight moves of 45 pull the list down by 360, from y = 300 to 660. That is past the stage's
    // lower edge at 640, and the drag still counts. The finger stays down through the checks and
    // the picture, and the release comes last.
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
