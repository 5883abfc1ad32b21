// The window's content mapping, reading frames back, the texture cache, and a
// composite scene saved for people to look at.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cmath>

#include "RenderFixture.h"
#include "engine/core/Log.h"
#include "engine/render/GeometryBuilder.h"

namespace rendertest {
namespace {

using namespace engine;

// The scale is the smaller of the two window-to-content ratios, and the leftover space is split
// evenly. For 480 x 480 content in 960 x 640 the ratios are 2 and 4/3, so the content becomes 640
// wide and (960 - 640) / 2 = 160 is left on each side.
TEST(GraphicsMapping, LetterboxScalesUniformlyAndCentres) {
    struct Row {
        int windowW, windowH, contentW, contentH;
        float scale, offsetX, offsetY;
    } rows[] = {
        {960, 640, 0, 0, 1, 0, 0},      // follows the window
        {960, 640, 480, 320, 2, 0, 0},  // same shape
        {960, 640, 480, 480, 4.0f / 3, 160, 0},
        {640, 960, 480, 480, 4.0f / 3, 0, 160},
        {1000, 640, 960, 640, 1, 20, 0},
    };
    // One Graphics serves the rows in turn, so a row also fails if a scale or offset survives from
    // the row before.
    auto g = Graphics::create({.windowWidth = 200, .windowHeight = 200});
    ASSERT_NE(g, nullptr);
    for (const Row& r : rows) {
        g->setContentSize(r.contentW, r.contentH);
        g->onResize(r.windowW, r.windowH);
        SCOPED_TRACE(std::to_string(r.windowW) + "x" + std::to_string(r.windowH) + " showing " +
                     std::to_string(r.contentW) + "x" + std::to_string(r.contentH));
        EXPECT_FLOAT_EQ(g->contentScale(), r.scale);
        Point origin = g->contentToWindow({0, 0});
        EXPECT_NEAR(origin.x, r.offsetX, 1e-3);
        EXPECT_NEAR(origin.y, r.offsetY, 1e-3);
        // A round trip passes for whatever two functions undo each other, so the scale and origin
        // checks above are needed to pin the mapping down.
        Point back = g->windowToContent(g->contentToWindow({37, 11}));
        EXPECT_NEAR(back.x, 37, 1e-3);
        EXPECT_NEAR(back.y, 11, 1e-3);
        if (r.contentW == 0) {
            EXPECT_EQ(g->contentWidth(), r.windowW);
            EXPECT_EQ(g->contentHeight(), r.windowH);
        }
    }
}

TEST(GraphicsMapping, LetterboxedContentIsDrawnInTheMiddle) {
    // 100 x 100 content in a 200 x 100 window: bars of 50 pixels left and right.
    auto g = Graphics::create(
        {.windowWidth = 200, .windowHeight = 100, .contentWidth = 100, .contentHeight = 100});
    ASSERT_NE(g, nullptr);
    auto stage = Group::create();
    auto r = Rect::create(100, 100);
    r->x = r->y = 50;
    stage->insert(r);
    g->render(*stage);
    // Content column 0 lands on window column 50 and column 100 on 150, so 55 and 145 lie just
    // inside the picture while 25 and 175 fall in the bars.
    EXPECT_TRUE(near(g->pixelAt(25, 50), kBlack));
    EXPECT_TRUE(near(g->pixelAt(55, 50), kWhite));
    EXPECT_TRUE(near(g->pixelAt(145, 50), kWhite));
    EXPECT_TRUE(near(g->pixelAt(175, 50), kBlack));
    Point c = g->windowToContent({55, 50});
    EXPECT_NEAR(c.x, 5, 1e-3);
}

using GraphicsTest = RenderTest;

TEST_F(GraphicsTest, SavedPngHoldsTheFramePixels) {
    // Covers x 20..80 and y 20..60, away from the middle, so a frame saved upside down or mirrored
    // would not match the pixels read back.
    auto r = Rect::create(60, 40);
    r->x = 50;
    r->y = 40;
    r->fill = {0.2f, 0.6f, 1, 1};
    stage->insert(r);
    render();
    std::string path = file("frame.png");
    ASSERT_TRUE(graphics->savePng(path));
    SDL_Surface* raw = IMG_Load(path.c_str());
    ASSERT_NE(raw, nullptr);
    // After conversion the bytes lie in memory as r, g, b, a whatever format the loader chose,
    // which the indexing below relies on.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_EQ(s->w, 200);
    ASSERT_EQ(s->h, 200);
    for (auto [x, y] : {std::pair{50, 40}, {5, 5}, {79, 59}, {81, 61}}) {
        auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
        // Alpha is set to 255 on both sides, so only colour is compared.
        EXPECT_EQ((Pixel{p[0], p[1], p[2], 255}), (Pixel{at(x, y).r, at(x, y).g, at(x, y).b, 255}))
            << x << "," << y;
    }
    SDL_FreeSurface(s);
    EXPECT_TRUE(near(at(50, 40), {51, 153, 255, 255}));

    // The failure below is expected, so its log output is swallowed until the old sink is put
    // back.
    auto old = setLogSink([](LogLevel, std::string_view) {});
    EXPECT_FALSE(graphics->savePng(file("no-such-folder/frame.png")));
    setLogSink(old);
}

TEST_F(GraphicsTest, ImagesAndSpritesOfOneFileShareOneTextureAndOneBatch) {
    // Frames count from 1: frame 1 is the red left half and frame 2 the green right half.
    auto s = std::make_shared<ImageSheet>(sheet, 40, 20,
                                          std::vector<RectF>{{0, 0, 20, 20}, {20, 0, 20, 20}});
    auto a = Sprite::create(s, 1);
    a->x = 50;
    a->y = 50;
    auto b = Sprite::create(s, 2);
    b->x = 100;
    b->y = 50;
    auto whole = Image::create(sheet, 40, 20);
    whole->x = 100;
    whole->y = 150;
    stage->insert(a);
    stage->insert(b);
    stage->insert(whole);
    render();
    expectProbes({{50, 50, kRed}, {100, 50, kGreen}, {90, 150, kRed}, {110, 150, kGreen}}, "sheet");

    const DrawList& list = graphics->renderer().drawList();
    // Two sprites and an image are neighbours in drawing order with the same texture and blend, so
    // their three quads fit in one command.
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.commands[0].texture, graphics->textures().image(sheet));
    EXPECT_EQ(graphics->textures().textureBytes(), 40u * 20u * 4u);
}

TEST_F(GraphicsTest, TextureCacheKnowsSizesWithoutARendererAndSaysOnceWhatIsMissing) {
    TextureCache headless;
    EXPECT_EQ(headless.imageSize(sheet), (ImageSize{40, 20}));
    EXPECT_EQ(headless.imageSize(halves), (ImageSize{20, 20}));
    EXPECT_EQ(headless.textureBytes(), 0u);  // nothing uploaded without a renderer

    int warnings = 0;
    auto old =
        setLogSink([&](LogLevel l, std::string_view) { warnings += l == LogLevel::Warning; });
    // Two size queries and one request for the image itself concern the same missing path; the
    // cache has to remember the failure for the count to stay at 1.
    EXPECT_FALSE(headless.imageSize(file("missing.png")));
    EXPECT_FALSE(headless.imageSize(file("missing.png")));
    EXPECT_EQ(headless.image(file("missing.png")), nullptr);
    setLogSink(old);
    EXPECT_EQ(warnings, 1);

    // With the window's renderer: memory is counted once drawn, and cleared.
    auto img = Image::create(halves, 50, 50);
    img->x = img->y = 100;
    stage->insert(img);
    render();
    EXPECT_GE(graphics->textureMemoryBytes(), 20u * 20u * 4u);
    graphics->textures().clear();
    EXPECT_EQ(graphics->textures().textureBytes(), 0u);
    render();  // read again from the file
    // The image spans 75..125, so this probe is in its red half and shows that a cleared texture
    // is loaded again on demand.
    EXPECT_TRUE(near(at(90, 100), kRed));
}

TEST(GeometryBuilderBatches, ConsecutiveDrawsShareCommandsUntilStateChanges) {
    TextureCache textures;  // no renderer: geometry only
    std::string dir = (std::filesystem::temp_directory_path() / "keylark-geom-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    std::string png = dir + "/sheet.png";
    writePng(png, 8, 8, [](int, int) { return kWhite; });
    auto sheet = std::make_shared<ImageSheet>(png, 8, 8, std::vector<RectF>{{0, 0, 8, 8}});

    auto stage = Group::create();
    // Each sprite gets its own position and rotation, yet one command is expected: transforms go
    // into the vertices and do not count as a change of state. A sprite is a quad of 4 vertices
    // and 6 indices, giving 200 and 300.
    for (int i = 0; i < 50; ++i) {
        auto s = Sprite::create(sheet, 1);
        s->x = float(i);
        s->rotation = float(i * 7);
        stage->insert(s);
    }
    GeometryBuilder builder(textures, nullptr);
    DrawList list;
    builder.build(*stage, {}, 100, 100, list);
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.commands[0].indexCount, 50u * 6u);
    EXPECT_EQ(list.vertices.size(), 50u * 4u);

    // Every change of blend breaks the batch; invisible ones add nothing.
    for (std::size_t i = 0; i < stage->numChildren(); ++i) {
        // The first ten sprites alternate between Normal and Add, so no two neighbours can share a
        // command and ten are needed. The other forty are hidden and must leave no vertices
        // behind.
        stage->child(i)->blendMode = i % 2 ? BlendMode::Add : BlendMode::Normal;
        if (i >= 10) stage->child(i)->isVisible = false;
    }
    // The same list is passed again, and the exact counts below hold only if build starts it
    // afresh instead of appending.
    builder.build(*stage, {}, 100, 100, list);
    EXPECT_EQ(list.commands.size(), 10u);
    EXPECT_EQ(list.vertices.size(), 10u * 4u);
    std::filesystem::remove_all(dir);
}

// A small night scene using every effect; saved for people to look at.
TEST_F(GraphicsTest, CompositeSceneLooksRight) {
    graphics->fonts().registerFont("Azo Sans", "/usr/share/fonts/truetype/lato/Lato-Regular.ttf");
    std::string glow = file("glow.png");
    writePng(glow, 32, 32, [](int x, int y) {
        // 15.5 is the middle of 32 pixels. A corner is about 21.9 away, so 1 - d is negative there
        // and must be clamped before the cast to Uint8.
        float d = std::hypot(x - 15.5f, y - 15.5f) / 16;
        auto a = Uint8(std::clamp(1 - d, 0.0f, 1.0f) * 255);
        return Pixel{255, 255, 255, a};
    });
    std::string soft = file("soft-mask.png");
    writePng(soft, 64, 64, [](int x, int y) {
        // The mask is fully white within 10 pixels of the centre and fades to black at 30. At 20
        // pixels d is 2/3, which gives 0.5. Alpha stays 255, so the shape is carried by the colour
        // alone.
        float d = std::hypot(x - 31.5f, y - 31.5f) / 30;
        auto v = Uint8(std::clamp(1.5f - 1.5f * d, 0.0f, 1.0f) * 255);
        return Pixel{v, v, v, 255};
    });

    auto sky = Rect::create(200, 200);
    sky->x = sky->y = 100;
    sky->gradient = Gradient{{0.02f, 0.03f, 0.15f, 1}, {0.1f, 0.2f, 0.45f, 1}};
    stage->insert(sky);

    auto water = Rect::create(200, 50);
    water->x = 100;
    water->y = 175;
    water->fill = {0.05f, 0.25f, 0.4f, 1};
    stage->insert(water);
    auto line = Line::create({{0, 150}, {200, 150}}, 2);
    line->stroke = {0.6f, 0.9f, 1, 0.8f};
    stage->insert(line);

    for (int i = 0; i < 6; ++i) {
        auto star = Image::create(glow, 28, 28);
        star->x = 25.0f + 30 * i;
        star->y = 40.0f + 18 * (i % 3);
        star->fill = {1, 0.9f, 0.5f, 1};
        star->blendMode = BlendMode::Add;
        stage->insert(star);
    }
    auto moon = Circle::create(18);
    moon->x = 165;
    moon->y = 28;
    moon->fill = {0.95f, 0.95f, 0.8f, 1};
    moon->stroke = {1, 1, 1, 0.5f};
    moon->strokeWidth = 3;
    stage->insert(moon);

    auto panel = Rect::create(90, 50, 12);
    panel->x = 55;
    panel->y = 110;
    panel->fill = {0.1f, 0.1f, 0.2f, 0.7f};
    panel->stroke = {0.5f, 0.7f, 1, 1};
    panel->strokeWidth = 2;
    stage->insert(panel);
    auto title = Text::create("Keylark", "Azo Sans", 20);
    title->x = 55;
    title->y = 110;
    stage->insert(title);

    auto timer = Circle::create(16);
    timer->x = 140;
    timer->y = 110;
    timer->fill = {0.3f, 1, 0.5f, 1};
    // A sweep of 0.7 covers 252 degrees clockwise from twelve, leaving the gap in the upper left.
    timer->radialWipe = RadialWipe{0.7f};
    stage->insert(timer);

    auto window = Container::create(40, 40);
    window->x = 180;
    window->y = 110;
    auto behind = Image::create(halves, 80, 80);
    behind->rotation = 30;
    window->insert(behind);
    stage->insert(window);

    auto masked = Group::create();
    masked->x = 100;
    masked->y = 175;
    auto reflection = Rect::create(80, 40);
    reflection->fill = {1, 0.8f, 0.3f, 1};
    masked->insert(reflection);
    masked->mask = std::make_shared<Mask>(Mask{soft});
    masked->maskScaleX = 1.6f;
    masked->maskScaleY = 0.7f;
    stage->insert(masked);

    render();
    std::string path = file("scene.png");
    ASSERT_TRUE(graphics->savePng(path));
    // Without overwrite_existing the copy would fail on a second run, when the earlier shot is
    // still in the folder.
    std::filesystem::copy_file(path, shotsDir() / "scene.png",
                               std::filesystem::copy_options::overwrite_existing);

    // Spot checks: the sky darker at the top, the moon, the clip, the wipe gap.
    Pixel top = at(5, 2), low = at(5, 140);
    EXPECT_LT(top.b, low.b);
    EXPECT_TRUE(near(at(165, 28), {242, 242, 204, 255}, 6));
    // The container covers y 90..130, so this point is just below it, where the larger image would
    // show if it were not clipped. The expected colour is the gradient's lower end; the sky here
    // is only about 65% of the way down, with blue near 88 instead of 115, hence the wide
    // tolerance.
    EXPECT_TRUE(near(at(178, 130), {0x1a, 0x33, 0x73, 255}, 40))
        << "outside the clip shows the sky";
    // Relative to the timer's centre the first point lies up and to the left, at 315 degrees and
    // so in the gap; the second lies at 90 degrees, in the filled part.
    Pixel wipeGap = at(133, 103), wipeFill = at(147, 110);
    EXPECT_GT(wipeFill.g, 200);
    EXPECT_LT(wipeGap.g, 150);
    Pixel reflectionMiddle = at(100, 175), reflectionEdge = at(135, 175);
    // The edge probe is 35 pixels out, or about 22 mask pixels at scale 1.6, where the mask lets
    // through roughly 0.4 of the rect; the middle shows it in full.
    EXPECT_GT(reflectionMiddle.r, reflectionEdge.r + 60);
}

}  // namespace
}  // namespace rendertest
