/*
 * Checks the way from a screen to a built layout: the device size is worked out from the scale
 * mode, the nearest resolution profile is chosen, and a layout file for that profile is turned
 * into sprites, widgets and named places. OrvidUI keeps its state in statics, so tests reset it,
 * then call load, then addSupportedResolutions, and after that loadGUI; widgets also need their
 * definitions loaded before the layout that uses them. Most of the cases run on small files
 * written to a temporary folder, while the last test builds the game's own layouts. Problems in
 * the input show up either as an exception, as a null layout or as a log line, and the tests tell
 * these apart.
 */
#include <cmath>
#include <fstream>

#include "LookFixture.h"
#include "ZirvoUtils/ActionButton.h"
#include "ZirvoUtils/ActionZoomButton.h"
#include "ZirvoUtils/ExpandableButton.h"
#include "ZirvoUtils/ToggleButton.h"

using nlohmann::json;
using zirvo::LayoutRequest;
using zirvo::OrvidError;
using zirvo::OrvidUI;
using zirvo::ScreenMetrics;
using zirvo::TextureManager;

namespace {

// Content and visible area are the same here, so a screen made this way has no bars and its device
// size equals its content size. Origins and scales keep their defaults until a case changes them.
ScreenMetrics screen(float w, float h) {
    ScreenMetrics m;
    m.scaleMode = "letterbox";
    m.contentWidth = m.visibleWidth = w;
    m.contentHeight = m.visibleHeight = h;
    return m;
}

// Builds one layout entry with its box. The extra keys are merged last, so they would replace a
// standard key of the same name.
json object(const char* type, const char* name, float x, float y, float w, float h,
            json extra = json::object()) {
    json o = {{"type", type}, {"Name", name}, {"X", x}, {"Y", y}, {"Width", w}, {"Height", h}};
    o.update(extra);
    return o;
}

}  // namespace

