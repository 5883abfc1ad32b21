// The first list: elastic drags, velocity, inertia with friction, settles,
// the footer, and presses handed to rows.
#include <gtest/gtest.h>

#include <cmath>

#include "ListFixture.h"
#include "ZirvoUtils/ListView.h"

namespace {

// The x of the list's centre line, the y of its top edge and the height of one row, so row n
// starts at kTop + (n - 1) * kRowH while the list is unscrolled.
constexpr float kX = 480, kTop = 100, kRowH = 60;

class ListViewTest : public KitTest {
  protected:
    // Fills in a 300-unit window unless the caller chose one, then adds rows named from "row1"
    // that write to the shared log.
    std::shared_ptr<zirvo::ListView> list(int rows, zirvo::ListViewParams params = {}) {
        if (!params.viewableHeight) params.viewableHeight = 300;
        auto l = zirvo::ListView::create(params);
        scene().insert(l);
        l->x = kX;
        l->y = kTop;
        for (int i = 0; i < rows; ++i) {
            rowsMade.push_back(RowButton::create("row" + std::to_string(i + 1), 400, kRowH, &log));
            l->addItem(rowsMade.back());
        }
        return l;
    }
    // A drag from y0 in steps of dy per 16 ms frame.
    void drag(float y0, float dy, int frames) {
        h->press(kX, y0);
        float y = y0;
        for (int i = 0; i < frames; ++i) {
            y += dy;
            h->move(kX, y);
            h->step(16);
        }
        lastY = y;
    }
    // Lifts at the point of the last move, so the release adds no travel.
    void lift() { h->release(kX, lastY); }
    // Frames of 16 ms.
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            h->step(16);
    }
    std::vector<std::shared_ptr<RowButton>> rowsMade;
    std::vector<std::string> log;
    float lastY = 0;
};

}  // namespace

TEST_F(ListViewTest, RowsStackAndThePlaneGrowsWithThemTheFooterLast) {
    auto footer = face(200, 40);
    // The footer goes in before any row, so each added row has to be placed ahead of it.
    auto l = list(0, {.gap = 5, .ender = footer});
    EXPECT_EQ(l->itemGroup->children().back(), footer);
    l->addItem(RowButton::create("a", 300, 60));
    l->addItem(RowButton::create("b", 420, 50), 10);
    const auto& rows = l->itemGroup->children();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.back(), footer);
    EXPECT_FLOAT_EQ(zirvo::boundsInParent(*rows[0]).yMin, 0);
    EXPECT_FLOAT_EQ(zirvo::boundsInParent(*rows[1]).yMin, 75) << "60 + gap 5 + extra 10";
    // Row b starts at 75 and is 50 high, and the gap of 5 puts the footer at 130.
    EXPECT_FLOAT_EQ(zirvo::boundsInParent(*footer).yMin, 130);
    EXPECT_FLOAT_EQ(zirvo::boundsInParent(*rows[1]).xMin, -210) << "centred on x 0";
    // 1 + (60 + 5) + (50 + 5 + 10) + (40 + 5)
    EXPECT_FLOAT_EQ(l->planeSize().height, 176);
    EXPECT_FLOAT_EQ(l->planeSize().width, 420);

    l->removeItem(rows[0]);
    // Row b is the widest child at 420, so removing the 300-wide row leaves the width alone.
    EXPECT_FLOAT_EQ(l->planeSize().width, 420);
    EXPECT_FLOAT_EQ(l->planeSize().height, l->itemGroup->height());
    EXPECT_THROW(zirvo::ListView::create({}), zirvo::WidgetError);
}

