// Toasts one after another, and bitmap texts from a glyph sheet the test
// draws.
#include <gtest/gtest.h>

#include "ZirvoUtils/look/LookFixture.h"
#include "ZirvoUtils/widgets/KitFixture.h"
#include "auxiliary/ZirvoUtils/BitmapFont.h"
#include "auxiliary/ZirvoUtils/Toast.h"

namespace {

class ToastTest : public KitTest {
  protected:
    void TearDown() override {
        zirvo::Toast::reset();
        KitTest::TearDown();
    }
    // Picks the toasts out of the overlay by type, so other objects there do not disturb the
    // counts. The shared pointers keep a toast alive after the stage drops it, which lets a test
    // ask an old one whether it was destroyed.
    std::vector<std::shared_ptr<zirvo::ToastView>> shown() {
        std::vector<std::shared_ptr<zirvo::ToastView>> out;
        for (const auto& c : h->stage().overlay()->children())
            if (auto t = std::dynamic_pointer_cast<zirvo::ToastView>(c)) out.push_back(t);
        return out;
    }
};

class BitmapTextTest : public LookTest {
  protected:
    void SetUp() override {
        LookTest::SetUp();
        useFixtureResources();
        // A 16 x 20, B 10 x 20, C 12 x 10.
        writeAtlas(
            "glyphs", "gfx/glyphs.png", 64, 32,
            {{"g_A.png", 0, 0, 16, 20}, {"g_B.png", 20, 0, 10, 20}, {"g_C.png", 34, 0, 12, 10}});
        startApp(960, 640);
        ASSERT_TRUE(zirvo::TextureManager::loadAtlas("glyphs"));
    }
    static std::vector<float> xs(const zirvo::BitmapText& t) {
        std::vector<float> out;
        for (const auto& g : t.content->children())
            out.push_back(g->x);
        return out;
    }
};

}  // namespace

TEST_F(ToastTest, ToastsShowOneAfterAnother) {
    zirvo::Toast::show("Saved");
    zirvo::Toast::show("Shared with your friends");
    auto first = shown();
    // Both messages were given to show, yet one toast is on screen: the second waits until the
    // first is gone.
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->text->text(), "Saved");
    EXPECT_FLOAT_EQ(first[0]->alpha, 0.01f);
    EXPECT_FLOAT_EQ(first[0]->x, 480);
    EXPECT_FLOAT_EQ(first[0]->y, 640 - 2 * first[0]->bg->contentBounds().height());

    struct Moment {
        double at;
        std::string text;  // the toast on screen, empty: none of the first
        float alpha;
    };
    // Times count from the first show, and the loop advances by the difference to the last one.
    // The fade-out runs in a straight line over the second that ends at 3500 ms: at 3000 half is
    // left, at 3450 only 50 / 1000 = 0.05.
    const std::vector<Moment> moments{
        {500, "Saved", 1}, {2500, "Saved", 1}, {3000, "Saved", 0.5f}, {3450, "Saved", 0.05f}};
    double now = 0;
    for (const auto& m : moments) {
        h->advance(m.at - now);
        now = m.at;
        SCOPED_TRACE(m.at);
        auto list = shown();
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0]->text->text(), m.text);
        EXPECT_NEAR(list[0]->alpha, m.alpha, 0.02f);
    }
    EXPECT_LT(first[0]->bg->alphaInTree(), first[0]->text->alphaInTree())
        << "the plate fades twice";
    // This brings the clock to 3550 ms, just past the first toast's end, where the second must
    // already have taken its place. The 3600 ms further on outlast the second one's whole run.
    h->advance(100);
    auto second = shown();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_TRUE(first[0]->isDestroyed());
    EXPECT_EQ(second[0]->text->text(), "Shared with your friends");
    h->advance(3600);
    EXPECT_TRUE(shown().empty());
}

TEST_F(ToastTest, AWideMessageWrapsAndItsPlateGrows) {
    auto line = zirvo::ToastView::create({.message = "Saved"});
    auto wide = zirvo::ToastView::create(
        {.message = "Your song and your three stars are saved; your friends can see them on "
                    "the leaderboard from now on",
         .time = 1000,
         .textColor = engine::Color{1, 0.9f, 0.6f, 1},
         .position = 200});
    // A wrap width of 0 means that the short line is not wrapped. The long one wraps at 0.8 x 960
    // = 768, and being over 1.8 times as high proves at least two lines.
    EXPECT_FLOAT_EQ(line->text->wrapWidth(), 0);
    EXPECT_FLOAT_EQ(wide->text->wrapWidth(), 0.8f * 960);
    EXPECT_LE(wide->text->width(), 0.8f * 960);
    EXPECT_GT(wide->text->height(), 1.8f * line->text->height());
    // The plate is sized from the text after wrapping, with 80 added to each dimension.
    EXPECT_NEAR(wide->bg->contentBounds().height(), wide->text->height() + 80, 1);
    EXPECT_NEAR(wide->bg->contentBounds().width(), wide->text->width() + 80, 1);
    EXPECT_FLOAT_EQ(wide->y, 200);
    EXPECT_EQ(wide->text->fill, (engine::Color{1, 0.9f, 0.6f, 1}));
    // Creating a view does not show it.
    EXPECT_FALSE(wide->isVisible);
}

