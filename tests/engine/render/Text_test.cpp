// Fonts: registry, fallback, measuring, and text drawn as pictures.
#include "RenderFixture.h"
#include "engine/core/Log.h"

namespace rendertest {
namespace {

using namespace engine;

constexpr const char* kLato = "/usr/share/fonts/truetype/lato/Lato-Regular.ttf";

// Leftmost and rightmost inked columns in rows y0..y1, or {-1,-1}.
std::pair<int, int> inkColumns(RenderTest& t, int y0, int y1) {
    // A pixel counts as ink when it is not within 40 of black, so this needs a black background,
    // and faint smoothed edges drop out. The inner break leaves only the row loop: the first inked
    // column fixes lo, and each later one moves hi.
    int lo = -1, hi = -1;
    for (int x = 0; x < 200; ++x)
        for (int y = y0; y < y1; ++y)
            if (!near(t.at(x, y), kBlack, 40)) {
                if (lo < 0) lo = x;
                hi = x;
                break;
            }
    return {lo, hi};
}

using TextTest = RenderTest;

TEST_F(TextTest, MeasuresGrowWithTheTextAndWrapInsideTheWidth) {
    Fonts& f = graphics->fonts();
    // The name is just a registry key, so the test can bind it to whichever file it wants to
    // measure with.
    f.registerFont("Azo Sans", kLato);
    float previous = 0;
    for (const char* s : {"i", "Keys", "Keylark stars", "Keylark stars fall onto the water"}) {
        Point p = f.measure(s, "Azo Sans", 20, 0);
        EXPECT_GT(p.x, previous) << s;
        EXPECT_GT(p.y, 15) << s;
        previous = p.x;
    }
    const std::string longText = "Keylark stars fall onto the water line one by one";
    // A wrap width of 0 sets no limit, so line.y is the height of one line and serves as the unit
    // for the checks below.
    Point line = f.measure(longText, "Azo Sans", 20, 0);
    Point wrapped = f.measure(longText, "Azo Sans", 20, 120);
    EXPECT_LE(wrapped.x, 120);
    EXPECT_GT(wrapped.y, 2 * line.y);
    // A newline breaks the line even when no wrap width is given.
    EXPECT_GT(f.measure("two\nlines", "Azo Sans", 20, 0).y, 1.5f * line.y);
    // The registry is what decides the face: Lato and the default differ.
    EXPECT_NE(f.measure(longText, "Azo Sans", 20, 0).x, f.measure(longText, "Other", 20, 0).x);

    // The display tree measures through the installed fonts.
    auto t = Text::create("Keylark", "Azo Sans", 20);
    EXPECT_EQ(t->width(), f.measure("Keylark", "Azo Sans", 20, 0).x);
}

TEST_F(TextTest, UnknownFontFallsBackToTheDefaultWithOneLogLine) {
    std::vector<std::string> said;
    auto old = setLogSink([&](LogLevel, std::string_view m) { said.emplace_back(m); });
    Fonts& f = graphics->fonts();
    Point a = f.measure("Hello", "No Such Font", 18, 0);
    Point b = f.measure("Hello again", "No Such Font", 18, 0);
    // The old sink goes back before any assertion, because a failing ASSERT leaves the test early
    // and the lambda would then refer to a said that no longer exists.
    setLogSink(old);
    EXPECT_GT(a.x, 0);
    EXPECT_GT(b.x, a.x);
    // Two measurements with the same unknown name give one message, so the fallback is reported
    // once per name and not once per call.
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("No Such Font"), std::string::npos);
    f.registerFont("Default", Fonts::kDefaultFontFile);
    // Equal widths from the default file under a known name show which face the fallback used.
    EXPECT_EQ(f.measure("Hello", "Default", 18, 0).x, a.x);
}

TEST_F(TextTest, TextDrawsInItsBoxInItsColour) {
    auto t = Text::create("Keylark", "Sans", 28);
    t->x = t->y = 100;
    t->fill = {1, 0, 0, 1};
    stage->insert(t);
    render();
    int x0 = int(100 - t->width() / 2), x1 = int(100 + t->width() / 2);
    int y0 = int(100 - t->height() / 2), y1 = int(100 + t->height() / 2);
    // The box edges are cut to whole pixels, so the far edges get one more pixel here, while the
    // two empty bands below keep two pixels away from the box.
    EXPECT_GT(inkIn(x0, y0, x1 + 1, y1 + 1), 100);
    EXPECT_EQ(inkIn(0, 0, 200, y0 - 2), 0);
    EXPECT_EQ(inkIn(0, y1 + 2, 200, 200), 0);
    // Red ink only.
    bool redOnly = true;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Pixel p = at(x, y);
            // The black background passes this as well, and the limit of 8 leaves room for
            // rounding in the blend.
            if (p.g > 8 || p.b > 8) redOnly = false;
        }
    EXPECT_TRUE(redOnly);
}

TEST_F(TextTest, WrappedTextFollowsItsAlignment) {
    // Where the short first line's ink sits in the 10..190 wrap box: its left
    // edge, its middle or its right edge.
    enum Edge { LeftEdge, Middle, RightEdge };
    struct Row {
        TextAlign align;
        std::string name;
        Edge edge;
        float expected;
    } rows[] = {{TextAlign::Left, "left", LeftEdge, 11},
                {TextAlign::Center, "center", Middle, 100},
                {TextAlign::Right, "right", RightEdge, 189}};
    for (const Row& row : rows) {
        // Without this the previous row's text would stay on the stage and its ink would be
        // counted too.
        stage->removeAllChildren();
        // The first line is short; the second fills the wrap width.
        auto t = Text::create("Hi\nKeylark stars fall", "Sans", 18, 180);
        t->align = row.align;
        // A zero anchor puts the top left corner at x, y, so the 180 wide wrap box covers columns
        // 10 to 190.
        t->anchorX = t->anchorY = 0;
        t->x = 10;
        t->y = 10;
        stage->insert(t);
        render();
        // Half the height is the first of the two lines; two rows less keep the top of the second
        // line out of the scan.
        auto [lo, hi] = inkColumns(*this, 10, 10 + int(t->height() / 2) - 2);
        // With no ink both columns are -1, which must stop the test before an edge is worked out
        // from them.
        ASSERT_GE(lo, 0) << row.name;
        float found = row.edge == LeftEdge ? float(lo)
                      : row.edge == Middle ? (lo + hi) / 2.0f
                                           : float(hi);
        EXPECT_NEAR(found, row.expected, 5) << row.name;
    }
}

TEST_F(TextTest, TextFieldShowsItsTextOrPlaceholderInsideItsBox) {
    auto field = TextField::create(80, 30, "Sans", 16);
    field->x = field->y = 100;  // box 60..140 x 85..115
    field->placeholder = "Name";
    stage->insert(field);
    render();
    EXPECT_GT(inkIn(60, 85, 140, 115), 20);

    // On a text field this insert adds characters, not a child object.
    field->insert("A very long name that runs past the box");
    render();
    EXPECT_GT(inkIn(60, 85, 140, 115), 20);
    EXPECT_EQ(inkIn(142, 80, 200, 120), 0);  // clipped to the box
}

}  // namespace
}  // namespace rendertest
