// The circle menu: where items stand, which way and how long a turn takes,
// and what a tap on the top item does.
#include <gtest/gtest.h>

#include <cmath>

#include "ZirvoUtils/ActionZoomButton.h"
#include "ZirvoUtils/widgets/KitFixture.h"
#include "auxiliary/ZirvoUtils/CircleMenu.h"

namespace {

constexpr float kX = 480, kY = 320, kRadius = 150;

// Fixture for the menu tests. The menu's centre is put at (kX, kY), so a helper can turn an item's
// place into a screen point by adding those two numbers.
class CircleMenuTest : public KitTest {
  protected:
    std::shared_ptr<zirvo::CircleMenu> menu(int items) {
        auto m = zirvo::CircleMenu::create({.radius = kRadius, .itemWidth = 60});
        scene().insert(m);
        m->x = kX;
        m->y = kY;
        for (int i = 0; i < items; ++i)
            m->addItem(face(60, 60));
        // Recording begins once the items are in, so the log holds just what the test itself
        // causes.
        record(*m, {"startRotate", "stopRotate"});
        return m;
    }
    // Where item k (from 1) stands on screen.
    engine::Point at(const zirvo::CircleMenu& m, std::size_t k) {
        // Items are numbered from 1 here while tableItem counts from 0, so k must be at least 1.
        // An item's x and y are read after setRotation too, so a tap lands on it only because they
        // already include the menu's angle.
        const auto& item = m.tableItem[k - 1];
        return {kX + item->x, kY + item->y};
    }
    void tapItem(const zirvo::CircleMenu& m, std::size_t k) {
        const engine::Point p = at(m, k);
        h->tap(p.x, p.y);
    }
};

}  // namespace

TEST_F(CircleMenuTest, ItemsStandAtEqualStepsFromTheTop) {
    auto m = zirvo::CircleMenu::create({.radius = kRadius, .itemWidth = 60});
    auto first = face(60, 60);
    first->x = 7;
    m->addItem(first);
    EXPECT_FLOAT_EQ(first->x, 7) << "a single item stays where it was put";
    m->addItem(face(60, 60));
    EXPECT_NEAR(m->tableItem[0]->y, -kRadius, 1e-3);
    EXPECT_NEAR(m->tableItem[1]->y, kRadius, 1e-3);
    EXPECT_NEAR(m->tableItem[0]->x, 0, 1e-3);

    for (int i = 0; i < 2; ++i)
        m->addItem(face(60, 60));
    // Four items stand 90 degrees apart, clockwise from the top. y grows downwards, so the top is
    // -kRadius.
    const std::vector<engine::Point> places{
        {0, -kRadius}, {kRadius, 0}, {0, kRadius}, {-kRadius, 0}};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(m->tableItem[k]->x, places[k].x, 1e-3) << k + 1;
        EXPECT_NEAR(m->tableItem[k]->y, places[k].y, 1e-3) << k + 1;
    }
    EXPECT_EQ(m->itemGroup->children().front(), m->tableItem.back()) << "added behind";
    EXPECT_EQ(m->getNearestItem(), m->tableItem[0]);
    // A turn of -90 is kept as 270, within one circle. Item 2 stood at 90 degrees, on the right,
    // so the same turn brings it to the top and makes it the nearest item.
    m->setRotation(-90);
    EXPECT_FLOAT_EQ(m->angle, 270);
    EXPECT_EQ(m->getNearestItem(), m->tableItem[1]);
}

TEST_F(CircleMenuTest, ATapTurnsTheItemToTheTopTheShortWay) {
    struct Case {
        int items;
        float angle;
        std::size_t tapped;
        float goal;     // the angle at the end
        float turned;   // degrees, positive clockwise
        double timeMs;  // 250 + 5 per degree
    };
    // Five items at angle 10 show the sums: the step is 72, so item 3 stands at 2 * 72 + 10 = 154.
    // It turns by -154 to -144, kept as 216, in 250 + 5 * 154 = 1020 ms. A tie at 180 takes the
    // sign of goal minus angle: 0 to 180 goes clockwise, 270 to 90 goes back.
    const std::vector<Case> cases{
        {4, 0, 2, 270, -90, 700},    {4, 0, 4, 90, 90, 700},    {4, 0, 3, 180, 180, 1150},
        {4, 270, 4, 90, -180, 1150}, {3, 0, 2, 240, -120, 850}, {5, 10, 3, 216, -154, 1020},
        {6, 0, 3, 240, -120, 850},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " items at " + std::to_string(c.angle) + ", item " +
                     std::to_string(c.tapped));
        // Each case gets a new run and an empty log, so the menu and the events of the case before
        // do not count.
        start({});
        events.clear();
        auto m = menu(c.items);
        m->setRotation(c.angle);
        tapItem(*m, c.tapped);
        EXPECT_EQ(events, std::vector<std::string>{"startRotate"});
        h->step(16);
        // The first step goes the way of the turn.
        float moved = m->angle - c.angle;
        // The angle wraps at 360, so a small turn back from 0 reads as nearly 360. Taking off 360
        // makes it the small negative step it was, and the second line does the same for the other
        // way.
        if (moved > 180) moved -= 360;
        if (moved < -180) moved += 360;
        EXPECT_GT(moved * c.turned, 0);
        // With the 16 ms already spent this stops 1 ms before the end. The next step of 1 ms must
        // finish the turn, which pins the duration to the millisecond.
        h->step(c.timeMs - 17);
        EXPECT_EQ(events.size(), 1u) << "still turning";
        h->step(1);
        EXPECT_EQ(events, (std::vector<std::string>{"startRotate", "stopRotate"}));
        EXPECT_NEAR(m->angle, c.goal, 1e-3);
        EXPECT_EQ(m->getNearestItem(), m->tableItem[c.tapped - 1]);
    }
}

