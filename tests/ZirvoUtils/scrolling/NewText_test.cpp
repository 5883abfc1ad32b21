// The marquee and the line scroller on the manual clock.
#include <gtest/gtest.h>

#include <vector>

#include "ScrollFixture.h"
#include "ZirvoUtils/ManagedTimers.h"
#include "ZirvoUtils/NewText.h"

using zirvo::NewText;

namespace {

// A text that measures a fixed width, whatever it says.
class WideText : public engine::Text {
  public:
    explicit WideText(float w) : w_(w) {}
    // The marquee compares this width with its window, so a fixed value makes the ends of the
    // swing exact without depending on a font.
    float width() const override { return w_; }
    float w_;
};

// Stands in for the usual text maker. The width is copied into the lambda because setText may call
// it again later; the two floats it is handed are ignored.
zirvo::TextMaker fixedWidth(float w) {
    return [w](const std::string& text, float, float, const std::string& font, float size) {
        auto t = std::make_shared<WideText>(w);
        t->setFont(font);
        t->setFontSize(size);
        t->setText(text);
        return t;
    };
}

}  // namespace

// Puts a 500-point marquee on the scene and notes the clock at the end of each leg, so a test can
// check the rhythm as a list of times and the position at chosen moments.
class MarqueeTest : public ScrollTest {
  protected:
    std::shared_ptr<NewText> marquee(float textWidth) {
        auto n = NewText::create({.width = 500,
                                  .text = "A long song title",
                                  .size = 24,
                                  .creator = fixedWidth(textWidth)});
        scene().insert(n);
        n->addEventListener("onTransitionComplete", [this](const zirvo::WidgetEvent&) {
            legs.push_back(static_cast<int>(h->clock().now()));
        });
        return n;
    }
    // Frames of 10 ms until the clock reads t.
    void until(double t) {
        // The small margin keeps rounding in the summed frame times from adding one frame too
        // many.
        while (h->clock().now() < t - 1e-6)
            h->step(10);
    }
    // The text's x at each of these times (rising).
    std::vector<float> xAt(NewText& n, const std::vector<double>& times) {
        // Times must rise, since the clock cannot go back; an earlier time would just read the
        // current x.
        std::vector<float> xs;
        for (double t : times) {
            until(t);
            xs.push_back(n.content->x);
        }
        return xs;
    }
    std::vector<int> legs;
};

TEST_F(MarqueeTest, WideTextSwingsBetweenItsEndsInThreeSecondLegs) {
    auto n = marquee(800);
    // Half of the overflow: (800 - 500) / 2 = 150. The text swings between 150, where its left end
    // shows, and -150.
    EXPECT_FLOAT_EQ(n->leftTarget, 150);
    // Holds still for 1 + 3 + 1 s, then 3 s to the far end, a pause, back.
    const auto xs = xAt(*n, {4500, 5000, 6500, 8000, 8900, 10500, 12000});
    EXPECT_FLOAT_EQ(xs[0], 150);
    EXPECT_FLOAT_EQ(xs[1], 150);
    EXPECT_NEAR(xs[2], 0, 0.5f);  // halfway on inOutQuad
    EXPECT_FLOAT_EQ(xs[3], -150);
    EXPECT_FLOAT_EQ(xs[4], -150);  // the pause
    EXPECT_NEAR(xs[5], 0, 0.5f);
    EXPECT_FLOAT_EQ(xs[6], 150);
    // A leg of 3 s and a pause of 1 s make 4 s. The first leg counts too, although the text stands
    // still in it.
    EXPECT_EQ(legs, (std::vector<int>{4000, 8000, 12000}));
}

TEST_F(MarqueeTest, OneChainOnlyAndItEndsWithTheText) {
    auto n = marquee(800);
    n->setText("Another long title");  // restarts the chain
    n->startTransition();              // and again: still one chain
    n->startTransition();
    until(12000);
    // A second chain running alongside would enter its own times in this list.
    EXPECT_EQ(legs, (std::vector<int>{4000, 8000, 12000}));

    // At 12000 a leg has just ended, so the chain is waiting on its pause timer and nothing else
    // of it is pending.
    const auto timers = zirvo::ManagedTimers::get().managedCount();
    n->removeSelf();
    EXPECT_EQ(zirvo::ManagedTimers::get().managedCount(), timers - 1);  // its pause
    legs.clear();
    const float x = n->content->x;
    h->advance(10000);
    EXPECT_TRUE(legs.empty());
    EXPECT_EQ(n->content->x, x);
}

TEST_F(MarqueeTest, FittingTextIsAligned) {
    struct Case {
        const char* align;
        float x;
    };
    // (300 - 500 + 5) / 2 = -97.5: the left edge 2.5 inside the clip.
    for (const Case& c : {Case{"left", -97.5f}, Case{"right", 97.5f}, Case{"", 0}}) {
        SCOPED_TRACE(c.align);
        auto n = marquee(300);
        n->setText("Short", c.align);
        EXPECT_FLOAT_EQ(n->content->x, c.x);
        // A marquee's first leg would have ended at 4000, so 6 s is enough to expose one.
        h->advance(6000);
        EXPECT_FLOAT_EQ(n->content->x, c.x);  // no marquee
        EXPECT_TRUE(legs.empty());
        n->removeSelf();
    }
}

TEST_F(MarqueeTest, ScollTextShowsItsLinesOneByOne) {
    auto s = zirvo::ScollText::create(
        {.text = "First line of the story\nSecond line\nThird line", .size = 24, .width = 400});
    scene().insert(s);
    int done = 0;
    s->addEventListener("onTransitionComplete", [&](const zirvo::WidgetEvent&) { ++done; });
    EXPECT_EQ(s->totalLine, 3);
    ASSERT_NE(s->mask, nullptr);
    const float line = s->defaultHeight, y0 = s->content->y;
    // The wait and the scroll are stepped separately: 2000 ms until the scroll starts, then 500 ms
    // for it to run.
    h->step(2000);
    h->step(500);
    EXPECT_EQ(s->currentLine, 2);
    EXPECT_FLOAT_EQ(s->content->y, y0 - line);
    h->step(1999);
    EXPECT_EQ(s->content->y, y0 - line);  // 2.5 s apart
    h->step(1);
    h->step(500);
    EXPECT_EQ(s->currentLine, 3);
    EXPECT_FLOAT_EQ(s->content->y, y0 - 2 * line);
    // Two scrolls but one event, so it marks the end of the text and not each line.
    EXPECT_EQ(done, 1);
    h->advance(6000);
    EXPECT_FLOAT_EQ(s->content->y, y0 - 2 * line);  // the last line stays

    auto one = zirvo::ScollText::create({.text = "One line", .size = 24, .width = 400});
    scene().insert(one);
    EXPECT_EQ(one->totalLine, 1);
    // A single line has nothing to scroll, so no mask is made.
    EXPECT_EQ(one->mask, nullptr);
    const float y = one->content->y;
    h->advance(6000);
    EXPECT_EQ(one->content->y, y);
}