TEST_F(LookTest, DeviceSizeFromTheScaleMode) {
    struct Case {
        const char* what;
        ScreenMetrics m;
        float w, h;
        const char* error;
    };
    // Takes the metrics by value and returns the changed copy, so the shared base stays the same
    // for the cases after it.
    auto with = [](ScreenMetrics m, auto change) {
        change(m);
        return m;
    };
    const ScreenMetrics base = screen(960, 640);
    // Under letterbox the bars count as part of the device: (960 + 2 x 40) / 0.5 = 2080 wide and
    // 640 / 0.5 = 1280 high. A scale other than 1 without bars is refused. Under zoomEven the
    // visible area is used instead of the content: 1000 / 0.5 = 2000 and 600 / 0.5 = 1200. An
    // empty mode takes the content size as it is.
    const Case cases[] = {
        {"content is the screen", base, 960, 640, nullptr},
        {"bars left and right",
         with(base, [](auto& m) { m.originX = -40, m.scaleX = m.scaleY = 0.5f; }), 2080, 1280,
         nullptr},
        {"bars above and below", with(base, [](auto& m) { m.originY = -20; }), 960, 680, nullptr},
        {"scaled without bars", with(base, [](auto& m) { m.scaleX = m.scaleY = 0.5f; }), 0, 0,
         "Cannot determine true resolution"},
        {"zoomEven",
         with(base,
              [](auto& m) {
                  m.scaleMode = "zoomEven", m.visibleWidth = 1000, m.visibleHeight = 600,
                  m.scaleX = m.scaleY = 0.5f;
              }),
         2000, 1200, nullptr},
        {"unspecified", with(screen(800, 480), [](auto& m) { m.scaleMode = ""; }), 800, 480,
         nullptr},
        {"other modes", with(base, [](auto& m) { m.scaleMode = "zoomStretch"; }), 0, 0,
         "Unsupported scale type:zoomStretch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrvidUI::reset();
        if (c.error) {
            try {
                OrvidUI::load(c.m);
                // Records the failure without leaving the function, so the remaining cases still
                // run.
                ADD_FAILURE() << "no error";
            } catch (const OrvidError& e) {
                EXPECT_STREQ(e.what(), c.error);
            }
            continue;
        }
        OrvidUI::load(c.m);
        EXPECT_FLOAT_EQ(OrvidUI::detectedWidth(), c.w);
        EXPECT_FLOAT_EQ(OrvidUI::detectedHeight(), c.h);
    }
    EXPECT_EQ(OrvidUI::getOrientation(960, 640), "landscape");
    // A square counts as portrait; of these two sizes, the one wider than it is high is landscape.
    EXPECT_EQ(OrvidUI::getOrientation(640, 640), "portrait");
    EXPECT_EQ(OrvidUI::changeOrientation(960, 640), std::make_pair(640.0f, 960.0f));
}

TEST_F(LookTest, TheNearestProfileIsChosen) {
    useFixtureResources();
    writeJson("OrvidGUI/iPhone4.resolution", {{"width", 960}, {"height", 640}, {"type", "HD"}});
    writeJson("OrvidGUI/tall.resolution", {{"width", 640}, {"height", 960}, {"type", "SD"}});
    writeJson("OrvidGUI/wide.resolution", {{"width", 1040}, {"height", 640}, {"type", "HDL"}});
    writeFile("OrvidGUI/broken.resolution", "{\"width\": ");
    struct Case {
        float w, h;
        std::vector<std::string> profiles;
        const char* chosen;
        bool smart;
        float detectedW, detectedH;
        const char* suffix;
    };
    // The distance is the sum of both differences: 970 x 645 is 10 + 5 = 15 away from 960 x 640.
    // Up to 17 counts as exact, and the detected size then snaps to that of the profile; at 18 the
    // screen keeps its own size and the layout is scaled. At 1000 both iPhone4 and wide are 40
    // away, and the one listed first wins. Profiles that are broken or missing are passed over.
    const Case cases[] = {
        {960, 640, {"iPhone4"}, "iPhone4", false, 960, 640, "_hd"},
        {970, 645, {"iPhone4"}, "iPhone4", false, 960, 640, "_hd"},  // 15 away: exact
        {975, 642, {"iPhone4"}, "iPhone4", false, 960, 640, "_hd"},  // 17 away: exact
        {978, 640, {"iPhone4"}, "iPhone4", true, 978, 640, "_hd"},   // 18 away: scaled
        {800, 480, {"iPhone4"}, "iPhone4", true, 800, 480, "_hd"},
        {960, 640, {"tall"}, "tall", false, 960, 640, "_sd"},  // turned to the device
        {1000, 640, {"iPhone4", "wide"}, "iPhone4", true, 1000, 640, "_hd"},  // a tie
        {1030, 640, {"iPhone4", "wide"}, "wide", false, 1040, 640, "_hdl"},
        {960, 640, {"broken", "missing", "iPhone4"}, "iPhone4", false, 960, 640, "_hd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen + std::string(" for ") + std::to_string(int(c.w)));
        // Both registries are cleared because the profile is chosen in one and its texture suffix
        // is stored in the other; a leftover from the case before could hide a missing update.
        OrvidUI::reset();
        TextureManager::reset();
        OrvidUI::load(screen(c.w, c.h));
        OrvidUI::addSupportedResolutions(c.profiles);
        EXPECT_EQ(OrvidUI::currentProfile().name, c.chosen);
        EXPECT_EQ(OrvidUI::currentProfile().smartLayout, c.smart);
        EXPECT_FLOAT_EQ(OrvidUI::detectedWidth(), c.detectedW);
        EXPECT_FLOAT_EQ(OrvidUI::detectedHeight(), c.detectedH);
        EXPECT_EQ(TextureManager::currentSuffix(), c.suffix);
        EXPECT_TRUE(logged("OrvidUI: Using resolution profile: " + std::string(c.chosen) +
                           (c.smart ? " (smart layout)" : " (exact match)")));
    }
}

// Supplies one profile of 960 x 640 and one atlas with two frames, a bar of 40 x 20 and a dot of
// 10 x 10. The sprite scales expected in the tests are the box size divided by these frame sizes.
class LayoutTest : public LookTest {
  protected:
    void SetUp() override {
        LookTest::SetUp();
        useFixtureResources();
        writeJson("OrvidGUI/iPhone4.resolution", {{"width", 960}, {"height", 640}, {"type", "HD"}});
        writeAtlas("parts_hd", "gfx/hd/parts.png", 128, 64,
                   {{"bar.png", 0, 0, 40, 20}, {"dot.png", 40, 0, 10, 10}});
    }
    // The library is loaded for the same size as the screen, so that the resource scale (height /
    // 640) fits the detected device. Load has to come before the profiles, which are compared with
    // the size it detects.
    void start(float w, float h) {
        loadLibrary(w, h);
        OrvidUI::reset();
        OrvidUI::load(screen(w, h));
        OrvidUI::addSupportedResolutions({"iPhone4"});
    }
    // The profile name goes into the file itself, and loadGUI compares it with the current
    // profile; naming another profile makes a file that must be skipped.
    void writeLayout(const std::string& file, json objects, const char* profile = "iPhone4") {
        writeJson("OrvidGUI/" + file + ".gui",
                  {{"resolution", profile}, {"atlases", {"parts_hd"}}, {"objects", objects}});
    }
};

TEST_F(LayoutTest, ObjectsArePlacedOnTheExactProfile) {
    start(960, 640);
    writeLayout(
        "Demo_hd",
        {object("Sprite", "bar", 10, 20, 80, 10, {{"source", "bar.png"}}),
         object(
             "Sprite", "centred", -40, -10, 80, 20,
             {{"source", "bar.png"}, {"AlignHorizontal", "center"}, {"AlignVertical", "center"}}),
         object("Sprite", "corner", -10, -10, 10, 10,
                {{"source", "dot.png"}, {"AlignHorizontal", "right"}, {"AlignVertical", "bottom"}}),
         object("PointPlaceholder", "spot", 100, 50, 18, 18),
         object("RectanglePlaceholder", "box", 5, 6, 70, 80)});
    auto gui = OrvidUI::loadGUI({"Demo", {"Demo_hd"}});
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(gui->numChildren(), 3u);  // placeholders add no child
    EXPECT_EQ(gui->child(0)->name, "bar");

    // The bar frame of 40 x 20 is stretched to its box of 80 x 10, so the two scales differ: 80 /
    // 40 = 2 and 10 / 20 = 0.5.
    auto bar = gui->get<zirvo::AtlasSprite>("bar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->sprite, "bar.png");
    EXPECT_FLOAT_EQ(bar->spriteScaleX, 2);
    EXPECT_FLOAT_EQ(bar->spriteScaleY, 0.5f);
    struct Box {
        const char* name;
        float xMin, yMin, xMax, yMax;
    };
    // X and Y are offsets from the aligned edge or centre to the top left of the box. The centred
    // bar starts at 960 / 2 - 40 = 440 and 640 / 2 - 10 = 310; the corner starts at 960 - 10 = 950
    // and 640 - 10 = 630.
    for (const Box& b : {Box{"bar", 10, 20, 90, 30}, Box{"centred", 440, 310, 520, 330},
                         Box{"corner", 950, 630, 960, 640}}) {
        SCOPED_TRACE(b.name);
        const engine::Bounds got = gui->object(b.name)->contentBounds();
        EXPECT_NEAR(got.xMin, b.xMin, 1e-3);
        EXPECT_NEAR(got.yMin, b.yMin, 1e-3);
        EXPECT_NEAR(got.xMax, b.xMax, 1e-3);
        EXPECT_NEAR(got.yMax, b.yMax, 1e-3);
    }
    ASSERT_TRUE(gui->point("spot"));
    // A point is the centre of its box: 100 + 18 / 2 = 109 and 50 + 18 / 2 = 59. It is reached
    // through point and not through object, as it has no display object.
    EXPECT_FLOAT_EQ(gui->point("spot")->x, 109);
    EXPECT_FLOAT_EQ(gui->point("spot")->y, 59);
    ASSERT_TRUE(gui->rectangle("box"));
    EXPECT_FLOAT_EQ(gui->rectangle("box")->width, 70);
    EXPECT_EQ(gui->object("spot"), nullptr);
}

TEST_F(LayoutTest, ALayoutInALetterboxedWindowSitsAtTheScreenOriginInDevicePixels) {
    // 960 x 640 content on a 1280 x 800 screen: 0.8 content units a pixel,
    // bars of 32 units left and right.
    h = std::make_unique<engine::testing::Harness>(engine::testing::HarnessConfig{
        .width = 1280, .height = 800, .contentWidth = 960, .contentHeight = 640});
    // A resource scale of 1, though the device is 800 pixels high, keeps the boxes at their
    // written size; what shrinks them below is the scale of the whole group.
    loadLibrary(960, 640);
    OrvidUI::reset();
    // Given just the mode, load takes its metrics from the running app, so the harness has to
    // exist first.
    OrvidUI::load("letterbox");
    OrvidUI::addSupportedResolutions({"iPhone4"});
    EXPECT_FLOAT_EQ(OrvidUI::detectedWidth(), 1280);
    EXPECT_FLOAT_EQ(OrvidUI::detectedHeight(), 800);
    writeLayout(
        "Demo_hd",
        {object("Sprite", "corner", -10, -10, 10, 10,
                {{"source", "dot.png"}, {"AlignHorizontal", "right"}, {"AlignVertical", "bottom"}}),
         object(
             "Sprite", "centred", -40, -10, 80, 20,
             {{"source", "bar.png"}, {"AlignHorizontal", "center"}, {"AlignVertical", "center"}})});
    auto gui = OrvidUI::loadGUI({"Demo", {"Demo_hd"}});
    ASSERT_NE(gui, nullptr);
    // The group maps device pixels to content units, x = pixel x 0.8 - 32. The right edge at pixel
    // 1280 lands on 992, the centre at 640 on 480, and a sprite 10 pixels wide covers 8 units.
    EXPECT_FLOAT_EQ(gui->x, -32);
    EXPECT_FLOAT_EQ(gui->y, 0);
    EXPECT_FLOAT_EQ(gui->xScale, 0.8f);
    EXPECT_FLOAT_EQ(gui->yScale, 0.8f);
    // The corner touches the visible bottom-right corner; the centred bar
    // is centred on the content.
    const engine::Bounds corner = gui->object("corner")->contentBounds();
    EXPECT_NEAR(corner.xMax, 992, 1e-3);
    EXPECT_NEAR(corner.yMax, 640, 1e-3);
    EXPECT_NEAR(corner.width(), 8, 1e-3);
    const engine::Bounds bar = gui->object("centred")->contentBounds();
    EXPECT_NEAR((bar.xMin + bar.xMax) / 2, 480, 1e-3);
    EXPECT_NEAR((bar.yMin + bar.yMax) / 2, 320, 1e-3);
    EXPECT_NEAR(bar.width(), 64, 1e-3);
}

TEST_F(LayoutTest, SmartLayoutScalesEveryBoxOnce) {
    start(800, 480);  // resource scale 0.75
    writeLayout("Demo_hd", {object("RectanglePlaceholder", "box", -100, 40, 200, 100,
                                   {{"AlignHorizontal", "center"}}),
                            object("Sprite", "bar", 0, 0, 40, 20, {{"source", "bar.png"}})});
    // The second round builds from the cached layout. Were the scaling written back into the
    // cached boxes, the width would come out as 200 x 0.75 x 0.75 = 112.5 instead of 150.
    for (int build = 1; build <= 2; ++build) {
        SCOPED_TRACE(build);
        auto gui = OrvidUI::loadGUI({"Demo", {"Demo_hd"}});
        ASSERT_NE(gui, nullptr);
        auto box = gui->rectangle("box");
        ASSERT_TRUE(box);
        EXPECT_FLOAT_EQ(box->x, 325);  // -100 x 0.75 + 400
        EXPECT_FLOAT_EQ(box->y, 30);
        EXPECT_FLOAT_EQ(box->width, 150);
        EXPECT_FLOAT_EQ(box->height, 75);
        EXPECT_NEAR(gui->object("bar")->contentBounds().width(), 30, 1e-3);
    }
    // Asked to keep the original size, a layout is not scaled.
    auto original = OrvidUI::loadGUI({"Original", {"Demo_hd"}, true});
    EXPECT_FLOAT_EQ(original->rectangle("box")->width, 200);
}

TEST_F(LayoutTest, ALayoutIsReadOncePerRequestName) {
    start(960, 640);
    writeLayout("First_hd", {object("Sprite", "first", 0, 0, 40, 20, {{"source", "bar.png"}})});
    writeLayout("Second_hd", {object("Sprite", "second", 0, 0, 40, 20, {{"source", "bar.png"}})});
    auto a = OrvidUI::loadGUI({"Demo", {"First_hd"}});
    ASSERT_NE(a, nullptr);
    // With the file gone, a second build can succeed only from memory. The log is cleared so that
    // a later line starting a file choice could come only from that second build.
    std::filesystem::remove(res / "OrvidGUI/First_hd.gui");
    logs.clear();
    // Built again from the cache, even when asked with other files; every
    // build makes new objects.
    auto b = OrvidUI::loadGUI({"Demo", {"Second_hd"}});
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->has("first"));
    EXPECT_FALSE(b->has("second"));
    // Layout data is shared between builds but display objects are not, so moving or removing an
    // object in one copy leaves the other alone.
    EXPECT_NE(a->object("first"), b->object("first"));
    for (const auto& line : logs)
        EXPECT_EQ(line.find("Use "), std::string::npos) << line;
}

TEST_F(LayoutTest, BadFilesAndObjectsAreLeftOutWithALogLine) {
    start(960, 640);
    writeFile("OrvidGUI/Broken_hd.gui", "{\"resolution\": \"iPhone4\", \"objects\": [");
    writeLayout("Other_sd", json::array(), "iPhone3");
    // One entry for each way an object can fail: an unknown type, no box at all, a coordinate a
    // float cannot hold, and an entry that is not an object. The valid sprite stands last to show
    // that the faults before it do not stop the build.
    writeLayout("Good_hd",
                {object("Mystery", "thing", 0, 0, 10, 10),
                 json{{"type", "Sprite"}, {"Name", "boxless"}, {"source", "bar.png"}},
                 // Beyond the float range: no box.
                 json{{"type", "RectanglePlaceholder"},
                      {"Name", "far"},
                      {"X", 1e300},
                      {"Y", 0},
                      {"Width", 10},
                      {"Height", 10}},
                 "not an object", object("Sprite", "kept", 0, 0, 40, 20, {{"source", "bar.png"}})});

    // The candidates are tried until one fits: the first does not parse, the second belongs to
    // another profile, so the third is used.
    auto gui = OrvidUI::loadGUI({"Demo", {"Broken_hd", "Other_sd", "Good_hd"}});
    ASSERT_NE(gui, nullptr);
    EXPECT_TRUE(logged("OrvidUI: \tUse Good_hd for Demo"));
    EXPECT_TRUE(logged("OrvidUI: Demo: unknown type Mystery of thing, left out"));
    EXPECT_EQ(gui->numChildren(), 1u);
    EXPECT_TRUE(gui->has("kept"));
    EXPECT_FALSE(gui->has("thing"));
    EXPECT_FALSE(gui->has("boxless"));
    EXPECT_FALSE(gui->has("far"));

    // No file for the profile: nothing to build.
    logs.clear();
    // When no candidate fits, the caller gets null and a log line rather than an exception, so the
    // result has to be tested before use.
    EXPECT_EQ(OrvidUI::loadGUI({"Elsewhere", {"Other_sd", "Missing_hd"}}), nullptr);
    EXPECT_TRUE(logged("OrvidUI: \tCannot find a matching layout"));
    EXPECT_TRUE(logged("Cannot load Elsewhere"));

    // A frame that no atlas holds is a packaging error.
    writeLayout("Lost_hd", {object("Sprite", "lost", 0, 0, 10, 10, {{"source", "lost.png"}})});
    // Unlike a faulty entry, a missing frame is not skipped: the error leaves loadGUI and reaches
    // the caller.
    EXPECT_THROW(OrvidUI::loadGUI({"Lost", {"Lost_hd"}}), zirvo::TextureError);
}

TEST_F(LayoutTest, WidgetsAreMadeFromTheirDefinitions) {
    start(960, 640);
    // A property of this type names an atlas frame in the layout, and the widget receives the
    // picture made from it. The flag tells whether the value is handed over when the widget is
    // made or set on it afterwards, as with disabledSound.
    const json displayObject = {{"type", "DisplayObject"}, {"setInConstructor", true}};
    writeJson("ZirvoUtils/ActionButton.widgetdef",
              {{"properties",
                {{"normal", displayObject},
                 {"active", displayObject},
                 {"text", {{"type", "string"}, {"setInConstructor", true}}},
                 {"fontSize", {{"type", "number"}, {"setInConstructor", true}}},
                 {"disabledSound", {{"type", "string"}, {"setInConstructor", false}}},
                 {"colour", {{"type", "Colour"}, {"setInConstructor", true}}}}}});
    writeJson("ZirvoUtils/ToggleButton.widgetdef", {{"properties", {{"inactive", displayObject}}}});
    writeFile("ZirvoUtils/ExpandableButton.widgetdef", "not json");
    // Covers two usable definitions, one file that does not parse and one that does not exist. The
    // last two must leave no definition behind and must not stop the others from loading.
    OrvidUI::loadWidgetDefinitions({"ActionButton", "ToggleButton", "ExpandableButton", "Slider"});
    EXPECT_TRUE(OrvidUI::hasWidgetDefinition("ActionButton"));
    EXPECT_TRUE(OrvidUI::hasWidgetDefinition("ToggleButton"));
    EXPECT_FALSE(OrvidUI::hasWidgetDefinition("ExpandableButton"));
    EXPECT_FALSE(OrvidUI::hasWidgetDefinition("Slider"));

    // The values are strings, as a layout may hold them, so the font size "18" has to be turned
    // into a number. The colour has a type unlike the others in the definition, and the button
    // must be made all the same.
    writeLayout("Buttons_hd",
                {object("ActionButton", "play", 100, 200, 80, 40,
                        {{"normal", "bar.png"},
                         {"active", ""},
                         {"text", "Play"},
                         {"fontSize", "18"},
                         {"disabledSound", "nope"},
                         {"colour", "red"}}),
                 object("ToggleButton", "sound", 300, 200, 20, 20, {{"inactive", "dot.png"}}),
                 object("ActionButton", "faceless", 0, 0, 10, 10),
                 object("ExpandableButton", "zoom", 0, 0, 10, 10, {{"zoomInNormal", "dot.png"}})});
    auto gui = OrvidUI::loadGUI({"Buttons", {"Buttons_hd"}});
    ASSERT_NE(gui, nullptr);

    auto play = gui->get<zirvo::ActionButton>("play");
    ASSERT_NE(play, nullptr);
    EXPECT_TRUE(play->hasDisplayState("normal"));
    EXPECT_FALSE(play->hasDisplayState("active"));  // the empty frame name gives no value
    ASSERT_NE(play->text, nullptr);
    EXPECT_EQ(play->text->text(), "Play");
    EXPECT_EQ(play->text->fontSize(), 18);
    EXPECT_EQ(play->disabledSound, "nope");
    // The box rules hold for widgets as for sprites: the bar frame of 40 x 20 is doubled to fill
    // 80 x 40, and its top left corner sits at X and Y.
    const engine::Bounds b = play->contentBounds();
    EXPECT_NEAR(b.xMin, 100, 1e-3);
    EXPECT_NEAR(b.yMin, 200, 1e-3);
    EXPECT_NEAR(b.width(), 80, 1e-3);
    EXPECT_NEAR(b.height(), 40, 1e-3);

    EXPECT_NE(gui->get<zirvo::ToggleButton>("sound"), nullptr);
    // A widget its picture is missing for, and a type whose definition did
    // not load, are left out.
    EXPECT_FALSE(gui->has("faceless"));
    EXPECT_FALSE(gui->has("zoom"));
    // Of the four entries only play and sound become children.
    EXPECT_EQ(gui->numChildren(), 2u);
}

// The game's own layouts, profile and widget definitions.
TEST_F(LookTest, EveryLayoutOfTheGameLoadsAndPublishesItsNames) {
    // No temporary resource folder is set here, so the real files are read. At 960 x 640 the
    // profile matches exactly, which lets the boxes be compared with the files without any
    // scaling.
    startApp(960, 640);
    OrvidUI::load("letterbox");
    OrvidUI::addSupportedResolutions({"iPhone4"});
    EXPECT_EQ(OrvidUI::currentProfile().type, "HD");
    EXPECT_FALSE(OrvidUI::currentProfile().smartLayout);
    const std::vector<std::string> kinds{"ActionButton", "ActionZoomButton", "ToggleButton",
                                         "ExpandableButton"};
    // Definitions and atlases are made ready before the first loadGUI, because the layouts below
    // draw on them while they are being built.
    OrvidUI::loadWidgetDefinitions(kinds);
    for (const auto& k : kinds)
        EXPECT_TRUE(OrvidUI::hasWidgetDefinition(k)) << k;
    for (const char* a :
         {"compressable1", "compressable2", "non_compressable1", "non_compressable2"})
        ASSERT_NE(TextureManager::loadAtlas(a, true), nullptr);

    // Pairs a request with the names that have to be found in it. They may belong to sprites,
    // widgets or placeholders, since has covers them all.
    struct Case {
        LayoutRequest request;
        std::vector<std::string> names;  // what the screens read
    };
    const Case cases[] = {
        {{"Sky", {"Sky_hd", "Sky_sd"}}, {"moon", "cloud1", "cloud2", "cloud3"}},
        {{"Background", {"Background_hd", "Background_sd"}},
         {"daoGiua", "cumCay", "cay1", "cay2", "cay3", "cay4", "cay5", "cayT", "nuiTrai",
          "nuiPhai1", "nuiPhai2", "nuiPhai3"}},
        {{"BgCity", {"BgCity", "BgCity_sd"}},
         {"nha1", "nha2", "nha3", "nha4", "nha5", "nha6", "cot1", "cot2", "cot3", "cot4", "cable",
          "brigdeLength"}},
        {{"BgMountain", {"BgMountain_hd", "BgMountain_sd"}},
         {"nui1", "nui2", "nui3", "nui4", "nui5", "nui6", "nui7"}},
        {{"LeaderBoard", {"LeaderBoard_hd", "LeaderBoard_sd"}},
         {"rectList", "rectAllFrs", "rectFrs"}},
        {{"Setting", {"Setting_hd", "Setting_sd"}}, {"topBar", "bgZirvo", "borderApp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.name);
        logs.clear();
        auto gui = OrvidUI::loadGUI(c.request);
        ASSERT_NE(gui, nullptr);
        // A dropped object does not make loadGUI fail, so the log is searched for the message it
        // leaves.
        for (const auto& line : logs)
            EXPECT_EQ(line.find("left out"), std::string::npos) << line;
        for (const auto& n : c.names)
            EXPECT_TRUE(gui->has(n)) << n;

        // Every object of the file is published, and every sprite fills its box.
        std::ifstream in(std::string(KEYLARK_SOURCE_DIR) + "/resources/OrvidGUI/" +
                         c.request.layouts.front() + ".gui");
        const json file = json::parse(in);
        // The file is parsed a second time, apart from the library, to serve as the reference. It
        // is the first candidate of the request, so the check relies on that one being chosen for
        // this profile.
        for (const json& o : file["objects"]) {
            const std::string name = o["Name"];
            ASSERT_TRUE(gui->has(name)) << name;
            // The size is compared for sprites alone; placeholders have no display object whose
            // bounds could be asked for.
            if (o["type"] != "Sprite") continue;
            const engine::Bounds b = gui->object(name)->contentBounds();
            EXPECT_NEAR(b.width(), o["Width"].get<float>(), 1e-2) << name;
            EXPECT_NEAR(b.height(), o["Height"].get<float>(), 1e-2) << name;
        }
    }
    // The sky picks its stars by frame name.
    auto sky = OrvidUI::loadGUI({"Sky", {"Sky_hd", "Sky_sd"}});
    int stars = 0;
    for (const auto& child : sky->children()) {
        // Children that are not atlas sprites give a null pointer here and are passed over.
        auto sprite = std::dynamic_pointer_cast<zirvo::AtlasSprite>(child);
        if (sprite && sprite->sprite.find("sao") != std::string::npos) ++stars;
    }
    EXPECT_GT(stars, 0);
}
