/*
 * Loads texture atlases, asks for frames and animations by name, and compares what comes back with
 * the frame data and with expected scales, tints and errors. Some tests use the game's own
 * atlases, others write small ones so that a single detail can be varied or broken. An atlas has
 * to be loaded before getSprite or getObject can find its frames. Loaded atlases, scale settings
 * and the resolution type belong to TextureManager itself and are reached through static calls, so
 * a step sees what earlier steps left. The captured log shows whether a call really loaded
 * something.
 */
#include <cmath>
#include <fstream>

#include "LookFixture.h"

using zirvo::SequenceRecord;
using zirvo::TextureError;
using zirvo::TextureManager;

namespace {

const char* kAtlases[] = {"compressable1", "compressable2", "non_compressable1",
                          "non_compressable2"};

// An ASSERT only leaves the function it stands in. If an atlas fails here, the remaining ones are
// skipped but the calling test still runs on.
void loadGameAtlases() {
    for (const char* a : kAtlases)
        ASSERT_NE(TextureManager::loadAtlas(a, true), nullptr) << a;
}

nlohmann::json frameDataOf(const std::string& atlas) {
    std::ifstream in(std::string(KEYLARK_SOURCE_DIR) + "/resources/gfx/" + atlas + ".json");
    return nlohmann::json::parse(in);
}

}  // namespace

TEST_F(LookTest, GameAtlasLoadsOnceUnderItsSuffixedName) {
    auto atlas = TextureManager::loadAtlas("compressable1", true);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->name, "compressable1_hd");
    EXPECT_TRUE(logged("TextureManager: Loading compressable1_hd: gfx/hd/compressable1.png"));
    for (const auto& line : logs)
        EXPECT_EQ(line.find("Loading animation"), std::string::npos);

    // With the log emptied first, a log that is still empty proves that the second call only
    // handed back the atlas already held.
    logs.clear();
    EXPECT_EQ(TextureManager::loadAtlas("compressable1", true), atlas);
    EXPECT_TRUE(logs.empty());

    // A layout names the full name; the scenes add the suffix: one atlas.
    auto fromLayout = TextureManager::loadAtlas("non_compressable2_hd");
    // The full name was loaded first here, so the short name must resolve to it and not to a
    // second copy.
    EXPECT_EQ(TextureManager::loadAtlas("non_compressable2", true), fromLayout);
}

TEST_F(LookTest, FramesTheGameNamesHaveTheirSizesAndRectangles) {
    loadGameAtlases();
    struct Case {
        const char* atlas;
        const char* frame;
        float w, h;
    };
    const Case cases[] = {
        {"compressable1_hd", "bt_practice_bkg.png", 171, 55},
        {"compressable1_hd", "btn_close.png", 106, 106},
        {"compressable1_hd", "btn_connect_white.png", 700, 120},
        {"compressable2_hd", "_bo_vien_xanh_cay.png", 109, 108},
        {"compressable2_hd", "bong_nuoc.png", 16, 16},
        {"compressable2_hd", "bt_pause.png", 83, 83},
        {"non_compressable1_hd", "bo_vien_sao_effect.png", 81, 79},
        {"non_compressable1_hd", "btn_collection_next_bg.png", 56, 75},
        {"non_compressable2_hd", "may_2.png", 763, 320},
        {"non_compressable2_hd", "trang.png", 221, 221},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        // No atlas is named in the call: the frame name alone has to lead to the right one among
        // the four.
        auto sprite = TextureManager::getSprite(c.frame);
        EXPECT_EQ(sprite->width(), c.w);
        EXPECT_EQ(sprite->height(), c.h);
        EXPECT_EQ(sprite->sprite, c.frame);
        // The sprite shows the rectangle the frame data gives, from its atlas.
        auto atlas = TextureManager::findAtlas(c.atlas);
        ASSERT_NE(atlas, nullptr);
        // Comparing the sheet pointers shows that the sprite draws from the atlas's own sheet and
        // not from a copy.
        EXPECT_EQ(sprite->sheet, atlas->spriteSheet);
        const nlohmann::json data = frameDataOf(c.atlas);
        // Guards the loop below: if the frame data did not hold the name, no rectangle would be
        // compared and the case would pass without proving anything.
        bool listed = false;
        for (const auto& f : data["frames"]) {
            if (f["name"] != c.frame) continue;
            listed = true;
            // The sprite's frame index is looked up in its sheet, so a wrong index shows up as a
            // wrong rectangle.
            const auto& r = sprite->sheet->frame(sprite->frame);
            EXPECT_EQ(r.x, f["textureRect"]["x"].get<float>());
            EXPECT_EQ(r.y, f["textureRect"]["y"].get<float>());
        }
        EXPECT_TRUE(listed);
    }
    // Frame indexes count from 1 in list order: the four start with the
    // frames the game's design lists first.
    EXPECT_EQ(TextureManager::findAtlas("compressable1_hd")->getFrameNumber("bt_practice_bkg.png"),
              1u);
    EXPECT_EQ(TextureManager::findAtlas("non_compressable2_hd")->sheetData.size(), 6u);
    // Since indexes start at 1, 0 is free to mean that the atlas has no such frame.
    EXPECT_EQ(TextureManager::findAtlas("compressable2_hd")->getFrameNumber("nothing.png"), 0u);
}

