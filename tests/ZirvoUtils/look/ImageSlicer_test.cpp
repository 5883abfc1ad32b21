/*
 * Checks how a picture is cut into nine pieces and stretched to a requested size while its corners
 * keep their proportions. Each test writes its pictures into a temporary folder, loads the library
 * for a chosen screen, registers the cuts for a path and then makes images from that path. The
 * order matters: the screen sets the resource scale, and making an image needs an earlier
 * registration. Registrations are shared by path for the whole library, so the fixture clears them
 * between tests.
 */
#include <cmath>

#include "LookFixture.h"

using zirvo::newSlicedImage;
using zirvo::registerSlicedImage;
using zirvo::SlicedImageError;
using zirvo::unloadSlicedImage;

namespace {

// Distances of the four cut lines from their own edges, as fractions of the picture when relative
// is set and as pixels otherwise: 0.2 of a width of 100 is the same cut as 20 pixels.
struct Cuts {
    float left, right, top, bottom;
    bool relative;
};

}  // namespace

TEST_F(LookTest, SlicedImageGeometry) {
    useFixtureResources();
    struct Case {
        const char* what;
        int W, H;
        Cuts cuts;
        double contentHeight;  // sets the resource scale
        std::optional<float> baseScale;
        float w, h;
        // Expected: frame x and width of the left, middle and right columns;
        // y and height of the top, middle and bottom rows; drawn minimum
        // size; drawn size.
        float colX[3], colW[3], rowY[3], rowH[3];
        float minW, minH, drawnW, drawnH;
    };
    // clang-format off
    const Case cases[] = {
        {"relative cuts", 100, 60, {0.2f, 0.2f, 0.4f, 0.4f, true}, 640, {}, 300, 100,
         {0, 20, 80}, {20, 60, 20}, {0, 24, 36}, {24, 12, 24}, 40, 48, 300, 100},
        {"unequal cuts", 100, 40, {10, 30, 5, 15, false}, 640, {}, 150, 50,
         {0, 10, 70}, {10, 60, 30}, {0, 5, 25}, {5, 20, 15}, 40, 20, 150, 50},
        {"below the minimum", 100, 60, {0.2f, 0.2f, 0.4f, 0.4f, true}, 640, {}, 10, 10,
         {0, 20, 80}, {20, 60, 20}, {0, 24, 36}, {24, 12, 24}, 40, 48, 40, 48},
        {"base scale", 100, 60, {0.2f, 0.2f, 0.4f, 0.4f, true}, 640, 0.5f, 200, 100,
         {0, 20, 80}, {20, 60, 20}, {0, 24, 36}, {24, 12, 24}, 20, 24, 200, 100},
        {"resource scale", 100, 60, {0.2f, 0.2f, 0.4f, 0.4f, true}, 1080, {}, 300, 200,
         {0, 20, 80}, {20, 60, 20}, {0, 24, 36}, {24, 12, 24}, 67.5f, 81, 300, 200},
        {"no middle", 100, 60, {0.5f, 0.5f, 0.5f, 0.5f, true}, 640, {}, 300, 200,
         {0, 50, 50}, {50, 0, 50}, {0, 30, 30}, {30, 0, 30}, 100, 60, 100, 60},
        {"overlapping cuts", 100, 60, {80, 80, 50, 50, false}, 640, {}, 300, 200,
         {0, 80, 80}, {80, 0, 20}, {0, 50, 50}, {50, 0, 10}, 100, 60, 100, 60},
    };
    // clang-format on
    int n = 0;
    // The minimum size is the two outer columns or rows times the scale: (20 + 20) x 1080 / 640 =
    // 67.5 wide in the resource scale case, and 40 x 0.5 = 20 with a base scale. Where the cuts
    // overlap, the left and top ones win: 80 + 80 in a width of 100 leaves 80, 0 and 20. With no
    // middle there is nothing to stretch, so the drawn size stays at the minimum.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadLibrary(c.contentHeight * 1.5, c.contentHeight);
        // A fresh name for each case, because registering a known path again would keep the cuts
        // of the case before.
        const std::string path = "pic" + std::to_string(++n) + ".png";
        writePng(path, c.W, c.H);
        ASSERT_TRUE(registerSlicedImage(path, c.cuts.left, c.cuts.right, c.cuts.top, c.cuts.bottom,
                                        c.cuts.relative));
        auto image = newSlicedImage(path, {.baseScale = c.baseScale, .w = c.w, .h = c.h});
        ASSERT_EQ(image->numChildren(), 9u);
        EXPECT_EQ(image->originalWidth, c.W);
        EXPECT_EQ(image->originalHeight, c.H);
        // Pieces are numbered from 1, row by row from the top left, so piece 6 is column 2, row 1:
        // the right end of the middle row.
        for (int k = 1; k <= 9; ++k) {
            const engine::RectF& f = image->piece(k).sheet->frame(image->piece(k).frame);
            const int col = (k - 1) % 3, row = (k - 1) / 3;
            EXPECT_EQ(f.x, c.colX[col]) << "piece " << k;
            EXPECT_EQ(f.w, c.colW[col]) << "piece " << k;
            EXPECT_EQ(f.y, c.rowY[row]) << "piece " << k;
            EXPECT_EQ(f.h, c.rowH[row]) << "piece " << k;
            // A middle piece of zero width or height must not turn its scale into a division by
            // zero.
            EXPECT_TRUE(std::isfinite(image->piece(k).xScale) &&
                        std::isfinite(image->piece(k).yScale))
                << "piece " << k;
        }
        EXPECT_FLOAT_EQ(image->getMinWidth(), c.minW);
        EXPECT_FLOAT_EQ(image->getMinHeight(), c.minH);
        // The drawn picture: the requested size (never below the minimum),
        // its middle centred on the group's origin.
        const engine::Bounds b = image->contentBounds();
        EXPECT_NEAR(b.width(), c.drawnW, 1e-3);
        EXPECT_NEAR(b.height(), c.drawnH, 1e-3);
        auto drawnW = [&](int k) { return image->piece(k).width() * image->piece(k).xScale; };
        auto drawnH = [&](int k) { return image->piece(k).height() * image->piece(k).yScale; };
        // With the middle centred on the origin, the edges lie at -(middle / 2 + left) and middle
        // / 2 + right, so their sum is right - left. For the unequal cuts at width 150 that is -65
        // + 85 = 20 = 30 - 10.
        EXPECT_NEAR(b.xMin + b.xMax, drawnW(3) - drawnW(1), 1e-3);
        EXPECT_NEAR(b.yMin + b.yMax, drawnH(7) - drawnH(1), 1e-3);
    }
}

