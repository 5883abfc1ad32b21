// Clipping containers, the radial wipe and bitmap masks.
#include "RenderFixture.h"
#include "engine/core/Log.h"

namespace rendertest {
namespace {

using namespace engine;

std::shared_ptr<Rect> whiteRect(float w, float h, float x = 100, float y = 100) {
    auto r = Rect::create(w, h);
    r->x = x;
    r->y = y;
    return r;
}

using EffectsTest = RenderTest;

TEST_F(EffectsTest, ContainersClipToTheirRectangleAndNestedClipsIntersect) {
    auto outer = Container::create(100, 100);  // 50..150
    outer->x = outer->y = 100;
    auto inner = Container::create(100, 100);  // centre (140,140): 90..190
    inner->x = inner->y = 40;
    inner->insert(whiteRect(400, 400, 0, 0));
    outer->insert(inner);
    stage->insert(outer);
    render();
    expectProbes({{120, 120, kWhite},
                  {95, 148, kWhite},
                  {160, 160, kBlack},
                  {70, 70, kBlack},
                  {120, 155, kBlack}},
                 "nested clip");

    // A rotated container clips to its bounding box (29..171 here), not to the
    // turned square itself.
    stage->removeAllChildren();
    auto turned = Container::create(100, 100);
    turned->x = turned->y = 100;
    turned->rotation = 45;
    turned->insert(whiteRect(400, 400, 0, 0));
    stage->insert(turned);
    render();
    expectProbes({{100, 100, kWhite}, {40, 40, kWhite}, {20, 100, kBlack}, {100, 180, kBlack}},
                 "rotated clip");
}

TEST_F(EffectsTest, RadialWipeShowsTheSweptQuadrantsClockwiseFromTwelve) {
    // Probes in the middle of each quadrant of a 100 x 100 fill centred at (100,100).
    const Probe quadrant[4] = {{120, 80, {}}, {120, 120, {}}, {80, 120, {}}, {80, 80, {}}};
    const char* names[4] = {"top-right", "bottom-right", "bottom-left", "top-left"};
    struct Row {
        float progress;
        int shown;  // quadrants from top-right clockwise
    } rows[] = {{0, 0}, {0.25f, 1}, {0.5f, 2}, {0.75f, 3}, {1, 4}};
    const std::string whiteFile = white;
    std::vector<std::pair<std::string, std::function<std::shared_ptr<FilledObject>()>>> kinds = {
        {"rect", [] { return whiteRect(100, 100); }},
        {"image",
         [&] {
             auto i = Image::create(whiteFile, 100, 100);
             i->x = i->y = 100;
             return i;
         }},
        {"circle",
         [] {
             auto c = Circle::create(50);
             c->x = c->y = 100;
             return c;
         }},
    };
    for (const auto& [kind, make] : kinds)
        for (const Row& row : rows) {
            stage->removeAllChildren();
            auto o = make();
            o->radialWipe = RadialWipe{row.progress};
            stage->insert(o);
            render();
            for (int q = 0; q < 4; ++q)
                EXPECT_TRUE(near(at(quadrant[q].x, quadrant[q].y), q < row.shown ? kWhite : kBlack))
                    << kind << " at progress " << row.progress << ", " << names[q];
        }
}

TEST_F(EffectsTest, ImageMaskShowsWhereTheMaskIsWhiteAndHidesOutsideIt) {
    struct Row {
        std::string name;
        float maskX, maskScale;
        std::vector<Probe> probes;
    } rows[] = {
        // The 40 x 40 mask scaled to the whole 100 x 100 image: its left half shows.
        {"scaled over the image",
         0,
         2.5f,
         {{75, 100, kWhite}, {60, 60, kWhite}, {125, 100, kBlack}}},
        // At its own size the mask covers 80..120; everything outside it is hidden.
        {"smaller than the image",
         0,
         1,
         {{90, 100, kWhite}, {110, 100, kBlack}, {60, 100, kBlack}}},
        // Moved left by 30: 50..90, white over 50..70.
        {"moved", -30, 1, {{60, 100, kWhite}, {80, 100, kBlack}, {100, 100, kBlack}}},
    };
    for (const Row& row : rows) {
        stage->removeAllChildren();
        auto img = Image::create(white, 100, 100);
        img->x = img->y = 100;
        img->mask = std::make_shared<Mask>(Mask{maskLeft});
        img->maskX = row.maskX;
        img->maskScaleX = img->maskScaleY = row.maskScale;
        stage->insert(img);
        render();
        expectProbes(row.probes, row.name);
    }
}

TEST_F(EffectsTest, GroupMaskCoversTheWholeSubtreeInObjectSpace) {
    auto g = Group::create();
    g->x = g->y = 100;
    g->rotation = 90;  // the mask turns with the group: its white half now covers the top
    auto left = whiteRect(50, 100, -25, 0);
    left->fill = {1, 0, 0, 1};
    auto right = whiteRect(50, 100, 25, 0);
    right->fill = {0, 0, 1, 1};
    g->insert(left);
    g->insert(right);
    g->mask = std::make_shared<Mask>(Mask{maskLeft});
    g->maskScaleX = g->maskScaleY = 2.5f;
    stage->insert(g);
    render();
    // After the quarter turn the red (left) half lies on top, where the mask shows.
    expectProbes({{100, 75, kRed}, {100, 125, kBlack}, {180, 100, kBlack}}, "group mask");
}

TEST_F(EffectsTest, MaskedTranslucentAndAdditiveContentKeepsItsStrength) {
    // Half-transparent white through a fully white mask stays half grey; an
    // additive rect inside a masked group still adds onto what is below.
    auto below = whiteRect(60, 60, 150, 100);
    below->fill = {1, 0, 0, 1};
    stage->insert(below);

    auto g = Group::create();
    auto half = whiteRect(60, 60, 50, 100);
    half->alpha = 0.5f;
    g->insert(half);
    auto add = whiteRect(60, 60, 150, 100);
    add->fill = {0, 0, 1, 1};
    add->blendMode = BlendMode::Add;
    g->insert(add);
    g->mask = std::make_shared<Mask>(Mask{maskFull});
    g->x = g->y = 0;
    g->maskX = g->maskY = 100;
    g->maskScaleX = g->maskScaleY = 5;
    stage->insert(g);
    render();
    expectProbes({{50, 100, {128, 128, 128, 255}}, {150, 100, {255, 0, 255, 255}}}, "masked");
}

TEST(SoftwareFallback, DrawsWithoutMasksAndSaysSoOnce) {
    std::vector<std::string> said;
    auto old = setLogSink([&](LogLevel, std::string_view m) { said.emplace_back(m); });
    auto g = Graphics::create({.windowWidth = 100, .windowHeight = 100, .software = true});
    setLogSink(old);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->isSoftware());
    EXPECT_FALSE(g->supportsMasks());
    int maskLines = 0;
    for (const auto& s : said)
        if (s.find("masks are skipped") != std::string::npos) ++maskLines;
    EXPECT_EQ(maskLines, 1);

    std::string dir =
        (std::filesystem::temp_directory_path() / "keylark-render-sw-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    std::string maskFile = dir + "/mask.png";
    writePng(maskFile, 10, 10, [](int x, int) { return x < 5 ? kWhite : kBlack; });
    auto stage = Group::create();
    auto r = Rect::create(60, 60);
    r->x = r->y = 50;
    r->fill = {0, 1, 0, 1};
    auto masked = Group::create();
    masked->insert(r);
    masked->mask = std::make_shared<Mask>(Mask{maskFile});
    stage->insert(masked);
    g->render(*stage);
    // The right half would be masked away; here it shows.
    EXPECT_TRUE(near(g->pixelAt(40, 50), kGreen));
    EXPECT_TRUE(near(g->pixelAt(70, 50), kGreen));
    EXPECT_TRUE(near(g->pixelAt(90, 50), kBlack));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rendertest
