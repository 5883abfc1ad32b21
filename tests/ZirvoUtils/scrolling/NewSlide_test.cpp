// The song carousel: the arc, building and destroying cards, fling, spring,
// tap-select and the cards' buttons, on the manual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ScrollFixture.h"
#include "ZirvoUtils/ActionButton.h"
#include "ZirvoUtils/ActionZoomButton.h"
#include "ZirvoUtils/NewList.h"
#include "ZirvoUtils/NewSlide.h"
#include "ZirvoUtils/NewText.h"
#include "ZirvoUtils/environment.h"

using zirvo::NewSlide;
using zirvo::OrbitEquations;

namespace {

// Heights within a card, measured from kCy: the probe spans -140 to 60, the button 75 to 125 and
// the plate -140 to 140. So a touch at kCy - 40 meets the probe alone, one at kCy + 100 the
// button, and one at kCy - 200 only the row itself.
constexpr float kCx = 480, kCy = 300;  // where the carousel sits

// A card child that hears what the carousel forwards without taking the touch.
class CardProbe : public zirvo::Widget {
  public:
    bool onPress(engine::TouchEvent&) override { return true; }
    bool onRelease(engine::TouchEvent& e) override {
        // Keeps the flag of each release, which tells a short touch (false) from one that dragged
        // too far (true).
        releases.push_back(e.skipPerfrom);
        return true;
    }
    std::vector<bool> releases;
};

}  // namespace

// Builds a row of numbered cards whose callbacks write into the maps and vectors below, so a test
// drives touches and the clock and then reads back what was built, tapped or stopped. Times are
// taken from the manual clock, so they come out the same on each run.
class CarouselTest : public ScrollTest {
  protected:
    // n cards 250 apart, each a row of a 200 x 280 plate, a probe and a
    // button at its foot.
    std::shared_ptr<NewSlide> carousel(int n) {
        auto s = NewSlide::create({.itemSize = 250, .height = 480});
        scene().insert(s);
        s->x = kCx;
        s->y = kCy;
        // Stop times are stored as clock readings; a test subtracts the moment of release to get a
        // duration. The time check runs inside the listener, so it covers whichever motion ended.
        s->addEventListener("onStop", [this](const zirvo::WidgetEvent& e) {
            stops.push_back(h->clock().now());
            EXPECT_EQ(e.time, 200);
        });
        for (int i = 0; i < n; ++i)
            s->addItem({.id = "song" + std::to_string(i), .onCreate = [this, i] {
                            // Runs each time the card comes into range, not once per card. The
                            // count therefore shows rebuilds, and probes[i] points to the probe of
                            // the latest build.
                            ++built[i];
                            auto card = zirvo::ListItem::create();
                            card->insert(face(200, 280));
                            probes[i] = std::make_shared<CardProbe>();
                            probes[i]->insert(face(200, 200));
                            probes[i]->y = -40;
                            card->insert(probes[i]);
                            auto b = zirvo::ActionButton::create({.normal = face(120, 50)});
                            b->y = 100;
                            b->addEventListener(
                                "performAction",
                                [this, i](const zirvo::WidgetEvent&) { taps.push_back(i); });
                            card->insert(b);
                            return card;
                        }});
        // A move of zero once the last card is in; the tests start from here with card 0 at rx 0.
        s->onMove(0);
        return s;
    }
    // rx is the card's place along the straight row, with 0 at the centre, while object->x is its
    // place after the arc. Read object only while rendered is true. The index is not checked.
    zirvo::SlideItem& item(NewSlide& s, int i) { return *s.itemTable[static_cast<std::size_t>(i)]; }
    // A fast drag to the left, the finger at 5 px per ms and more in the
    // last frame before the release (at x = kCx - 200).
    void throwLeft(float y = kCy - 40) {
        // Five moves of 100 px, one per 16.67 ms frame, make 6 px per ms, which is above the cap
        // of 5. The finger goes from 780 to 280.
        h->press(kCx + 300, y);
        for (int k = 1; k <= 5; ++k)
            moveTo(kCx + 300 - 100 * k, y);
        // One frame without a move still leaves the speed in place; after two such frames it is 0,
        // as the spring test shows.
        h->step(kFrame);
    }

    std::map<int, int> built;
    std::map<int, std::shared_ptr<CardProbe>> probes;
    std::vector<int> taps;
    std::vector<double> stops;
};

