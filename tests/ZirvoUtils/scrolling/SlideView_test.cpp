// The horizontal strip: rubber-band ends, springs, flings and the item's
// press, driven by touches on the manual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ScrollFixture.h"
#include "ZirvoUtils/ActionButton.h"
#include "ZirvoUtils/SlideView.h"
#include "ZirvoUtils/environment.h"

using zirvo::SlideView;

namespace {

constexpr float kY = 300;  // the strip's y on the screen

}  // namespace

// Puts a strip with its left edge at screen x 0, so button i covers 100 * i to 100 * i + 100 plus
// the slide. The slide runs from 0 down to -M, where M is the content's width beyond the window.
// Taps land in a vector by button index, which shows whether a touch ended as a press or as a
// drag.
class StripTest : public ScrollTest {
  protected:
    // n buttons of 100 x 60 in a 500-point window at the screen's left edge.
    std::shared_ptr<SlideView> strip(int n, bool arrows = false) {
        zirvo::SlideViewParams p{.viewableWidth = 500};
        if (arrows) {
            p.leftIndicator = face(20, 40);
            p.rightIndicator = face(20, 40);
        }
        auto s = SlideView::create(p);
        scene().insert(s);
        s->y = kY;
        for (int i = 0; i < n; ++i) {
            auto b = zirvo::ActionButton::create({.normal = face(100, 60)});
            b->addEventListener("performAction",
                                [this, i](const zirvo::WidgetEvent&) { taps.push_back(i); });
            s->addItem(b);
        }
        return s;
    }
    std::vector<int> taps;
};