TEST_F(BitmapTextTest, GlyphsStandSideBySideOnTheFirstGlyphsBaseline) {
    auto font = zirvo::BitmapFont::create({.characters = "ABC",
                                           .prefix = "g_",
                                           .suffix = ".png",
                                           .fontHeight = 40,
                                           .characterSpacing = 2});
    auto text = zirvo::BitmapText::create(font);
    text->setText("ABC");
    EXPECT_FLOAT_EQ(font->scaleAll, 2) << "40 high over a glyph 20 high";
    ASSERT_EQ(text->content->numChildren(), 3u);
    for (const auto& g : text->content->children())
        EXPECT_FLOAT_EQ(g->xScale, 2);
    // Widths 32, 20 and 24 with 2 between: 80 in all, centred.
    EXPECT_EQ(xs(*text), (std::vector<float>{-24, 4, 28}));
    // Glyphs are placed by their centres. A scaled A is 40 high, so its lower edge is at 20; C is
    // only 20 high and needs its centre at 10 to reach the same line.
    EXPECT_FLOAT_EQ(text->content->child(2)->y, 10) << "the short glyph stands on the line";
    EXPECT_FLOAT_EQ(text->content->width(), 80);

    // The factor stays fixed once taken.
    text->setText("CA");
    // C now comes first and is 10 high, so a factor taken anew would be 40 / 10 = 4. With 2 kept,
    // the widths 24 and 32 and the gap of 2 make 58: from -29, C is centred at -17 and A at 13.
    EXPECT_FLOAT_EQ(font->scaleAll, 2);
    EXPECT_EQ(xs(*text), (std::vector<float>{-17, 13}));

    text->setText(std::nullopt);
    EXPECT_EQ(text->content->numChildren(), 0u);
    EXPECT_EQ(text->getText(), "");
}

TEST_F(BitmapTextTest, AlignmentHoldsAcrossTextsAndMissingGlyphsAreSkipped) {
    auto font = zirvo::BitmapFont::create({.characters = "ABC", .prefix = "g_", .suffix = ".png"});
    auto text = zirvo::BitmapText::create(font);
    text->setText("AB");
    text->setAlignment(zirvo::TextAlignment::Left);
    // The glyphs are centred within content, so left alignment moves content right by half its
    // width: (16 + 10) / 2 = 13. Right alignment moves it the other way, to -6 for the 12 wide C.
    EXPECT_FLOAT_EQ(text->content->x, 13);
    text->setText("ABCA");
    EXPECT_FLOAT_EQ(text->content->x, text->content->width() / 2) << "still left-aligned";
    text->setAlignment(zirvo::TextAlignment::Right);
    text->setText("C");
    EXPECT_FLOAT_EQ(text->content->x, -6);

    logs.clear();
    text->setText("AZBZ");
    EXPECT_EQ(text->content->numChildren(), 2u);
    // Z occurs twice in the text but is reported once, and getText still returns the string as
    // given.
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "BitmapFont: no glyph for 'Z', left out"), 1);
    EXPECT_EQ(text->getText(), "AZBZ");

    text->setFillColor({1, 0, 0, 1});
    // The colour was set while other glyphs stood there; it has to carry over to the ones built
    // here.
    text->setText("BC");
    for (const auto& g : text->content->children())
        EXPECT_EQ(static_cast<engine::FilledObject&>(*g).fill, (engine::Color{1, 0, 0, 1}));

    auto bigger = zirvo::BitmapFont::create(
        {.characters = "ABC", .prefix = "g_", .suffix = ".png", .fontHeight = 10});
    // setFont rebuilds the glyphs of the present text without another setText. The factor becomes
    // 10 / 20 = 0.5, and the right alignment set earlier still holds.
    text->setFont(bigger);
    EXPECT_FLOAT_EQ(text->content->child(0)->xScale, 0.5f);
    EXPECT_FLOAT_EQ(text->content->x, -text->content->width() / 2);
}