TEST_F(CarouselTest, RightTriangleOnA960PointScreen) {
    auto s = carousel(1);
    EXPECT_FLOAT_EQ(OrbitEquations::radius(), 480);
    struct Case {
        float d, x, scale;
        bool onSlope;
    };
    // Up to 480 / cos 30° = 554.256 a card runs down a 30 degree slope: x = d cos 30° and scale =
    // 1 - d / 2 / 554.256, so 250 gives 216.506 and 0.77447. Beyond that it moves level at scale
    // 0.5: 750 gives 480 + (750 - 554.256) = 675.744. The corner itself still counts as slope.
    const Case cases[] = {
        {0, 0, 1, true},
        {250, 216.506f, 0.77447f, true},
        {-250, -216.506f, 0.77447f, true},
        {500, 433.013f, 0.54894f, true},
        {750, 675.744f, 0.5f, false},
        {-750, -675.744f, 0.5f, false},
        {554.256f, 480, 0.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        const auto p = OrbitEquations::rightTriangle(c.d);
        EXPECT_NEAR(p.x, c.x, 2e-3f);
        EXPECT_NEAR(p.scale, c.scale, 1e-4f);
        EXPECT_EQ(p.onSlope, c.onSlope);
    }
}

TEST_F(CarouselTest, OnlyCardsNearTheScreenExist) {
    auto s = carousel(9);
    s->selectItemByID("song4");  // the middle card to the centre
    EXPECT_FLOAT_EQ(item(*s, 4).rx, 0);
    for (int i = 0; i < 9; ++i) {
        const float rx = 250.0f * (i - 4);
        SCOPED_TRACE(rx);
        EXPECT_FLOAT_EQ(item(*s, i).rx, rx);
        // The limit is inclusive: cards 1 and 7 stand exactly at -750 and 750 and exist, while
        // cards 0 and 8 at -1000 and 1000 do not.
        const bool near = std::abs(rx) <= 750;
        EXPECT_EQ(item(*s, i).rendered, near);
        if (near) {
            const auto p = OrbitEquations::rightTriangle(rx);
            EXPECT_FLOAT_EQ(item(*s, i).object->x, p.x);
            EXPECT_FLOAT_EQ(item(*s, i).object->xScale, p.scale);
        }
    }
    EXPECT_TRUE(item(*s, 4).atTop);
    EXPECT_EQ(s->getSelectedItem(), item(*s, 4).object);
    // Away and back: a card is built again.
    s->onMove(-1500, true);
    // Card 1 went from -750 to -2250, far outside the limit.
    EXPECT_FALSE(item(*s, 1).rendered);
    s->onMove(1500, true);
    // One build from the start and one for the return. The jump to song4 left the card at -750,
    // still in range, so it cost no rebuild.
    EXPECT_EQ(built[1], 2);
    s->selectItemByID("nothing");  // moves nothing
    EXPECT_FLOAT_EQ(item(*s, 4).rx, 0);
    // Pulled past the start, a selected card still ends at the centre.
    s->onMove(2000, true);
    // Card 0 went from -1000 to 1000, past the centre, so finger moves now count half.
    EXPECT_EQ(s->moveScale, 0.5f);
    s->selectItemByID("song2");
    // Card 2 stood at 1500. Were the halving applied to a selection, it would stop at 750 instead
    // of 0.
    EXPECT_EQ(item(*s, 2).rx, 0);
    s->selectItemByID("song2", 1);  // the one after it
    // The second argument is an offset in cards from the one named: song2 plus 1 is card 3.
    EXPECT_EQ(item(*s, 3).rx, 0);
}

TEST_F(CarouselTest, TwoCardsSpreadOverTheScreen) {
    auto s = carousel(2);
    // With two cards the gap is 384 instead of the itemSize of 250. On the slope that gives x =
    // 384 cos 30° = 332.6 and scale 1 - 192 / 554.256 = 0.6536; the tolerances below absorb the
    // rounded factors.
    EXPECT_FLOAT_EQ(item(*s, 1).rx, 0.4f * 960);
    EXPECT_NEAR(item(*s, 1).object->x, 0.346f * 960, 0.5f);
    EXPECT_NEAR(item(*s, 1).object->xScale, 0.654f, 1e-3f);
}

TEST_F(CarouselTest, FlingAtTheSpeedCapSettlesAfterAboutOnePointSevenSeconds) {
    // Forty cards give the fling 9750 px of row, so it ends by slowing down and not at the last
    // card.
    auto s = carousel(40);
    throwLeft();
    EXPECT_FLOAT_EQ(s->mt->vx, -5);
    const double released = h->clock().now();
    h->release(kCx - 200, kCy - 40);
    // The limit of 150 frames is 2.5 s, so a stop that never comes fails the assertion below
    // instead of hanging the test.
    for (int f = 0; f < 150 && stops.empty(); ++f)
        h->step(kFrame);
    ASSERT_EQ(stops.size(), 1u);
    // 1000 log10 25 ms of decay, then a 350 ms settle.
    EXPECT_NEAR(stops[0] - released, 1398 + 350, 2 * kFrame);
    int front = 0;
    for (int i = 0; i < 40; ++i)
        if (item(*s, i).atTop) front = i;
    // The drag alone covers 500 px, or two cards, so a front card beyond 6 shows that the fling
    // carried the row on.
    EXPECT_GT(front, 6);
    EXPECT_EQ(item(*s, front).rx, 0);
}

TEST_F(CarouselTest, SpringFromAHundredPixelsEndsExactlyAtTheCentre) {
    auto s = carousel(5);
    // The 90 is applied in full. The finger's 20 px then add only 10 because the row is past its
    // start, which makes the 100.
    s->onMove(90, true);
    h->press(kCx, kCy - 200);     // above the cards
    moveTo(kCx + 20, kCy - 200);  // pulled: half of it
    EXPECT_FLOAT_EQ(item(*s, 0).rx, 100);
    h->step(kFrame);
    h->step(kFrame);  // the finger rests: no speed
    EXPECT_EQ(s->mt->vx, 0);
    const double released = h->clock().now();
    h->release(kCx + 20, kCy - 200);
    for (int f = 0; f < 30 && stops.empty(); ++f)
        h->step(kFrame);
    ASSERT_EQ(stops.size(), 1u);
    // The clock moves in whole frames here: 8 of them are 133 ms and 9 are 150 ms, so a spring of
    // about 140 ms is seen to end on the ninth.
    EXPECT_NEAR(stops[0] - released, 9 * kFrame, 0.5);  // about 0.14 s
    EXPECT_EQ(item(*s, 0).rx, 0);
    EXPECT_FLOAT_EQ(item(*s, 1).rx, 250);
}

TEST_F(CarouselTest, TapBringsACardToTheCentreEvenDuringASpring) {
    // The second pass taps while the spring still runs: the selection must replace it, and the
    // single stop at the end shows that the spring sent none of its own.
    for (bool duringSpring : {false, true}) {
        SCOPED_TRACE(duringSpring);
        stops.clear();
        auto s = carousel(5);
        if (duringSpring) {
            s->onMove(200, true);
            h->press(kCx, kCy - 200);
            moveTo(kCx + 40, kCy - 200);
            h->step(kFrame);
            h->release(kCx + 40, kCy - 200);
            h->step(kFrame);
            h->step(kFrame);
            ASSERT_GT(item(*s, 0).rx, 100);  // still pulled
        }
        // The card one place right of the first (a side card, or the centre
        // during the spring's first frames).
        const float x = kCx + item(*s, 1).object->x;
        h->tap(x, kCy - 40);
        h->advance(480);
        EXPECT_TRUE(stops.empty());
        // The selection ends between 480 and 520 ms after the tap, whether or not a spring was
        // running.
        h->advance(40);
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_EQ(item(*s, 1).rx, 0);  // exactly: tap-select moves unscaled
        // Takes this row out before the next pass puts another in the same place.
        s->removeSelf();
    }
}

TEST_F(CarouselTest, DragSumOfExactlyTenIsNeitherTapNorDrag) {
    auto s = carousel(5);
    h->press(kCx, kCy - 40);
    moveTo(kCx + 4, kCy - 40);
    moveTo(kCx + 6, kCy - 40);  // sums 4 + 6 = 10
    // Each move adds the distance from the press point, not from the previous move: 4 + 6 = 10,
    // though the finger is only 6 px away. Ten sits on the border of both tests: too much for a
    // tap-select, not enough to skip the card's action.
    EXPECT_FLOAT_EQ(s->xDrag, 10);
    h->release(kCx + 6, kCy - 40);
    EXPECT_EQ(probes[0]->releases, std::vector<bool>{false});  // no skipPerfrom
    EXPECT_EQ(s->easing, 0u);                                  // not a tap-select
    for (int f = 0; f < 10 && stops.empty(); ++f)
        h->step(kFrame);
    EXPECT_EQ(stops.size(), 1u);  // it sprang back at once
    EXPECT_EQ(item(*s, 0).rx, 0);

    // Past 10: the forwarded release skips.
    h->press(kCx, kCy - 40);
    // Two moves at the same spot add 6 + 6 = 12, so a finger that has gone only 6 px counts as a
    // drag.
    moveTo(kCx + 6, kCy - 40);
    moveTo(kCx + 6, kCy - 40);
    h->release(kCx + 6, kCy - 40);
    EXPECT_EQ(probes[0]->releases, (std::vector<bool>{false, true}));
}

TEST_F(CarouselTest, RemoveAllItemMidFlingStopsTheMotion) {
    auto s = carousel(40);
    throwLeft();
    h->release(kCx - 200, kCy - 40);
    h->advance(200);
    s->removeAllItem();
    // Forgets the old cards' builds, as the new ones use the same indices.
    built.clear();
    for (int i = 0; i < 5; ++i)
        s->addItem({.id = "new" + std::to_string(i), .onCreate = [this, i] {
                        ++built[i];
                        return face(200, 280);
                    }});
    s->onMove(0);
    // Longer than the roughly 1750 ms a full fling and settle take, so a motion that outlived its
    // cards would shift the new row or send a stop.
    h->advance(2500);
    EXPECT_FLOAT_EQ(item(*s, 0).rx, 0);
    EXPECT_FLOAT_EQ(item(*s, 1).rx, 250);
    EXPECT_TRUE(stops.empty());
}

TEST_F(CarouselTest, CardButtonFiresAndTheRowStays) {
    auto s = carousel(5);
    h->tap(kCx, kCy + 100);  // the centre card's button
    // A tap-select takes about 500 ms, so one started by mistake under the button would have ended
    // and shown up in rx and stops.
    h->advance(600);
    EXPECT_EQ(taps, std::vector<int>{0});
    EXPECT_FLOAT_EQ(item(*s, 0).rx, 0);
    EXPECT_FLOAT_EQ(item(*s, 1).rx, 250);
    EXPECT_TRUE(stops.empty());
    // Nothing holds on to later touches.
    EXPECT_EQ(h->input().focusOf(engine::kMouseTouchId), nullptr);

    // Pressed on the button, then off it: the row takes the finger over.
    taps.clear();
    h->press(kCx, kCy + 100);
    moveTo(kCx - 5, kCy + 100);
    EXPECT_FLOAT_EQ(item(*s, 0).rx, 0);  // the button holds the touch
    moveTo(kCx - 150, kCy + 100);        // off the button: it lets go
    moveTo(kCx - 160, kCy + 100);        // the receiver again, from the press point
    // The distance counts from the press at 480, so the row jumps the whole 160 px and not just
    // the 10 since the button let go.
    EXPECT_FLOAT_EQ(item(*s, 0).rx, -160);
    h->step(kFrame);
    h->release(kCx - 160, kCy + 100);
    h->advance(1500);
    // The button gave up the touch when the finger left it, so the release must not fire it.
    EXPECT_TRUE(taps.empty());
}

TEST_F(CarouselTest, RemovedCarouselEndsItsMotionAndTracking) {
    auto s = carousel(40);
    throwLeft();
    h->release(kCx - 200, kCy - 40);
    h->advance(100);
    // Taken before the press that catches the fling, so the comparison below also shows that
    // catching the row does not shift it.
    const float rx = item(*s, 0).rx;
    h->press(kCx, kCy - 200);  // tracking again
    // Removed with the finger still down: both the motion and the hold on the touch have to go.
    s->removeSelf();
    h->advance(1000);
    EXPECT_EQ(item(*s, 0).rx, rx);
    EXPECT_EQ(h->input().focusOf(engine::kMouseTouchId), nullptr);
    h->release(kCx, kCy - 200);
}

TEST_F(CarouselTest, ScreenshotsAtRestAndMidFling) {
    loadAtlases();
    // Each row holds the id, the title and the artist. The id also forms the cover's file name.
    const char* songs[][3] = {
        {"Twinkle", "Twinkle Twinkle Little Star", "Traditional Songs"},
        {"OdeToJoy", "Ode to Joy", "Ludwig van Beethoven"},
        {"FurElise", "Fur Elise", "Ludwig van Beethoven"},
        {"CanonInD", "Canon in D", "Johann Pachelbel"},
        {"Greensleeves", "Greensleeves", "Traditional Songs"},
        {"SilentNight", "Silent Night", "Franz Gruber"},
        {"AmazingGrace", "Amazing Grace", "John Newton"},
        {"MinuetInG", "Minuet in G", "Christian Petzold"},
        {"BrahmsLullaby", "Brahms' Lullaby", "Johannes Brahms"},
        {"JingleBells", "Jingle Bells", "James Lord Pierpont"},
        {"WeWishYouAMerryChristmas", "We Wish You a Merry Christmas", "Traditional Songs"},
        {"JingleBellsRemix", "Jingle Bells Remix", "James Lord Pierpont"}};
    // Parts go in from back to front: glow, plate, cover, texts, buttons.
    auto card = [](const char* id, const char* title, const char* artist) {
        auto c = zirvo::ListItem::create();
        auto glow = engine::Rect::create(330, 446, 34);
        glow->fill = {0.55f, 0.62f, 1, 0.14f};
        c->insert(glow);
        auto plate = engine::Rect::create(310, 426, 28);
        plate->gradient =
            engine::Gradient{{0.20f, 0.23f, 0.55f, 0.96f}, {0.10f, 0.11f, 0.33f, 0.96f}};
        plate->stroke = {0.62f, 0.70f, 1, 0.55f};
        plate->strokeWidth = 2;
        c->insert(plate);
        auto cover = zirvo::TextureManager::getImageObject(
            std::string("devdata/cover/") + id + "_cover.jpg", 250.0f);
        // Without a cover picture the card is still built, just with an empty space.
        if (cover) {
            cover->y = -70;
            c->insert(cover);
        }
        auto name = zirvo::NewText::create({.width = 270, .size = 24, .font = "Azo Sans Md"});
        name->setText(title);
        name->y = 82;
        name->content->fill = {0.95f, 0.96f, 1, 1};
        c->insert(name);
        auto by = zirvo::NewText::create({.width = 270, .size = 18, .font = "Azo Sans"});
        by->setText(artist);
        by->y = 112;
        by->content->fill = {0.72f, 0.77f, 0.98f, 1};
        c->insert(by);
        auto play = zirvo::ActionZoomButton::create(
            {.normal = zirvo::TextureManager::getObject("button_play.png", 160.0f),
             .text = "Play",
             .font = "Azo Sans Md",
             .fontSize = 24,
             .textColor = engine::Color{0.36f, 0.18f, 0.04f, 1}});
        play->x = 40;
        play->y = 166;
        c->insert(play);
        auto listen = zirvo::ActionZoomButton::create(
            {.normal = zirvo::TextureManager::getObject("headphone_icon.png", 44.0f)});
        listen->x = -95;
        listen->y = 166;
        c->insert(listen);
        return c;
    };
    sky();
    auto s = NewSlide::create({.itemSize = 250, .height = 480});
    scene().insert(s);
    s->x = 480;
    s->y = 300;
    // onCreate may run again long after the loop, so it copies the row's three pointers. It refers
    // to card itself, which must therefore live as long as the carousel builds cards.
    for (const auto& song : songs)
        s->addItem(
            {.id = song[0], .onCreate = [&card, song] { return card(song[0], song[1], song[2]); }});
    s->onMove(0);
    s->selectItemByID("FurElise");
    h->advance(100);
    EXPECT_EQ(s->getSelectedItem(), item(*s, 2).object);
    EXPECT_TRUE(h->screenshot(shot("carousel-rest")));

    // Thrown to the left, caught mid-flight.
    h->press(780, 300);
    // Steps of 70 px per frame are 4.2 px per ms, below the cap of 5.
    for (int k = 1; k <= 3; ++k)
        moveTo(780 - 70 * k, 300);
    h->release(570, 300);
    h->advance(180);
    bool moving = false;
    // At rest each rx is a multiple of 250, so a remainder above 20 means a card is between
    // places. This keeps the picture from showing a settled row.
    for (int i = 0; i < 12; ++i)
        moving = moving || (item(*s, i).rendered && std::fmod(std::abs(item(*s, i).rx), 250) > 20);
    EXPECT_TRUE(moving);
    EXPECT_TRUE(h->screenshot(shot("carousel-fling")));
}