TEST_F(CircleMenuTest, APressStopsATurnWhereItIs) {
    auto m = menu(4);
    tapItem(*m, 2);
    h->step(200);
    const float midway = m->angle;
    // The turn runs from 0 back to 270, so after 200 of its 700 ms the angle lies between 270 and
    // 360.
    EXPECT_GT(midway, 270);
    EXPECT_LT(midway, 360);
    h->press(kX, kY);  // the centre: no item
    // This is longer than the rest of the turn, so a turn that had only paused would show up here.
    h->step(2000);
    EXPECT_FLOAT_EQ(m->angle, midway);
    h->release(kX, kY);
    h->step(2000);
    EXPECT_FLOAT_EQ(m->angle, midway);
    EXPECT_EQ(events, (std::vector<std::string>{"startRotate", "startRotate"}))
        << "no stopRotate for a stopped turn, nothing for a press on no item";
}

TEST_F(CircleMenuTest, TheTopItemGetsTheTapItself) {
    auto m = zirvo::CircleMenu::create({.radius = kRadius, .itemWidth = 60});
    scene().insert(m);
    m->x = kX;
    m->y = kY;
    // A real button stands on top, because a plain face has no action of its own to perform.
    auto top = zirvo::ActionZoomButton::create({.normal = face(60, 60)});
    m->addItem(top);
    m->addItem(face(60, 60));
    m->addItem(face(60, 60));
    record(*m, {"startRotate", "stopRotate"});
    record(*top, {"onTouchIn", "performAction"});
    h->tap(kX, kY - kRadius);
    h->step(2000);
    // The button hears the press before the menu does. startRotate marks the press, not a turn: no
    // stopRotate follows and the angle stays 0.
    EXPECT_EQ(events, (std::vector<std::string>{"onTouchIn", "startRotate", "performAction"}));
    EXPECT_FLOAT_EQ(m->angle, 0);

    // A drag turns nothing and a release off the button performs nothing.
    events.clear();
    h->press(kX, kY - kRadius);
    h->move(kX + 100, kY);
    h->release(kX + 100, kY);
    h->step(1000);
    EXPECT_EQ(events, (std::vector<std::string>{"onTouchIn", "startRotate"}));
    EXPECT_FLOAT_EQ(m->angle, 0);
}

TEST_F(CircleMenuTest, RemovingTheMenuEndsItsTurn) {
    auto m = menu(4);
    tapItem(*m, 3);
    h->step(100);
    // The turn to item 3 takes 1150 ms, so at 100 ms it is well under way. The test's own pointer
    // keeps the menu readable after removal.
    const float midway = m->angle;
    m->removeSelf();
    h->step(2000);
    EXPECT_FLOAT_EQ(m->angle, midway);
    EXPECT_EQ(events, std::vector<std::string>{"startRotate"});
}

TEST_F(CircleMenuTest, ShowItemGrowsEveryItemFromTheCentre) {
    auto m = menu(3);
    const float y1 = m->tableItem[0]->y;
    bool shown = false;
    // The items start at a tenth of their size in the centre and reach their places by 300 ms. The
    // callback comes later, by 400 ms, so a caller can't take it for the end of the movement.
    m->showItem([&] { shown = true; });
    EXPECT_FLOAT_EQ(m->tableItem[0]->xScale, 0.1f);
    EXPECT_FLOAT_EQ(m->tableItem[0]->y, 0);
    h->step(300);
    EXPECT_FLOAT_EQ(m->tableItem[0]->y, y1);
    EXPECT_FALSE(shown);
    h->step(100);
    EXPECT_TRUE(shown);
    EXPECT_FLOAT_EQ(m->tableItem[2]->xScale, 1);
}

TEST_F(CircleMenuTest, AHiddenMenuTakesNoTouches) {
    auto below = face(400, 400);
    // Index 0 puts this face behind the menu. It reaches 200 from the centre, so it also covers
    // item 2 at 150 to the right and gets the touch the menu lets through.
    scene().insert(0, below);
    below->x = kX;
    below->y = kY;
    bool reached = false;
    below->addTouchListener([&](engine::TouchEvent&) { return reached = true; });
    auto m = menu(4);
    auto page = engine::Group::create();
    scene().insert(page);
    page->insert(m);
    // The parent is hidden, not the menu, so the menu's own flag tells nothing and the state of
    // the parent has to count.
    page->isVisible = false;
    tapItem(*m, 2);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(reached);
    page->isVisible = true;
    tapItem(*m, 2);
    EXPECT_EQ(events, std::vector<std::string>{"startRotate"});
}