TEST_F(LookTest, SpritesAreScaledByTheResourceScaleUnlessUnscaled) {
    struct Case {
        double w, h;
        float scale;
    };
    // The expected scales are the height over 640: 1080 / 640 = 1.6875 and 480 / 640 = 0.75. In
    // these cases that is also the smaller of the two axis ratios, as 1920 / 960 = 2 and 800 / 960
    // = 0.83.
    for (const Case& c : {Case{960, 640, 1}, Case{1920, 1080, 1.6875f}, Case{800, 480, 0.75f}}) {
        SCOPED_TRACE(c.h);
        loadLibrary(c.w, c.h);
        // loadAtlas hands back an atlas it already holds, so the manager is emptied to make it
        // load anew for this screen size.
        TextureManager::reset();
        ASSERT_NE(TextureManager::loadAtlas("compressable1", true), nullptr);
        auto scaled = TextureManager::getSprite("btn_close.png");
        EXPECT_FLOAT_EQ(scaled->xScale, c.scale);
        EXPECT_FLOAT_EQ(scaled->yScale, c.scale);
        auto unscaled = TextureManager::getSprite("btn_close.png", true);
        EXPECT_EQ(unscaled->xScale, 1);
        EXPECT_EQ(unscaled->yScale, 1);
        EXPECT_NE(scaled, TextureManager::getSprite("btn_close.png"));  // never shared
    }
}

TEST_F(LookTest, UnknownFramesStopWithTheirName) {
    loadGameAtlases();
    // The exception is caught by hand because its exact text matters; EXPECT_THROW would check the
    // type alone.
    try {
        TextureManager::getSprite("no_such_frame.png");
        FAIL() << "no error";
    } catch (const TextureError& e) {
        EXPECT_STREQ(e.what(), "TextureManager: Unknown sprite no_such_frame.png");
    }
    // A still frame is no animation.
    EXPECT_THROW(TextureManager::getSprite("btn_close.png", SequenceRecord{}), TextureError);
}