TEST_F(LookTest, SlicedImageSizesAfterMaking) {
    useFixtureResources();
    loadLibrary(960, 640);
    writePng("plate.png", 100, 60);
    ASSERT_TRUE(registerSlicedImage("plate.png", 0.2f, 0.2f, 0.4f, 0.4f, true));

    // Without options: 200 x 200 at the origin.
    auto image = newSlicedImage("plate.png");
    engine::Bounds b = image->contentBounds();
    EXPECT_FLOAT_EQ(b.width(), 200);
    EXPECT_FLOAT_EQ(b.height(), 200);
    EXPECT_EQ(image->x, 0);
    EXPECT_FLOAT_EQ(image->getWidth(), 100);  // minimum 40 plus the 60-pixel middle
    EXPECT_FLOAT_EQ(image->getHeight(), 60);

    image->setSize(120, 400);
    b = image->contentBounds();
    EXPECT_FLOAT_EQ(b.width(), 120);
    EXPECT_FLOAT_EQ(b.height(), 400);

    // A further scale shrinks the corners, and with them the minimum.
    image->setScale(0.5f);
    EXPECT_FLOAT_EQ(image->getMinWidth(), 20);
    // The requested width is the final drawn width, so the earlier scale of 0.5 must not halve it
    // to 50.
    image->setWidth(100);
    EXPECT_FLOAT_EQ(image->contentBounds().width(), 100);

    auto placed = newSlicedImage("plate.png", {.x = 30, .y = -5});
    EXPECT_EQ(placed->x, 30);
    EXPECT_EQ(placed->y, -5);
}

TEST_F(LookTest, SlicedImageRegistrations) {
    useFixtureResources();
    loadLibrary(960, 640);
    writePng("plate.png", 100, 60);

    try {
        newSlicedImage("plate.png");
        // Ends the test at once if nothing was thrown, since the later steps assume an empty
        // registry.
        FAIL() << "no error";
    } catch (const SlicedImageError& e) {
        EXPECT_STREQ(e.what(),
                     "You must call the function 'display.registerSlicedImage' to register the "
                     "image 'plate.png' before use it as an sliced image!");
    }

    // Without the last argument the cuts are pixels: at resource scale 1 the minimum width is 10 +
    // 10 = 20, and it would be 60 had the second registration replaced the first.
    ASSERT_TRUE(registerSlicedImage("plate.png", 10, 10, 10, 10));
    // A second registration keeps the first cuts.
    ASSERT_TRUE(registerSlicedImage("plate.png", 30, 30, 20, 20));
    EXPECT_FLOAT_EQ(newSlicedImage("plate.png")->getMinWidth(), 20);

    auto kept = newSlicedImage("plate.png");
    unloadSlicedImage("plate.png");
    EXPECT_THROW(newSlicedImage("plate.png"), SlicedImageError);
    EXPECT_EQ(kept->numChildren(), 9u);  // images made before stay whole
    unloadSlicedImage("plate.png");      // nothing registered: nothing happens

    // After unloading, the path takes new cuts again: 30 + 30 = 60.
    ASSERT_TRUE(registerSlicedImage("plate.png", 30, 30, 20, 20));
    EXPECT_FLOAT_EQ(newSlicedImage("plate.png")->getMinWidth(), 60);

    // A failed registration reports false and leaves no entry behind, so making the image fails
    // just as for a path that was never registered.
    EXPECT_FALSE(registerSlicedImage("missing.png", 10, 10, 10, 10));
    EXPECT_TRUE(logged("ImageSlicer: cannot read missing.png"));
    EXPECT_THROW(newSlicedImage("missing.png"), SlicedImageError);
}