// Travel beyond the range counts half. Dragging -401 against an end at -301 overshoots by 100,
// which becomes 50 and gives -351. With noDeltaScroll the scroll is clamped at the end instead.
// Three rows are 181 high and fit the window, so their range is just 0.
TEST_F(ListViewTest, DragsFollowTheFingerAndHalveOvershoots) {
    struct Case {
        const char* name;
        int rows;
        bool hard;
        float dy;  // finger travel, in 4 frames
        float scroll;
    };
    // Ten rows: 601 high in a 300 window, so the range is 0 to -301.
    const std::vector<Case> cases{
        {"up within the range", 10, false, -200, -200},
        {"down from the top", 10, false, 120, 60},
        {"up past the end", 10, false, -401, -351},
        {"hard ends, down", 10, true, 120, 0},
        {"hard ends, up past the end", 10, true, -401, -301},
        {"short content, up", 3, false, -100, -50},
        {"short content, hard", 3, true, -100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start({});
        auto l = list(c.rows, {.noDeltaScroll = c.hard});
        std::vector<float> scrolled;
        l->addEventListener(
            "onScroll", [&](const zirvo::WidgetEvent& e) { scrolled.push_back(e.scrollTarget); });
        // The longest drag takes the finger from 200 to -201, above the list, and the list still
        // follows it.
        drag(200, c.dy / 4, 4);
        EXPECT_FLOAT_EQ(l->getScroll(), c.scroll);
        ASSERT_FALSE(scrolled.empty());
        EXPECT_FLOAT_EQ(scrolled.back(), c.scroll);
        // The plane that takes the touches has to move together with the rows.
        EXPECT_FLOAT_EQ(l->inputPlane->y, l->itemGroup->y);
    }
}

TEST_F(ListViewTest, ReleasesPastAnEndSettleIn200Ms) {
    struct Case {
        const char* name;
        int rows;
        float dy;
        float settled;
    };
    const std::vector<Case> cases{{"past the top", 10, 120, 0},
                                  {"past the end", 10, -401, -301},
                                  {"short content", 3, -100, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start({});
        auto l = list(c.rows);
        drag(200, c.dy / 4, 4);
        // A frame without a move measures a speed of 0, so the release starts a settle and no
        // coasting.
        h->step(16);  // the finger rests: no speed left
        lift();
        int scrolls = 0;
        // Attached after the drag, so it counts only what the settle dispatches.
        l->addEventListener("onScroll", [&](const zirvo::WidgetEvent&) { ++scrolls; });
        h->step(100);
        EXPECT_NE(l->getScroll(), c.settled);
        h->step(100);
        EXPECT_FLOAT_EQ(l->getScroll(), c.settled);
        EXPECT_EQ(scrolls, 0) << "no onScroll during a settle";
        EXPECT_FALSE(l->scrollDirection.has_value());
    }
}

// Speed is in units per ms and negative when the content moves up. The range end is 300 - (1 + 50
// * 60) = -2701, far enough away that neither coast reaches it.
TEST_F(ListViewTest, AReleaseInTheRangeCoastsWithFriction) {
    auto l = list(50);  // the range reaches -2701
    drag(500, -16, 10);
    EXPECT_FLOAT_EQ(l->vy, -1) << "16 units per 16 ms";
    const float released = l->getScroll();
    lift();
    EXPECT_EQ(l->scrollDirection, -1);
    // 16 ms frames: 0.95 of the speed each, until it falls below 0.1.
    frames(45);
    EXPECT_NE(l->vy, 0);
    frames(1);
    EXPECT_FLOAT_EQ(l->vy, 0);
    const float coasted = released - l->getScroll();
    // The sum of 16 * 0.95^k for k from 1 to 45, about 273.8 units.
    const double expected = 16 * 0.95 * (1 - std::pow(0.95, 45)) / 0.05;
    EXPECT_NEAR(coasted, expected, 2.0);
    EXPECT_FLOAT_EQ(l->vy, 0);
    EXPECT_FALSE(l->scrollDirection.has_value());

    // A flick faster than 7 units per ms coasts as if it were 7.
    drag(500, -200, 2);
    EXPECT_FLOAT_EQ(l->vy, -7);
    lift();
    h->step(16);
    const float s = l->getScroll();
    // A press stops the list where it is.
    h->press(kX, 300);
    EXPECT_FLOAT_EQ(l->vy, 0);
    h->advance(500);
    EXPECT_FLOAT_EQ(l->getScroll(), s);
    h->release(kX, 300);
}

TEST_F(ListViewTest, InertiaStopsAtAnEndWithoutSpringingBack) {
    auto l = list(10);
    drag(300, -20, 10);  // to -200
    h->release(kX, lastY);
    h->advance(1);
    // At 40 / 16 = 2.5 units per ms the coast covers more than the distance left to the top, so it
    // has to be stopped there.
    drag(300, 40, 3);  // a flick back down
    lift();
    h->advance(3000);
    EXPECT_FLOAT_EQ(l->vy, 0);
    EXPECT_GE(l->getScroll(), 0);
    // The list may come to rest a little past the top, by at most 7 * 16 / 4 = 28 units, and it
    // stays there. Only a release past an end springs back.
    EXPECT_LE(l->getScroll(), 7 * 16 / 4.0f);
    const float rest = l->getScroll();
    h->advance(500);
    EXPECT_FLOAT_EQ(l->getScroll(), rest);

    // A release exactly at the top starts nothing.
    start({});
    auto m = list(10);
    // With no travel and no speed at scroll 0, neither a coast nor a settle has a reason to run.
    h->press(kX, 300);
    h->move(kX, 300);
    h->step(16);
    h->release(kX, 300);
    h->advance(500);
    EXPECT_FLOAT_EQ(m->getScroll(), 0);
}

TEST_F(ListViewTest, FramesWithoutTimeMeasureNoSpeed) {
    auto l = list(10);
    h->press(kX, 400);
    h->move(kX, 380);
    h->step(16);
    h->move(kX, 360);
    h->step(16);
    EXPECT_FLOAT_EQ(l->vy, -20.0f / 16);
    h->move(kX, 350);
    // A frame of 0 ms would divide the 10 units moved by zero. The list keeps the earlier -1.25
    // instead.
    h->step(0);
    EXPECT_TRUE(std::isfinite(l->vy));
    EXPECT_FLOAT_EQ(l->vy, -20.0f / 16) << "nothing measured in no time";
    h->release(kX, 350);
}

// A press goes to the row under it until the finger has travelled more than 10 units. Then the row
// gets a touch-out at (-1000, -1000), which RowButton logs as "far away", and the list keeps the
// gesture.
TEST_F(ListViewTest, PressesReachTheirRowUntilTheFingerTravels) {
    auto l = list(10);
    // row1 spans 100..160, row2 160..220 on screen.
    h->tap(kX, 130);
    EXPECT_EQ(log, (std::vector<std::string>{"row1 in", "row1 out", "row1 action"}));

    log.clear();
    h->press(kX, 190);
    h->move(kX, 200);  // exactly the tolerance
    h->release(kX, 200);
    EXPECT_EQ(log, (std::vector<std::string>{"row2 in", "row2 out", "row2 action"}));
    // The 10-unit pull past the top left the list off its end. It has to settle before the next
    // press, or the scroll below would start from there.
    h->step(200);  // settled back to the top

    log.clear();
    h->press(kX, 190);
    h->move(kX, 201);
    EXPECT_EQ(log, (std::vector<std::string>{"row2 in", "row2 out far away"}));
    h->move(kX, 150);
    h->release(kX, 150);
    EXPECT_EQ(log.size(), 2u) << "a cancelled press performs nothing";
    // The scroll follows the whole travel from 190 to 150, so the earlier pull down to 201 leaves
    // no trace.
    EXPECT_FLOAT_EQ(l->getScroll(), -40);

    // A press beside the rows forgets the row of the press before.
    log.clear();
    h->press(kX, 130);
    h->release(kX, 130);
    log.clear();
    // Rows are 400 wide and end at x 680, so 730 is beside them.
    h->press(kX + 250, 130);
    h->release(kX + 250, 130);
    EXPECT_TRUE(log.empty());
}

// With noItemHandler the rows hear nothing of a tap, yet a drag that starts on one still scrolls
// the list.
TEST_F(ListViewTest, RowsPressedWithoutHandlingKeepTheListMoving) {
    auto l = list(10, {.noItemHandler = true});
    h->tap(kX, 130);
    EXPECT_TRUE(log.empty());
    drag(400, -10, 5);
    lift();
    EXPECT_LT(l->getScroll(), 0);
}

TEST_F(ListViewTest, AListOffTheDisplayStopsItsFrameWork) {
    auto l = list(50);
    drag(500, -16, 10);
    lift();
    h->step(16);
    l->removeSelf();
    // The list is removed in mid-coast, and one frame passes before its speed is read as 0. After
    // that the scroll must not change.
    h->step(16);
    EXPECT_FLOAT_EQ(l->vy, 0);
    const float s = l->getScroll();
    h->advance(200);
    EXPECT_FLOAT_EQ(l->getScroll(), s);
}