TEST_F(LookTest, ObjectsFitTheWidthElseTheHeightAndTakeATint) {
    loadGameAtlases();
    struct Case {
        const char* frame;
        std::optional<float> w, h;
        float scale;
    };
    // One scale serves both axes, so proportions are kept. In the last case the width asks for 122
    // / 61 = 2 while the height would ask for 35 / 61 = 0.57, and the result is 2.
    const Case cases[] = {
        {"btn_close.png", {}, {}, 1},                 // neither: the resource scale
        {"btn_close.png", 53, {}, 0.5f},              // 106 wide to 53
        {"btn_avarta_edit.png", {}, 35, 35.0f / 61},  // 61 high to 35
        {"btn_avarta_edit.png", 122, 35, 2},          // the width wins
    };
    for (const Case& c : cases) {
        auto o = TextureManager::getObject(c.frame, c.w, c.h);
        EXPECT_FLOAT_EQ(o->xScale, c.scale);
        EXPECT_FLOAT_EQ(o->yScale, c.scale);
        // Without a tint the fill is opaque white, which leaves the picture's own colours as they
        // are.
        EXPECT_EQ(o->fill, (engine::Color{1, 1, 1, 1}));
    }
    struct TintCase {
        zirvo::Tint tint;
        engine::Color color;
    };
    // The number of values decides their meaning: one is a grey, two a grey and its alpha, three a
    // colour, four a colour and its alpha. Alpha is 1 where it is not given.
    const TintCase tints[] = {
        {{0.5f}, {0.5f, 0.5f, 0.5f, 1}},
        {{0.5f, 0.25f}, {0.5f, 0.5f, 0.5f, 0.25f}},
        {{1, 0, 0}, {1, 0, 0, 1}},
        {{0, 1, 0, 0.5f}, {0, 1, 0, 0.5f}},
        {engine::Color{0.1f, 0.2f, 0.3f, 0.4f}, {0.1f, 0.2f, 0.3f, 0.4f}},
    };
    for (const TintCase& t : tints)
        EXPECT_EQ(TextureManager::getObject("btn_close.png", {}, {}, t.tint)->fill, t.color);

    auto image = TextureManager::getImageObject("gfx/images/hd/ar.png", {}, 12, {{1, 0, 0}});
    ASSERT_NE(image, nullptr);
    // The size on screen is the unscaled height times the scale, and that product is what the
    // requested 12 refers to.
    EXPECT_FLOAT_EQ(image->height() * image->yScale, 12);
    EXPECT_FLOAT_EQ(image->xScale, image->yScale);
    EXPECT_EQ(image->fill, (engine::Color{1, 0, 0, 1}));
    // A missing image file gives null, whereas an unknown frame name in an atlas throws.
    EXPECT_EQ(TextureManager::getImageObject("gfx/images/hd/none.png", 10), nullptr);
}

TEST_F(LookTest, FolderAndScaleFollowTheNameEnding) {
    useFixtureResources();
    writeAtlas("pix_hd", "gfx/hd/pix.png", 32, 32, {{"a.png", 0, 0, 16, 16}});
    writeAtlas("plain", "gfx/plain.png", 32, 32, {{"b.png", 0, 0, 8, 8}});
    writeAtlas("tiny_sd", "gfx/sd/tiny.png", 32, 32, {{"c.png", 0, 0, 8, 8}});
    // Changes the factor for names ending in _hd only: pix_hd gets 2 while plain stays at 1. The
    // third case passes its own scale, which is used as given and then also appears in the log
    // line.
    TextureManager::scaleSetting.hd = 2;
    struct Case {
        const char* atlas;
        std::optional<double> scale;
        const char* frame;
        double expected;
        const char* line;
    };
    const Case cases[] = {
        {"pix_hd", {}, "a.png", 2, "TextureManager: Loading pix_hd: gfx/hd/pix.png"},
        {"plain", {}, "b.png", 1, "TextureManager: Loading plain: gfx/plain.png"},
        {"tiny_sd", 0.5, "c.png", 0.5,
         "TextureManager: Loading tiny_sd: gfx/sd/tiny.png scale: 0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atlas);
        // The names in the table are already complete, so no suffix is to be added.
        auto atlas = TextureManager::loadAtlas(c.atlas, false, c.scale);
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->scale, c.expected);
        EXPECT_TRUE(logged(c.line));
        EXPECT_FLOAT_EQ(TextureManager::getSprite(c.frame)->xScale, float(c.expected));
    }
}

