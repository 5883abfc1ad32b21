// Pictures of the game's layouts as players see them, rendered headless and
// kept in /tmp/keylark-look/ to be looked at.
#include <filesystem>

#include "LookFixture.h"

using zirvo::LayoutRequest;
using zirvo::OrvidUI;
using zirvo::TextureManager;

namespace {

const std::filesystem::path kShots = "/tmp/keylark-look";

// A backdrop stretched over the whole 960 x 640 screen.
engine::ObjectPtr backdrop(const std::string& path) {
    // Gives null when the image cannot be had, so callers assert on the result before they insert
    // it.
    auto image = TextureManager::getImageObject(path);
    if (!image) return nullptr;
    // The two axes are scaled on their own, so the picture fills the screen exactly without
    // keeping its proportions. An image 1920 wide and 640 high would get 0.5 and 1.
    image->xScale = 960 / image->width();
    image->yScale = 640 / image->height();
    image->x = 480;
    image->y = 320;
    return image;
}

// The midpoint is in content coordinates. It matches a window pixel only while the window is as
// large as the content, so the test that resizes the window converts it first.
engine::Point centreOf(const engine::DisplayObject& o) {
    const engine::Bounds b = o.contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

}  // namespace

TEST_F(LookTest, ScreenshotsOfTheSkyAndTheSceneries) {
    startApp(960, 640);
    OrvidUI::load("letterbox");
    OrvidUI::addSupportedResolutions({"iPhone4"});
    std::filesystem::create_directories(kShots);

    struct Case {
        const char* shot;
        LayoutRequest request;
        const char* background;
        const char* probe;  // a part whose middle must show on screen
    };
    const Case cases[] = {
        {"sky", {"Sky", {"Sky_hd", "Sky_sd"}}, "gfx/images/hd/background_2.jpg", "moon"},
        {"background",
         {"Background", {"Background_hd", "Background_sd"}},
         "gfx/images/hd/background_1.jpg",
         "daoGiua"},
        {"bgcity", {"BgCity", {"BgCity", "BgCity_sd"}}, "gfx/images/hd/background_1.jpg", "nha2"},
        {"bgmountain",
         {"BgMountain", {"BgMountain_hd", "BgMountain_sd"}},
         "gfx/images/hd/background_1.jpg",
         "nui3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        auto& scene = *h->stage().scenes();
        // Without this the layout of the case before could still cover the probed spot.
        scene.removeAllChildren();
        auto bg = backdrop(c.background);
        ASSERT_NE(bg, nullptr);
        scene.insert(bg);
        auto gui = OrvidUI::loadGUI(c.request);
        ASSERT_NE(gui, nullptr);
        auto part = gui->object(c.probe);
        ASSERT_NE(part, nullptr);
        const engine::Point p = centreOf(*part);
        // The layout is built but not yet in the scene, so this is the bare backdrop's colour. The
        // check further down needs only a change at this spot, whatever colour the part has.
        const engine::Pixel before = h->pixel(int(p.x), int(p.y));

        scene.insert(gui);
        h->step(16);
        EXPECT_NE(h->pixel(int(p.x), int(p.y)), before) << c.probe << " does not show";
        EXPECT_TRUE(h->screenshot((kShots / (std::string(c.shot) + ".png")).string()));
    }
}

TEST_F(LookTest, ScreenshotOfSlicedPlates) {
    startApp(960, 640);
    std::filesystem::create_directories(kShots);
    auto& scene = *h->stage().scenes();
    auto bg = backdrop("gfx/images/hd/background_2.jpg");
    ASSERT_NE(bg, nullptr);
    scene.insert(bg);
    // This spot is the centre of the third plate, 820 x 200 at 480, 480, so it must change once
    // the plates are in.
    const engine::Pixel before = h->pixel(480, 480);

    struct Plate {
        const char* image;
        float w, h, x, y, baseScale;
    };
    const Plate plates[] = {
        {"gfx/images/hd/bg_popup.png", 420, 260, 250, 180, 0.6f},
        {"gfx/images/hd/dialog_bkg.png", 300, 240, 700, 180, 0.5f},
        {"gfx/images/hd/bg_popup.png", 820, 200, 480, 480, 0.6f},
        {"gfx/images/hd/dialog_bkg.png", 40, 40, 60, 600, 0.5f},  // below the minimum
    };
    for (const Plate& p : plates) {
        // Both images occur twice in the table, so registering an image again must succeed as
        // well.
        ASSERT_TRUE(zirvo::registerSlicedImage(p.image, 0.2f, 0.2f, 0.4f, 0.4f, true));
        auto plate = zirvo::newSlicedImage(
            p.image, {.baseScale = p.baseScale, .w = p.w, .h = p.h, .x = p.x, .y = p.y});
        scene.insert(plate);
    }
    h->step(16);
    // The middle of a plate is drawn by its stretched centre piece.
    EXPECT_NE(h->pixel(480, 480), before);
    EXPECT_TRUE(h->screenshot((kShots / "sliced.png").string()));
}

TEST_F(LookTest, ScreenshotsOfTheSkyInAWindowResizedAfterStart) {
    // As the game starts: the content is the window's pixels at start.
    h = std::make_unique<engine::testing::Harness>(
        engine::testing::HarnessConfig{.width = 960, .height = 640, .fixContentAtStart = true});
    // The harness was just replaced to get fixContentAtStart, so the library is loaded by hand at
    // the same size. The content stays 960 x 640 whatever the window does later.
    loadLibrary(960, 640);
    OrvidUI::load("letterbox");
    OrvidUI::addSupportedResolutions({"iPhone4"});
    std::filesystem::create_directories(kShots);
    const LayoutRequest sky{"Sky", {"Sky_hd", "Sky_sd"}};

    struct Case {
        const char* shot;
        int w, h;
        // Window pixels in a bar under or beside the content.
        int barX, barY;
    };
    // In both windows the scale is the smaller ratio, 480 / 640 or 720 / 960, which is 0.75. The
    // content then covers 720 x 480 pixels, leaving (960 - 720) / 2 = 120 at each side or (640 -
    // 480) / 2 = 80 above and below.
    const Case cases[] = {
        {"sky-letterboxed-wide", 960, 480, 60, 240},   // bars of 120 pixels left and right
        {"sky-letterboxed-tall", 720, 640, 360, 630},  // bars of 80 pixels above and below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        h->resizeWindow(c.w, c.h);
        auto& scene = *h->stage().scenes();
        scene.removeAllChildren();
        auto bg = backdrop("gfx/images/hd/background_2.jpg");
        ASSERT_NE(bg, nullptr);
        scene.insert(bg);
        // Built after the resize: it lies where it would have before.
        auto gui = OrvidUI::loadGUI(sky);
        ASSERT_NE(gui, nullptr);
        scene.insert(gui);
        h->step(16);
        const engine::Point moon = centreOf(*gui->object("moon"));
        // Pixels are read in window coordinates. In the wide window a content point at 800, 100
        // lands at 120 + 0.75 x 800 = 720 across and 0.75 x 100 = 75 down.
        const engine::Point shown = h->app().graphics().contentToWindow(moon);
        const engine::Pixel bar = h->pixel(c.barX, c.barY);
        // The limits apply to the sum of the three channels: under 10 is close to black, over 300
        // means more than 100 a channel on average.
        EXPECT_LT(bar.r + bar.g + bar.b, 10) << "the bars stay dark";
        const engine::Pixel m = h->pixel(int(shown.x), int(shown.y));
        EXPECT_GT(m.r + m.g + m.b, 300) << "the moon shows where the letterbox puts it";
        EXPECT_TRUE(h->screenshot((kShots / (std::string(c.shot) + ".png")).string()));
    }
}
