#pragma once
// A headless window (offscreen OpenGL) of 200 x 200 pixels, a stage, test
// pictures written into a temporary folder, and pixel probes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/render/Graphics.h"

namespace engine {
inline void PrintTo(const Pixel& p, std::ostream* os) {
    *os << "rgba(" << int(p.r) << "," << int(p.g) << "," << int(p.b) << "," << int(p.a) << ")";
}
}  // namespace engine

namespace rendertest {

using engine::Pixel;

constexpr Pixel kBlack{0, 0, 0, 255};
constexpr Pixel kWhite{255, 255, 255, 255};
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kGreen{0, 255, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};

// Colour (not alpha) within `tolerance` per channel.
::testing::AssertionResult near(Pixel actual, Pixel expected, int tolerance = 4);

struct Probe {
    int x, y;
    Pixel expected;
};

// Writes a PNG of w x h pixels coloured by fn(x, y).
void writePng(const std::string& path, int w, int h, const std::function<Pixel(int, int)>& fn);

// Where the shots for people to look at go (besides the test's own folder).
std::filesystem::path shotsDir();

class RenderTest : public ::testing::Test {
  public:
    void SetUp() override;
    void TearDown() override;

    // Renders the stage and reads the frame back.
    void render() { graphics->render(*stage); }
    Pixel at(int x, int y) { return graphics->pixelAt(x, y); }
    void expectProbes(const std::vector<Probe>& probes, const std::string& what);
    // Number of pixels in the rectangle that differ from the background.
    int inkIn(int x0, int y0, int x1, int y1);
    std::string file(const std::string& name) const { return (dir / name).string(); }

    std::filesystem::path dir;
    std::unique_ptr<engine::Graphics> graphics;
    engine::GroupPtr stage;
    // Test pictures: halves (20x20, left red, right blue), white (8x8),
    // sheet (40x20: red frame, green frame), maskLeft (40x40, left half
    // white, right half black), maskFull (40x40 white).
    std::string halves, white, sheet, maskLeft, maskFull;
};

}  // namespace rendertest
