/*
 * Draws the two older log-in panels on a 960 x 640 screen and checks where their parts sit, that a
 * tap on a button gives press feedback but changes nothing in the panel, and how their classes
 * enter the class registry. The fixture puts a panel on the stage and steps one frame before
 * bounds are measured or buttons pressed. Loading replaces registry entries by name, so the order
 * of declaring, loading and creating matters in the class test. The last test pins a fixed table
 * of names.
 */
#include <filesystem>
#include <string>

#include "ZirvoUtils/widgets/KitFixture.h"
#include "auxiliary/DrumNotes.h"
#include "auxiliary/LoginConnect.h"

namespace {

const std::filesystem::path kShots = "/tmp/keylark-look";

// The middle of the drawn bounds, which need not be the object's x and y when it is anchored
// elsewhere than at its centre.
engine::Point centreOf(const engine::DisplayObject& o) {
    const engine::Bounds b = o.contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

class OlderPanelTest : public KitTest {
  protected:
    // The panel over a dark backdrop, drawn once.
    void show(const engine::ObjectPtr& panel) {
        auto backdrop = face(960, 640, {0.08f, 0.09f, 0.2f, 1});
        backdrop->x = 480;
        backdrop->y = 320;
        scene().insert(backdrop);
        scene().insert(panel);
        h->step(16);
    }
    void shoot(const std::string& name) {
        std::filesystem::create_directories(kShots);
        EXPECT_TRUE(h->screenshot((kShots / name).string()));
    }
    // A tap on the button shows its own press feedback and nothing else.
    void tapChangesNothing(engine::Group& panel, zirvo::Widget& button) {
        const std::size_t children = panel.numChildren();
        const engine::Point at = centreOf(button);
        const float scale = button.xScale;
        h->press(at.x, at.y);
        h->step(100);
        // Read while the button is still held, since release undoes it. Either sign counts,
        // because a button may answer a press by shrinking or by switching to its active state.
        const bool fedBack = button.xScale < scale || button.displayState == "active";
        EXPECT_TRUE(fedBack) << "no press feedback";
        h->release(at.x, at.y);
        // Gives a release animation time to end before the scale is compared with its value at
        // rest.
        h->advance(600);
        EXPECT_FLOAT_EQ(button.xScale, scale);
        EXPECT_EQ(button.displayState, "normal");
        EXPECT_EQ(panel.numChildren(), children);
        EXPECT_TRUE(button.parent().get() == &panel);
    }
};

}  // namespace

TEST_F(OlderPanelTest, TheConnectPanelKeepsItsPlacesAndActsOnNothing) {
    auto panel = legacy::LoginConnect::create();
    show(panel);
    const float m = 30;  // 30 design units on the 960 x 640 screen
    const engine::Bounds plate = panel->plate->contentBounds();
    EXPECT_FLOAT_EQ(centreOf(*panel->plate).x, 480);
    EXPECT_FLOAT_EQ(centreOf(*panel->plate).y, 320);
    EXPECT_FLOAT_EQ(panel->title->y, plate.yMin + 2 * m);
    // The two buttons meet around the middle line at y = 320: one ends there, the other begins at
    // 350, one design margin below.
    EXPECT_NEAR(panel->facebookButton->contentBounds().yMax, 320, 0.5);
    EXPECT_NEAR(panel->emailButton->contentBounds().yMin, 320 + m, 0.5);
    EXPECT_FLOAT_EQ(panel->backButton->x, plate.xMin + 1.5f * m);
    EXPECT_FLOAT_EQ(panel->laterButton->x, plate.xMax - 1.5f * m);
    EXPECT_FLOAT_EQ(panel->backButton->y, plate.yMax - 1.3f * m);
    // The labels beside their icons, on either side.
    EXPECT_GT(centreOf(*panel->backButton->text).x, panel->backButton->x);
    EXPECT_LT(centreOf(*panel->laterButton->text).x, panel->laterButton->x);
    EXPECT_EQ(panel->className(), "LoginConnect");
    shoot("older_login_connect.png");

    // The casts give the braced list the one element type it needs, whatever each button's own
    // class.
    for (zirvo::Widget* b : {static_cast<zirvo::Widget*>(panel->facebookButton.get()),
                             static_cast<zirvo::Widget*>(panel->emailButton.get()),
                             static_cast<zirvo::Widget*>(panel->backButton.get()),
                             static_cast<zirvo::Widget*>(panel->laterButton.get())}) {
        SCOPED_TRACE(b->className());
        tapChangesNothing(*panel, *b);
    }
}

TEST_F(OlderPanelTest, TheFoundPanelShowsItsDefaults) {
    auto panel = legacy::LoginFound::create();
    show(panel);
    const float m = 30;
    const engine::Bounds plate = panel->plate->contentBounds();
    EXPECT_EQ(panel->name->text(), "member2045");
    ASSERT_TRUE(panel->avatar);
    EXPECT_NE(panel->avatar->file.find("gfx/images_login/icon_avatar.png"), std::string::npos);
    EXPECT_FLOAT_EQ(centreOf(*panel->avatar).y, 320 - m / 2);
    EXPECT_NEAR(panel->name->contentBounds().yMin, panel->avatar->contentBounds().yMax, 0.5);
    EXPECT_NEAR(panel->noButton->contentBounds().xMin, plate.xMin + m, 0.5);
    EXPECT_NEAR(panel->noButton->contentBounds().yMax, plate.yMax - 0.6f * m, 0.5);
    // Mirror of the other button: its centre is one margin plus half a button in from the right
    // edge. With a width of 100 that would be 30 + 50 = 80 units.
    EXPECT_NEAR(panel->yesButton->x, plate.xMax - (m + panel->noButton->width() / 2), 0.5);
    shoot("older_login_found.png");
    tapChangesNothing(*panel, *panel->noButton);
    tapChangesNothing(*panel, *panel->yesButton);

    // Given a name and a picture; a picture outside the folder is not read.
    auto named = legacy::LoginFound::create({.name = "Ada", .avatar = "btn_yes.png"});
    EXPECT_EQ(named->name->text(), "Ada");
    EXPECT_NE(named->avatar->file.find("btn_yes.png"), std::string::npos);
    EXPECT_FALSE(legacy::LoginFound::create({.avatar = "../images/hd/bg_popup.png"})->avatar);
}

TEST_F(OlderPanelTest, LoadingTheModuleTakesTheLivePopupsNames) {
    // The live popups' classes, declared first.
    zirvo::declareClass("LoginConnect", zirvo::Widget::classOf());
    zirvo::declareClass("LoginFound", zirvo::Widget::classOf());
    // The live classes have a parent and the legacy ones have none, which is how the checks below
    // tell whose record a name leads to.
    EXPECT_NE(zirvo::findClass("LoginConnect")->parent(), nullptr);

    legacy::load();
    auto connect = zirvo::findClass("LoginConnect");
    auto found = zirvo::findClass("LoginFound");
    EXPECT_EQ(connect->parent(), nullptr);
    EXPECT_EQ(found->parent(), nullptr);
    auto panel = legacy::LoginConnect::create();
    EXPECT_EQ(&panel->classRecord(), connect.get());
    EXPECT_FALSE(panel->isKindOf("Widget"));
    EXPECT_EQ(&legacy::LoginFound::create()->classRecord(), found.get());

    // Made before another load, a panel keeps its class.
    legacy::load();
    EXPECT_EQ(&panel->classRecord(), connect.get());
    // A second load registers new records under the same names, so the old panel's class and the
    // registry's entry part ways.
    EXPECT_NE(zirvo::findClass("LoginConnect"), connect);
}

TEST(DrumNotes, AreTheFixedTable) {
    const std::array<std::string_view, 26> expected{
        "A2",  "A3", "A3S", "A4", "A4S", "B2", "B3",  "B4", "C3",  "C3S", "C4",  "C4S", "D3",
        "D3S", "D4", "D4S", "E3", "E4",  "F3", "F3S", "F4", "F4S", "G3",  "G3S", "G4",  "G4S"};
    EXPECT_EQ(DrumNotes::names, expected);
    // Text order, not by number: "A4" comes before "B2", and "A4" before "A4S" as the shorter
    // prefix.
    EXPECT_TRUE(std::is_sorted(DrumNotes::names.begin(), DrumNotes::names.end()));
}
