/*
 * Supplies what the render tests share: small PNG files, a window to draw in and helpers that
 * compare pixels read back from it. Each test gets a fresh temporary folder, Graphics and stage
 * from SetUp, and TearDown removes them again. A test fills the stage, renders, and only then
 * probes, since the probes read the last frame.
 */
#include "RenderFixture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <stdlib.h>

#include <cstdlib>

namespace rendertest {

namespace {

// Mesa's EGL leaks a little per window and is unloaded with the last one,
// which leaves the leak checker with nameless frames that no suppression
// matches. One hidden window kept for the whole run keeps it loaded.
class KeepVideoLoaded : public ::testing::Environment {
  public:
    void SetUp() override {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            SDL_CreateWindow("keep", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    }
};
// Registered during static initialisation, so it is in place before the tests run. GoogleTest
// takes ownership of the object and deletes it.
[[maybe_unused]] ::testing::Environment* const keepVideo =
    ::testing::AddGlobalTestEnvironment(new KeepVideoLoaded);

}  // namespace

::testing::AssertionResult near(Pixel a, Pixel e, int tol) {
    // The channels are promoted to int before subtracting, so a darker actual value gives a
    // negative difference and not a wrapped one.
    if (std::abs(a.r - e.r) <= tol && std::abs(a.g - e.g) <= tol && std::abs(a.b - e.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got rgb(" << int(a.r) << "," << int(a.g) << "," << int(a.b) << "), expected rgb("
           << int(e.r) << "," << int(e.g) << "," << int(e.b) << ") within " << tol;
}

void writePng(const std::string& path, int w, int h, const std::function<Pixel(int, int)>& fn) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Pixel p = fn(x, y);
            // Rows are found through pitch, because a surface may pad them beyond w * 4 bytes.
            auto* d = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
            d[0] = p.r;
            d[1] = p.g;
            d[2] = p.b;
            d[3] = p.a;
        }
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

std::filesystem::path shotsDir() {
    std::filesystem::path p = "/tmp/keylark-render-shots";
    std::filesystem::create_directories(p);
    return p;
}

void RenderTest::SetUp() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "keylark-render-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so pattern holds the real folder name only
    // after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;

    halves = file("halves.png");
    writePng(halves, 20, 20, [](int x, int) { return x < 10 ? kRed : kBlue; });
    white = file("white.png");
    writePng(white, 8, 8, [](int, int) { return kWhite; });
    sheet = file("sheet.png");
    writePng(sheet, 40, 20, [](int x, int) { return x < 20 ? kRed : kGreen; });
    maskLeft = file("mask-left.png");
    writePng(maskLeft, 40, 40, [](int x, int) { return x < 20 ? kWhite : kBlack; });
    maskFull = file("mask-full.png");
    writePng(maskFull, 40, 40, [](int, int) { return kWhite; });

    graphics = engine::Graphics::create({.windowWidth = 200, .windowHeight = 200});
    ASSERT_NE(graphics, nullptr);
    graphics->fonts().registerFont("Sans", engine::Fonts::kDefaultFontFile);
    stage = engine::Group::create();
}

void RenderTest::TearDown() {
    stage.reset();
    graphics.reset();
    std::error_code ec;
    // With an error code passed in, a folder that can't be removed does not throw out of the
    // teardown.
    std::filesystem::remove_all(dir, ec);
}

void RenderTest::expectProbes(const std::vector<Probe>& probes, const std::string& what) {
    for (const Probe& p : probes)
        EXPECT_TRUE(near(at(p.x, p.y), p.expected)) << what << " at (" << p.x << "," << p.y << ")";
}

// The right and bottom bounds are exclusive, so an empty or reversed rectangle counts 0. The
// tolerance of 8 keeps very faint pixels out of the count.
int RenderTest::inkIn(int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!near(at(x, y), kBlack, 8)) ++n;
    return n;
}

}  // namespace rendertest