TEST_F(StripTest, SetSlideFollowsAtHalfStrengthPastTheEnds) {
    struct Case {
        int items;
        float x, slide;
    };
    // Past an end only half of the excess counts: -600 lies 100 beyond -500 and gives -550. Ten
    // buttons make 1000 - 500 = 500 of range; three make 300, less than the window, so the range
    // is 0 and not negative.
    const Case cases[] = {
        {10, -300, -300},  // inside
        {10, 100, 50},     // past the left end
        {10, -600, -550},  // past the right end (M = 500)
        {3, -100, -50},    // M = 0: every move to the left is past the end
        {3, 40, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        auto s = strip(c.items);
        EXPECT_FLOAT_EQ(s->getMaxSlide(), c.items == 10 ? 500 : 0);
        s->setSlide(c.x);
        EXPECT_FLOAT_EQ(s->getSlide(), c.slide);
        // The plane that takes the touches has to travel with the items.
        EXPECT_FLOAT_EQ(s->inputPlane->x, c.slide);
        s->removeSelf();
    }
}

TEST_F(StripTest, SetSlideWithTimeStaysInsideTheRange) {
    auto s = strip(10);
    int moves = 0;
    s->addEventListener("onMove", [&](const zirvo::WidgetEvent&) { ++moves; });
    s->setSlide(-200);
    // Unlike setSlide, the timed move limits its target to the range: 50 becomes 0 and -900
    // becomes -500, with no rubber band.
    for (auto [target, end] : {std::pair{50.0f, 0.0f}, {-900.0f, -500.0f}, {-120.0f, -120.0f}}) {
        s->setSlideWithTime(target, 500);
        h->advance(250);
        EXPECT_NE(s->getSlide(), end);
        // 520 ms in all, a little over the 500 asked for, so the last frame is included.
        h->advance(270);
        EXPECT_FLOAT_EQ(s->getSlide(), end);
    }
    // One event per timed move. The plain setSlide above came after the listener was added and
    // sent none.
    EXPECT_EQ(moves, 3);
}

TEST_F(StripTest, ReleaseSpringsBackFromBothEnds) {
    struct Case {
        const char* name;
        int items;
        float dx;
        float pulled, rest;
    };
    // Pulled values follow the half rule: -700 is 200 past -500, which gives -500 - 100 = -600.
    const Case cases[] = {
        {"100 past the start", 10, 100, 50, 0},
        {"narrow strip dragged left", 3, -80, -40, 0},
        {"past the end", 10, -700, -600, -500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = strip(c.items);
        drag(250, kY, c.dx, 0, 10, false);
        EXPECT_NEAR(s->getSlide(), c.pulled, 0.01f);
        h->advance(120);  // the finger rests: no fling
        h->release(250 + c.dx, kY);
        // The spring is still under way after 100 ms and home by 220.
        h->advance(100);
        EXPECT_NE(s->getSlide(), c.rest);
        h->advance(120);
        EXPECT_FLOAT_EQ(s->getSlide(), c.rest);
        s->removeSelf();
    }
}

TEST_F(StripTest, QuickReleaseFlingsWithTheLastMove) {
    struct Case {
        const char* name;
        std::vector<float> xs;  // finger positions, one frame apart
        double restMs;          // before lifting
        float change;           // of the slide after the release
    };
    // One frame is 16.67 ms: 30 points in it is 1.8 px per ms.
    const Case cases[] = {
        {"fast to the left", {330, 300}, 0, -50 * 1.8f},
        {"left, then back right fast", {200, 230}, 0, 50 * 1.8f},
        {"slow last move", {300, 295}, 0, 0},
        {"the finger rested", {330, 300}, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = strip(10);
        // Starting at -200 keeps each case, with its drag and fling, between 0 and -500, so
        // neither the halving nor a spring disturbs the numbers.
        s->setSlide(-200);
        h->press(400, kY);
        for (float x : c.xs)
            moveTo(x, kY);
        if (c.restMs) h->step(c.restMs);
        const float before = s->getSlide();
        h->release(c.xs.back(), kY);
        h->advance(120);
        EXPECT_NEAR(s->getSlide() - before, c.change, 0.5f);
        s->removeSelf();
    }
}

TEST_F(StripTest, ItemKeepsItsTapUntilTheDragPassesTheTolerance) {
    // Exactly 10 in either direction is still a tap; 11 is a drag.
    for (auto [dx, acts] : {std::pair{10.0f, true}, {-10.0f, true}, {11.0f, false}}) {
        SCOPED_TRACE(dx);
        taps.clear();
        auto s = strip(10);
        s->setSlide(-200);
        h->step(16);
        // The fourth button (index 3) lies at 100..200 on the screen.
        h->press(150, kY);
        moveTo(150 + dx / 2, kY);
        // The tolerance is not a running sum of distances as in the carousel: 5 + 10 would be 15,
        // yet a finger that ends 10 away still taps.
        moveTo(150 + dx, kY);
        h->advance(150);
        h->release(150 + dx, kY);
        EXPECT_EQ(taps, acts ? std::vector<int>{3} : std::vector<int>{});
        s->removeSelf();
    }
}

TEST_F(StripTest, ArrowsShowWhereMoreItemsLie) {
    auto s = strip(10, true);
    EXPECT_FALSE(s->leftIndicator->isVisible);
    EXPECT_TRUE(s->rightIndicator->isVisible);
    // The arrows sit against the inner edges of the 500-point window and do not move with the
    // items.
    EXPECT_FLOAT_EQ(s->leftIndicator->contentBounds().xMin, 0);
    EXPECT_FLOAT_EQ(s->rightIndicator->contentBounds().xMax, 500);
    s->setSlide(-250);
    EXPECT_TRUE(s->leftIndicator->isVisible);
    EXPECT_TRUE(s->rightIndicator->isVisible);
    // Arrival by a timed move has to update the arrows as well, not only setSlide.
    s->setSlideWithTime(-500, 200);
    h->advance(220);
    EXPECT_TRUE(s->leftIndicator->isVisible);
    EXPECT_FALSE(s->rightIndicator->isVisible);
}

TEST_F(StripTest, RemovedStripStopsMoving) {
    auto s = strip(10);
    s->setSlideWithTime(-400, 500);
    h->advance(100);
    // Reads the group itself, since that is what a leftover motion would go on shifting.
    const float at = s->itemGroup->x;
    s->removeSelf();
    h->advance(500);
    EXPECT_EQ(s->itemGroup->x, at);
}

TEST_F(StripTest, ScreenshotOfTheCategoryStrip) {
    loadAtlases();
    sky();
    const char* names[] = {"Top hits", "Classical", "Christmas", "Lullabies",
                           "Folk",     "Pop",       "Film",      "Kids"};
    // One picture serves both sides: a negative xScale mirrors it for the right arrow.
    auto arrow = [](bool right) {
        auto g = engine::Group::create();
        auto glow = engine::Circle::create(27);
        glow->fill = {0.55f, 0.62f, 1, 0.18f};
        g->insert(glow);
        auto disc = engine::Circle::create(22);
        disc->fill = {0.10f, 0.12f, 0.30f, 0.92f};
        disc->stroke = {0.62f, 0.70f, 1, 0.7f};
        disc->strokeWidth = 2;
        g->insert(disc);
        auto chevron = zirvo::TextureManager::getSprite("btn_back.png");
        chevron->xScale = right ? -0.7f : 0.7f;
        chevron->yScale = 0.7f;
        g->insert(chevron);
        return g;
    };
    // The category bar: a dark band across the top, the strip clipped to
    // the width left of the settings button.
    auto band = engine::Rect::create(960, 80);
    // Anchored at its top left corner, so the band fills the top without being given a position.
    band->anchorX = band->anchorY = 0;
    band->fill = {0, 0, 0, 0.3f};
    scene().insert(band);
    auto clip = engine::Container::create(880, 80);
    clip->x = 440;
    clip->y = 40;
    scene().insert(clip);
    auto s = SlideView::create({.viewableWidth = 880,
                                .gap = 14,
                                .leftIndicator = arrow(false),
                                .rightIndicator = arrow(true)});
    clip->insert(s);
    // The clip is centred at 440, so -440 inside it puts the strip's left edge back at screen x 0.
    s->x = -440;
    int k = 0;
    for (const char* n : names) {
        // The third name gets the highlighted colours; k counts the pills as they are made.
        const bool chosen = k++ == 2;
        auto pill = engine::Group::create();
        auto glow = engine::Rect::create(170, 60, 30);
        glow->fill =
            chosen ? engine::Color{1, 0.85f, 0.45f, 0.22f} : engine::Color{0.55f, 0.62f, 1, 0.14f};
        pill->insert(glow);
        auto r = engine::Rect::create(160, 50, 25);
        r->gradient = chosen ? engine::Gradient{{1, 0.86f, 0.45f, 1}, {0.93f, 0.62f, 0.22f, 1}}
                             : engine::Gradient{{0.28f, 0.33f, 0.74f, 1}, {0.16f, 0.19f, 0.50f, 1}};
        r->stroke =
            chosen ? engine::Color{1, 0.95f, 0.75f, 1} : engine::Color{0.66f, 0.72f, 1, 0.7f};
        r->strokeWidth = 2;
        pill->insert(r);
        auto t = engine::Text::create(n, "Azo Sans Md", 22);
        t->fill =
            chosen ? engine::Color{0.30f, 0.16f, 0.05f, 1} : engine::Color{0.95f, 0.96f, 1, 1};
        pill->insert(t);
        s->addItem(pill);
    }
    auto gear = zirvo::TextureManager::getObject("setting_icon.png", 44.0f);
    // The middle of the 80 points left free to the right of the clip.
    gear->x = 920;
    gear->y = 40;
    scene().insert(gear);
    // Eight pills take at least 8 * 160 = 1280 points of an 880 window, so -230 lies between the
    // ends and both arrows must show.
    s->setSlide(-230);
    h->step(16);
    EXPECT_TRUE(s->leftIndicator->isVisible);
    EXPECT_TRUE(s->rightIndicator->isVisible);
    EXPECT_TRUE(h->screenshot(shot("strip")));
}