TEST_F(LookTest, BrokenAtlasesAreRefusedAndTriedAgainLater) {
    useFixtureResources();
    // The image is valid for the whole loop, so the frame data is the only reason for a refusal.
    // It is 64 wide, and the last case's frame would end at 40 + 30 = 70.
    writePng("gfx/hd/big.png", 64, 32);
    struct Case {
        const char* what;
        std::string data;
    };
    const Case cases[] = {
        {"missing frame data", ""},
        {"not JSON", "{frames"},
        {"no frame list", R"({"frames": 3})"},
        {"a frame without a rectangle", R"({"frames": [{"name": "a.png"}]})"},
        {"a frame outside the image",
         R"({"frames": [{"name": "a.png", "textureRect": {"x": 40, "y": 0, "width": 30, "height": 8}}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case writes no file, so anything under this name has to be gone for the data
        // to count as missing.
        std::filesystem::remove(res / "gfx/big_hd.json");
        if (!c.data.empty()) writeFile("gfx/big_hd.json", c.data);
        logs.clear();
        // A refused atlas gives null, leaves a line in the log and must not stay registered, or
        // the later retry would find the broken one.
        EXPECT_EQ(TextureManager::loadAtlas("big", true), nullptr);
        EXPECT_FALSE(logs.empty());
        EXPECT_EQ(TextureManager::findAtlas("big_hd"), nullptr);
    }
    // Good frame data, but the image missing.
    writeAtlas("big_hd", "gfx/hd/big.png", 64, 32, {{"a.png", 40, 0, 24, 8}});
    // The frame is fine this time, as 40 + 24 = 64 ends exactly at the image's edge. Taking the
    // image away leaves its absence as the only fault.
    std::filesystem::remove(res / "gfx/hd/big.png");
    EXPECT_EQ(TextureManager::loadAtlas("big", true), nullptr);
    // Once both are there, the next call loads it.
    writePng("gfx/hd/big.png", 64, 32);
    EXPECT_NE(TextureManager::loadAtlas("big", true), nullptr);
    EXPECT_EQ(TextureManager::getSprite("a.png")->width(), 24);
}

TEST_F(LookTest, UnloadingForgetsWhereFramesWereFound) {
    useFixtureResources();
    writeAtlas("first_hd", "gfx/hd/first.png", 32, 32,
               {{"only_first.png", 0, 0, 4, 4}, {"shared.png", 4, 0, 10, 10}});
    writeAtlas("second_hd", "gfx/hd/second.png", 32, 32, {{"shared.png", 0, 0, 20, 20}});
    auto first = TextureManager::loadAtlas("first", true);
    auto second = TextureManager::loadAtlas("second", true);
    // Both atlases hold shared.png, and the one loaded first supplies it. The sizes differ, 10 and
    // 20, but the sheet is what tells them apart.
    EXPECT_EQ(TextureManager::getSprite("shared.png")->sheet, first->spriteSheet);
    EXPECT_EQ(TextureManager::getSprite("shared.png")->sheet, first->spriteSheet);  // cached

    TextureManager::unloadAtlas("first");
    EXPECT_EQ(TextureManager::findAtlas("first_hd"), nullptr);
    // The remembered place must be dropped together with the atlas, or this lookup would still
    // lead to the sheet of the first one.
    EXPECT_EQ(TextureManager::getSprite("shared.png")->sheet, second->spriteSheet);
    EXPECT_THROW(TextureManager::getSprite("only_first.png"), TextureError);

    logs.clear();
    // Unloading an atlas that is not there is only logged and does not throw.
    TextureManager::unloadAtlas("first");
    EXPECT_TRUE(logged("TextureManager: can not find first_hd"));
}

TEST_F(LookTest, AnimationsNameRunsOfFrames) {
    useFixtureResources();
    writeAtlas("hero_hd", "gfx/hd/hero.png", 64, 16,
               {{"w1.png", 0, 0, 16, 16}, {"w2.png", 16, 0, 16, 16}, {"w3.png", 32, 0, 16, 16}});
    // Frame names are put together from prefix, number and suffix: walk starts at 2 and counts 2,
    // so it runs over w2.png and w3.png. blink lists its numbers, and moves nests a run of its own
    // inside.
    writeJson(
        "gfx/hero_anim.json",
        {{"walk",
          {{"prefix", "w"},
           {"start", 2},
           {"suffix", ".png"},
           {"frameCount", 2},
           {"time", 200},
           {"loopCount", 3}}},
         {"blink",
          {{"notSequential", true},
           {"prefix", "w"},
           {"suffix", ".png"},
           {"frames", {3, 1}},
           {"time", 90}}},
         {"moves",
          {{"animations", {{"run", {{"prefix", "w"}, {"suffix", ".png"}, {"frameCount", 3}}}}}}}});
    ASSERT_NE(TextureManager::loadAtlas("hero", true), nullptr);
    EXPECT_TRUE(logged("TextureManager: Loading animation for hero_hd:gfx/hero_anim.json"));

    // The caller's fields win; the rest comes from the animation.
    SequenceRecord mine;
    // Only the time is set, so 50 must replace the animation's 200 while start, count and loop
    // count are filled in from walk.
    mine.time = 50;
    auto walk = TextureManager::getSprite("walk", mine);
    ASSERT_EQ(walk->sequenceRecords.size(), 1u);
    EXPECT_EQ(walk->sequenceRecords[0].name, "anim");
    EXPECT_EQ(walk->sequenceRecords[0].start, 2u);
    EXPECT_EQ(walk->sequenceRecords[0].count, 2u);
    EXPECT_EQ(walk->sequenceRecords[0].time, 50);
    EXPECT_EQ(walk->sequenceRecords[0].loopCount, 3);
    EXPECT_EQ(walk->frame, 2u);

    auto blink = TextureManager::getSprite("blink", SequenceRecord{});
    EXPECT_EQ(blink->sequenceRecords[0].frames, (std::vector<std::size_t>{3, 1}));
    // The sprite opens on the first number in the list, not on the lowest.
    EXPECT_EQ(blink->frame, 3u);

    // A list of runs gives nothing to copy: the record takes the sprite's name.
    EXPECT_EQ(TextureManager::getSprite("moves", SequenceRecord{})->sequenceRecords[0].name,
              "moves");
    // Asked without a record, an animation still comes with its runs.
    auto moves = TextureManager::getSprite("moves");
    ASSERT_EQ(moves->sequenceRecords.size(), 1u);
    EXPECT_EQ(moves->sequenceRecords[0].name, "run");
    // The run gives no start, so it begins at frame 1.
    EXPECT_EQ(moves->sequenceRecords[0].start, 1u);

    // A run whose frame the atlas lacks stops the load.
    writeAtlas("bad_hd", "gfx/hd/bad.png", 16, 16, {{"w1.png", 0, 0, 16, 16}});
    writeJson("gfx/bad_anim.json", {{"walk", {{"prefix", "w"}, {"start", 9}, {"suffix", ".png"}}}});
    try {
        // The atlas image and its frame list are fine, yet loading throws instead of giving null,
        // because the run asks for w9.png and only w1.png exists.
        TextureManager::loadAtlas("bad", true);
        FAIL() << "no error";
    } catch (const TextureError& e) {
        EXPECT_STREQ(e.what(), "Cannot find frame w9.png");
    }
}

TEST_F(LookTest, TheSuffixFollowsTheOneResolutionSetting) {
    EXPECT_EQ(TextureManager::currentSuffix(), "_hd");
    EXPECT_TRUE(TextureManager::setResolutionType("SD"));
    EXPECT_EQ(TextureManager::currentSuffix(), "_sd");
    // An unknown type is refused and the setting stays at what it was, here SD.
    EXPECT_FALSE(TextureManager::setResolutionType("XL"));
    EXPECT_EQ(TextureManager::resolutionType(), "SD");
}
