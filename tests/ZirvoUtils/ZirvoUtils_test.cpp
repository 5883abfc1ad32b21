/*
 * Tests the library's start-up and the helpers that rest on it: fonts, images, JSON files, masks,
 * filling of unset variables and the popup list. The fixture adds a second temporary folder as the
 * resource directory, so a test writes the files it needs and reads them back through the library.
 * Tests that depend on the device metrics call load first, because those are computed once and
 * kept until a reset.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "LibraryFixture.h"
#include "ZirvoUtils/OOP.h"
#include "ZirvoUtils/PopupList.h"
#include "ZirvoUtils/ZirvoUtils.h"
#include "ZirvoUtils/autoLocalization.h"
#include "ZirvoUtils/device.h"
#include "ZirvoUtils/environment.h"

namespace {

class Library : public LibraryTest {
  protected:
    // The base SetUp comes first; the resource folder is then set on top of it.
    void SetUp() override {
        LibraryTest::SetUp();
        engine::Directories::setResource(resources.path());
    }
    // Has to run before load for the Android font rules to apply in the test.
    void useAndroid() {
        engine::SystemInfo info;
        info.androidApiLevel = 28;
        engine::System::get().setInfo(info);
    }
    // Writes a blank picture of the given size, since the tests look at dimensions and not at
    // pixels.
    void writePng(const std::string& name, int w, int h) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        // The name may hold folders, which must exist before the picture can be saved.
        std::filesystem::create_directories((resources / name).parent_path());
        ASSERT_EQ(IMG_SavePNG(s, (resources / name).c_str()), 0);
        SDL_FreeSurface(s);
    }
    TempFolder resources;
};

}  // namespace

TEST_F(Library, TheEntryComputesTheMetricsOnceAndLogsThem) {
    zirvo::ZirvoUtils::load(1620, 1080);
    EXPECT_TRUE(zirvo::ZirvoUtils::loaded());
    // Both 1620 / 960 and 1080 / 640 give 1.6875.
    EXPECT_DOUBLE_EQ(zirvo::device().deviceScale, 1.6875);
    EXPECT_TRUE(logged("--------------device info-----------"));
    const auto lines = logs.size();

    // The second call has another size, yet neither the scale nor the log may change.
    zirvo::ZirvoUtils::load(960, 640);
    EXPECT_DOUBLE_EQ(zirvo::device().deviceScale, 1.6875) << "metrics never follow later calls";
    EXPECT_EQ(logs.size(), lines);
}

// The modules are assigned in a different order than they are expected to run, so the result shows
// the library's own order.
TEST_F(Library, GameModulesLoadAtTheirPlaceInTheOrder) {
    std::vector<std::string> order;
    zirvo::LibraryModules modules;
    modules.widgets = [&] {
        EXPECT_NE(zirvo::findClass("Popup"), nullptr);  // the library's own widget step
        order.push_back("widgets");
    };
    modules.soundLayer = [&] {
        // Putting the scale into the text proves that the metrics are ready by the time the sound
        // layer loads.
        order.push_back("sound layer at scale " + zirvo::numberToText(zirvo::device().deviceScale));
    };
    modules.layoutRuntime = [&] { order.push_back("layout runtime"); };
    modules.textureManager = [&] { order.push_back("texture manager"); };
    // A square of 1280 gives scale 2, which is 1280 / 640 and not 1280 / 960.
    zirvo::ZirvoUtils::load(1280, 1280, modules);
    EXPECT_EQ(order, (std::vector<std::string>{"sound layer at scale 2", "texture manager",
                                               "layout runtime", "widgets"}));
}

TEST_F(Library, FontNamesOnEachPlatform) {
    zirvo::ZirvoUtils::load(960, 640);
    EXPECT_EQ(zirvo::getFont("Azo Sans"), "Azo Sans");
    EXPECT_EQ(zirvo::mapNativeFont("Azo Sans.ttf"), "Azo Sans");
    EXPECT_EQ(zirvo::mapNativeFont(zirvo::kSystemFontBold), zirvo::kSystemFontBold);

    // Without this reset the second load would change nothing.
    zirvo::ZirvoUtils::reset();
    useAndroid();
    zirvo::ZirvoUtils::load(960, 640);
    EXPECT_EQ(zirvo::getFont("Azo Sans"), "Azo Sans.otf");
    // On Android the extension is dropped and the folder put in front, while the system font names
    // pass through unchanged.
    EXPECT_EQ(zirvo::mapNativeFont("Azo Sans.ttf"), "res/font/Azo Sans");
    EXPECT_EQ(zirvo::mapNativeFont("Lato"), "res/font/Lato");
    EXPECT_EQ(zirvo::mapNativeFont(zirvo::kSystemFont), zirvo::kSystemFont);
}

TEST_F(Library, ImagesAreScaledByTheStartUpResourceScale) {
    writePng("gfx/images/hd/bg.png", 40, 20);
    zirvo::ZirvoUtils::load(1620, 1080);
    auto image = zirvo::newImage("gfx/images/hd/bg.png");
    ASSERT_NE(image, nullptr);
    EXPECT_FLOAT_EQ(image->width(), 40);
    EXPECT_FLOAT_EQ(image->height(), 20);
    // The size stays 40 by 20 and the scale carries the change, so the picture shows at 67.5 by
    // 33.75.
    EXPECT_FLOAT_EQ(image->xScale, 1.6875f);
    EXPECT_FLOAT_EQ(image->yScale, 1.6875f);

    auto plain = zirvo::originNewImage("gfx/images/hd/bg.png");
    ASSERT_NE(plain, nullptr);
    // The original loader leaves the scale at 1 for the same file.
    EXPECT_FLOAT_EQ(plain->xScale, 1);

    EXPECT_EQ(zirvo::newImage("gfx/images/hd/missing.png"), nullptr);
    // A path that leads out of the resource folder gives null, like a missing file.
    EXPECT_EQ(zirvo::newImage("../outside.png"), nullptr);
}

TEST_F(Library, DecodeFile) {
    std::filesystem::create_directories(resources / "lang");
    engine::Files::write(resources / "lang/en.json", R"({"OPTION_OK": "Ok"})");
    engine::Files::write(resources / "empty.json", "");
    engine::Files::write(resources / "bad.json", "{oops");

    EXPECT_EQ(zirvo::decodeFile("lang/en.json"), (nlohmann::json{{"OPTION_OK", "Ok"}}));
    // A file that exists but is empty or malformed gives no value silently; a missing file also
    // gives none but logs a line.
    EXPECT_FALSE(zirvo::decodeFile("empty.json").has_value());
    EXPECT_FALSE(zirvo::decodeFile("bad.json").has_value());
    EXPECT_TRUE(logs.empty()) << "an empty or malformed file logs nothing";

    EXPECT_FALSE(zirvo::decodeFile("nowhere.json").has_value());
    EXPECT_TRUE(logged("Can not find nowhere.json"));

    writeDoc("saved.json", "[1,2]");
    // The second argument selects the documents folder instead of the resources.
    EXPECT_EQ(zirvo::decodeFile("saved.json", engine::BaseDir::Documents), nlohmann::json({1, 2}));
}

TEST_F(Library, MasksAndTheirPlacement) {
    writePng("gfx/images/hd/mask_default.png", 8, 4);
    auto mask = zirvo::newMask();
    EXPECT_EQ(mask->file, (resources / "gfx/images/hd/mask_default.png").string());
    EXPECT_EQ(mask->width, 8);

    auto rect = engine::Rect::create(10, 10);
    // The last two arguments are the wanted size. The expected scales fit a base of 554 (277 / 554
    // = 0.5 and 1108 / 554 = 2), not the 8 by 4 picture written above.
    zirvo::setMask(*rect, mask, 5, 6, 277, 1108);
    EXPECT_EQ(rect->mask, mask);
    EXPECT_FLOAT_EQ(rect->maskX, 5);
    EXPECT_FLOAT_EQ(rect->maskY, 6);
    EXPECT_FLOAT_EQ(rect->maskScaleX, 0.5f);
    EXPECT_FLOAT_EQ(rect->maskScaleY, 2);
}

TEST_F(Library, AutoLocalizationFillsOnlyUnsetVariablesItKnows) {
    zirvo::ZirvoUtils::load(1620, 1080);
    // Drops the lines load has logged, so the exact comparison below sees those of run alone.
    logs.clear();
    std::optional<double> contentWidth, contentHeight = 7, unknown;
    zirvo::autoLocalization::run({{"contentWidth", &contentWidth},
                                  {"contentHeight", &contentHeight},
                                  {"unknown", &unknown}});
    EXPECT_EQ(contentWidth, 1620);
    // A variable that already holds a value keeps it and logs nothing.
    EXPECT_EQ(contentHeight, 7);
    EXPECT_FALSE(unknown.has_value());
    EXPECT_EQ(logs, (std::vector<std::string>{"get value for a local variable: contentWidth 1620",
                                              "No value for a local variable: unknown"}));
}

TEST_F(Library, PopupListKeepsOrderAndIdentity) {
    auto& list = zirvo::showPopup();
    auto a = engine::Group::create(), b = engine::Group::create();
    // add returns the position in the list, counted from 1.
    EXPECT_EQ(list.add(a), 1u);
    EXPECT_EQ(list.add(b, [] {}), 2u);
    EXPECT_EQ(list.add(a), 1u) << "a popup already listed is not added twice";
    EXPECT_EQ(list.size(), 2u);
    ASSERT_NE(list.last(), nullptr);
    EXPECT_TRUE(list.last()->onKeyEvent);

    b->removeSelf();  // destroyed without taking itself off
    // The destroyed popup is passed over, so the last entry is `a` again.
    ASSERT_NE(list.last(), nullptr);
    EXPECT_EQ(list.last()->popup.lock(), a);
    EXPECT_TRUE(list.remove(a.get()));
    // The first call took it out, so the second finds nothing to remove.
    EXPECT_FALSE(list.remove(a.get()));
    EXPECT_EQ(list.last(), nullptr);
}
