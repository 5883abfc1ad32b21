// The virtualised list: its render window, records, programmatic scrolling,
// and touches with inertia and springs on the manual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "ScrollFixture.h"
#include "ZirvoUtils/ActionButton.h"
#include "ZirvoUtils/ManagedTimers.h"
#include "ZirvoUtils/NewList.h"
#include "ZirvoUtils/environment.h"
#include "engine/system/Directories.h"

using zirvo::ListData;
using zirvo::ListDataPtr;
using zirvo::ListItem;
using zirvo::NewList;

namespace {

// Positions in the tests are worked out from this height: with the list at the top, the row with
// index 3 has its middle at 3 x 90 + 45 = 315.
constexpr float kRowH = 90;

// A row child that hears what the list forwards without taking the touch.
class Probe : public zirvo::Widget, public zirvo::HoldHandler {
  public:
    static std::shared_ptr<Probe> create(float w, float h) {
        auto p = std::make_shared<Probe>();
        auto r = engine::Rect::create(w, h);
        r->fill = {0.3f, 0.4f, 0.9f, 1};
        p->insert(r);
        return p;
    }
    // The comma counts the press first and then answers true.
    bool onPress(engine::TouchEvent&) override { return ++presses, true; }
    bool onRelease(engine::TouchEvent& e) override {
        // Keeps the flag of each release in order, so a test can tell a tap (false) from a drag
        // (true) and also see how many releases came.
        releases.push_back(e.skipPerfrom);
        return true;
    }
    // The answer is set by the test: true makes the list end the gesture as a tap, false lets it
    // go on.
    bool onHold(engine::TouchEvent&) override { return ++holds, holdEnds; }
    int presses = 0, holds = 0;
    bool holdEnds = false;
    std::vector<bool> releases;
};

}  // namespace

// Builds lists whose rows report back: how often a row was built, which probe sits in it, which
// button fired, and what the list said about moves and springs. The collections outlive a single
// list, so tests that make several lists or care about one phase clear them in between.
class ListTest : public ScrollTest {
  protected:
    // n rows of 400 x 90 at the screen's centre line; rows with a probe or
    // a button when asked.
    std::shared_ptr<NewList> list(int n, zirvo::NewListParams params = {.disableShift = true}) {
        auto l = NewList::create(params);
        scene().insert(l);
        l->x = 480;
        // The delta of every move event is kept, zeros included. The detail names an end the list
        // has reached, and the set holds each name once however many moves report it.
        l->addEventListener("onMove", [this](const zirvo::WidgetEvent& e) {
            moves.push_back(e.delta);
            if (!e.detail.empty()) limits.insert(e.detail);
        });
        l->addEventListener("onRevert",
                            [this](const zirvo::WidgetEvent& e) { reverts.push_back(e.detail); });
        // The records are only added here. No row exists until the test calls initRender.
        for (int i = 0; i < n; ++i)
            l->addItem(record(i));
        return l;
    }
    // The row is made when the list first needs it, not when the record is added, so withProbe and
    // withButton must be set before rendering. The builder refers to the fixture through this, so
    // it may only run while the fixture lives.
    ListDataPtr record(int i) {
        return ListData::make([this, i]() -> engine::ObjectPtr {
            ++built[i];
            auto row = ListItem::create();
            row->insert(face(400, kRowH, {0.15f, 0.2f, 0.5f, 1}));
            if (withProbe) {
                // A row built again for the same number replaces the entry, so the map leads to
                // the newest probe.
                probes[i] = Probe::create(200, 60);
                row->insert(probes[i]);
            }
            if (withButton) {
                auto b = zirvo::ActionButton::create({.normal = face(120, 50)});
                b->addEventListener("performAction",
                                    [this, i](const zirvo::WidgetEvent&) { taps.push_back(i); });
                row->insert(b);
            }
            return row;
        });
    }
    // The record index (from 0) of each shown row, top to bottom.
    std::vector<int> shownRows(NewList& l) {
        std::vector<int> out;
        // Goes from the display object to its record and from there to the record's place, which
        // counts from 1, hence the minus one. A shown row without a record would have no place to
        // read, so the rows must belong to the list.
        for (const auto& r : l.listItems->items)
            out.push_back(static_cast<int>(*l.getDataIndex(l.dataOf(r.object))) - 1);
        return out;
    }
    // Needs at least one shown row. The value is in content coordinates, where 0 is the top of the
    // screen.
    float firstTop(NewList& l) { return l.listItems->getFirstItem()->contentBounds().yMin; }

    // Keyed by record number. A number that is absent was never built, so the size tells how many
    // different rows were made.
    std::map<int, int> built;
    std::map<int, std::shared_ptr<Probe>> probes;
    std::vector<int> taps;
    std::vector<float> moves;
    std::set<std::string> limits;
    std::vector<std::string> reverts;
    bool withProbe = false, withButton = false;
};

TEST_F(ListTest, InitialRenderBuildsTheRowsDownToTheWindow) {
    auto empty = list(0);
    // Rendering with no records shows nothing and must not keep a later call from building the
    // rows once there are some.
    empty->initRender();
    EXPECT_TRUE(empty->listItems->items.empty());
    for (int i = 0; i < 100; ++i)
        empty->addItem(record(i));
    // The window ends at 2.5 x 640 = 1600. Seventeen rows reach 1530, which is short of it, so one
    // more is needed.
    empty->initRender();
    // The 18th row is the first whose bottom (1620) lies below 2.5 x 640.
    EXPECT_EQ(empty->listItems->items.size(), 18u);
    EXPECT_EQ(built.size(), 18u);
    EXPECT_FLOAT_EQ(firstTop(*empty), 0);
    empty->initRender();  // showing rows: nothing happens
    EXPECT_EQ(empty->listItems->items.size(), 18u);
    EXPECT_EQ(built.size(), 18u);

    auto all = list(30, {.renderAll = true});
    all->initRender();
    EXPECT_EQ(all->listItems->items.size(), 30u);
    // Moves more than sixteen rows out past the top, far enough for a list with a window to put
    // some away.
    all->scrollBy(-1500);
    EXPECT_EQ(all->listItems->items.size(), 30u);  // never parked
}

TEST_F(ListTest, RecordsWithoutARowAreRefused) {
    auto l = list(0);
    // Adding such a record is accepted; the error comes only when the row is to be built.
    l->addItem(ListData::make(nullptr));
    EXPECT_THROW(l->initRender(), zirvo::WidgetError);
    auto n = list(0);
    n->addItem(ListData::make([] { return engine::ObjectPtr(); }));
    EXPECT_THROW(n->initRender(), zirvo::WidgetError);
}

TEST_F(ListTest, ScrollingToTheEndAndBackBuildsEachRowOnce) {
    auto l = list(100);
    l->initRender();
    l->scrollToBottom();
    // The last row's bottom edge rests exactly on the bottom of the 640 high screen.
    EXPECT_FLOAT_EQ(l->listItems->getLastItem()->contentBounds().yMax, 640);
    EXPECT_EQ(shownRows(*l).back(), 99);
    EXPECT_LT(l->listItems->items.size(), 50u);  // only the window is shown
    l->scrollToTop();
    EXPECT_FLOAT_EQ(firstTop(*l), 0);
    EXPECT_EQ(shownRows(*l).front(), 0);
    // Every record was passed on the way. A count of 1 for each then shows that rows which left
    // the window were kept and brought back, not built again.
    EXPECT_EQ(built.size(), 100u);
    for (const auto& [i, n] : built)
        EXPECT_EQ(n, 1) << i;
    // The rows are one unbroken run in record order.
    const auto rows = shownRows(*l);
    for (std::size_t k = 1; k < rows.size(); ++k)
        EXPECT_EQ(rows[k], rows[k - 1] + 1);
}

TEST_F(ListTest, RefillShowsNoOldRow) {
    auto l = list(60);
    l->initRender();
    // Thirty steps of one row move the list by 2700 of its 5400 pixels, so there are rows both in
    // the window and put away above it.
    for (int i = 0; i < 30; ++i)
        l->scrollBy(-kRowH);
    ASSERT_GT(l->tempGroup->numChildren(), 0u);  // rows parked above
    std::vector<engine::ObjectPtr> old;
    // The pointers held here keep the old rows alive, so they can still be asked below whether the
    // list destroyed them, whether they were shown or parked.
    for (auto& d : l->datas)
        if (d->displayObject) old.push_back(d->displayObject);
    l->removeAllItem();
    EXPECT_EQ(l->tempGroup->numChildren(), 0u);
    for (auto& row : old)
        EXPECT_TRUE(row->isDestroyed());
    built.clear();
    for (int i = 0; i < 40; ++i)
        l->addItem(record(i));
    l->initRender();
    h->advance(100);
    EXPECT_FLOAT_EQ(firstTop(*l), 0);
    for (const auto& r : l->listItems->items)
        EXPECT_NE(l->dataOf(r.object), nullptr);
    // A child of the group that is not among the items would be a leftover row still being drawn.
    EXPECT_EQ(l->listItems->itemGroup->numChildren(), l->listItems->items.size());
}

TEST_F(ListTest, RowButtonFiresAndTheListStays) {
    withButton = true;
    auto l = list(40);
    l->initRender();
    h->advance(100);
    const float y = l->listItems->y;
    // The list has not moved, so the row's middle is at 315 on the screen.
    h->tap(480, 3 * kRowH + kRowH / 2);  // the fourth row's button
    h->advance(500);
    EXPECT_EQ(taps, std::vector<int>{3});
    EXPECT_EQ(l->listItems->y, y);

    // A press on the button, then a drag off it: the list takes over and
    // the button never fires.
    taps.clear();
    drag(480, 3 * kRowH + kRowH / 2, 0, -200, 10);
    h->advance(2000);
    EXPECT_TRUE(taps.empty());
    // Asks for 150 of the 200 pixels as a lower bound, since the exact place also depends on the
    // glide after the release.
    EXPECT_LT(l->listItems->y, y - 150);
}

TEST_F(ListTest, ForwardedReleaseSkipsAfterTenPixels) {
    withProbe = true;
    struct Case {
        float dx, dy;
        bool skip;
    };
    // The 9, 9 case is about 12.7 pixels from the press point and still counts as a tap, so each
    // axis is compared with the limit on its own. Exactly 10 is already a drag, in either
    // direction.
    for (const Case& c : {Case{0, 9, false}, Case{0, 10, true}, Case{9, 9, false},
                          Case{10, 0, true}, Case{0, -10, true}}) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        probes.clear();
        auto l = list(40);
        l->initRender();
        h->advance(100);
        // The press falls at 5 x 90 + 45 = 495, in the middle of the probe.
        const float y0 = 5 * kRowH + kRowH / 2;  // the sixth row's probe
        drag(480, y0, c.dx, c.dy, 3);
        ASSERT_TRUE(probes.count(5));
        EXPECT_EQ(probes[5]->presses, 1);
        EXPECT_EQ(probes[5]->releases, std::vector<bool>{c.skip});
        // The next case puts a new list in the same place, so this one has to go before it could
        // catch the touches.
        l->removeSelf();
    }
}

TEST_F(ListTest, PullingTheTopDownResistsAndSpringsBack) {
    auto l = list(40);
    l->initRender();
    h->advance(100);
    moves.clear();
    h->press(480, 300);
    moveTo(480, 310);  // the first row's top reaches 10
    moveTo(480, 320);  // then only 40 % of the travel
    moveTo(480, 360);
    // The first move starts with the top still at 0 and counts in full. The later ones start below
    // it and count 0.4 of their travel: 0.4 x 10 = 4 and 0.4 x 40 = 16, together 30.
    EXPECT_FLOAT_EQ(firstTop(*l), 10 + 4 + 16);
    EXPECT_EQ(moves, (std::vector<float>{10, 4, 16}));
    EXPECT_EQ(limits, std::set<std::string>{"top"});
    h->release(480, 360);
    h->step(kFrame);  // one more inertia step, then the spring
    EXPECT_EQ(reverts, std::vector<std::string>{"up"});
    // The inertia step carries the row a little past 30 before the spring takes hold.
    EXPECT_GT(firstTop(*l), 30);
    // The spring is still under way after 280 ms and has come to rest 40 ms later.
    h->advance(280);
    EXPECT_GT(firstTop(*l), 0);
    h->advance(40);
    EXPECT_NEAR(firstTop(*l), 0, 1e-3f);
}

TEST_F(ListTest, ShortListSpringsToItsEdgeAfterEveryDrag) {
    for (const char* edge : {"top", "bottom"}) {
        SCOPED_TRACE(edge);
        reverts.clear();
        auto l = list(3, {.alignDirection = edge, .disableShift = true});
        l->initRender();
        h->advance(100);
        // Three rows are 270 high and cannot fill the screen, so a drag of any kind leaves the
        // list away from its edge and one spring brings it back.
        drag(480, 100, 0, -60, 4);
        h->advance(400);
        const auto& rows = *l->listItems->itemGroup;
        if (std::string(edge) == "top") {
            EXPECT_FLOAT_EQ(rows.contentBounds().yMin, 0);
        } else {
            EXPECT_FLOAT_EQ(rows.contentBounds().yMax, 640);
        }
        EXPECT_EQ(reverts.size(), 1u);
        l->removeSelf();
    }
}

TEST_F(ListTest, RevertScrollSpringsOnlyWhenAnEndIsInTheBand) {
    auto l = list(40);
    l->initRender();
    h->advance(100);
    // The list rests at its top with rows beyond the bottom, so there is nothing to bring back and
    // no spring is started.
    EXPECT_FALSE(l->revertScroll());
    l->scrollBy(100);
    bool done = false;
    EXPECT_TRUE(l->revertScroll([&] { done = true; }));
    EXPECT_EQ(reverts, std::vector<std::string>{"up"});
    // With the top 100 pixels down the spring lasts 100 + 500 x 100 / 640 = 178.1 ms. The callback
    // must not have come at 168.1 and must have come at 188.1.
    h->advance(100 + 500 * 100 / 640.0 - 10);  // 100 ms plus 500 ms a screen
    EXPECT_FALSE(done);
    h->advance(20);
    EXPECT_TRUE(done);
    EXPECT_NEAR(firstTop(*l), 0, 1e-3f);
}

TEST_F(ListTest, GlideFromTheTopSpeedLastsAbout77Frames) {
    // So many rows that the glide cannot reach the end, where a spring would cut it short. The
    // empty reverts below confirm that.
    auto l = list(1000);
    l->initRender();
    h->advance(100);
    h->press(480, 600);
    for (float y = 500; y >= 100; y -= 100)
        moveTo(480, y);
    // Five moves of 100 pixels each would be faster than this; the sign is negative because the
    // content goes up.
    EXPECT_FLOAT_EQ(l->velocity, -5);  // capped
    moves.clear();
    h->release(480, 100);
    // More frames than the glide lasts, so the count below covers it to its end.
    for (int i = 0; i < 120; ++i)
        h->step(kFrame);
    int moving = 0;
    for (float d : moves)
        if (d != 0) ++moving;
    EXPECT_EQ(moving, 77);
    ASSERT_FALSE(moves.empty());
    // The speed is reduced before the first step: 4.75 is 95 % of the capped 5, and it is
    // multiplied by the frame's time to give pixels.
    EXPECT_NEAR(moves.front(), -4.75 * kFrame, 1e-3);
    EXPECT_EQ(moves.size(), 78u);  // the last frame moves by 0 and ends
    EXPECT_TRUE(reverts.empty());
    // The window kept up: rows cover the band.
    const engine::Bounds rows = l->listItems->itemGroup->contentBounds();
    EXPECT_LE(rows.yMin, 0);
    EXPECT_GE(rows.yMax, 640);
}

TEST_F(ListTest, EmptyListLetsThePressThrough) {
    int below = 0;
    auto pad = engine::Rect::create(2000, 2000);
    pad->addTouchListener([&](engine::TouchEvent& t) {
        // A tap also sends its end phase, so only the beginning is counted.
        if (t.phase == engine::TouchPhase::Began) ++below;
        return true;
    });
    scene().insert(pad);
    auto l = list(0);
    l->initRender();
    h->tap(480, 300);
    EXPECT_EQ(below, 1);
}

TEST_F(ListTest, HoldThatAnswersEndsTheGestureAsATap) {
    withProbe = true;
    auto l = list(40);
    l->initRender();
    h->advance(100);
    const float y0 = 2 * kRowH + kRowH / 2;
    // The list is emptied and filled again before the hold, so the probe that answers belongs to a
    // refilled row. Clearing the map first makes sure that no probe of the old rows is used.
    probes.clear();
    l->removeAllItem();
    for (int i = 0; i < 40; ++i)
        l->addItem(record(i));
    l->initRender();
    h->advance(100);
    // Can only be set after initRender, because the probe is made together with its row.
    probes[2]->holdEnds = true;
    h->press(480, y0);
    // The hold is due between 140 and 160 ms after the press.
    h->advance(140);
    EXPECT_EQ(probes[2]->holds, 0);
    h->advance(20);
    EXPECT_EQ(probes[2]->holds, 1);
    // The release reaches the probe while the finger is still down.
    EXPECT_EQ(probes[2]->releases, std::vector<bool>{false});  // a tap at the press point
    const float y = l->listItems->y;
    moveTo(480, y0 - 200);
    h->release(480, y0 - 200);
    h->advance(300);
    EXPECT_EQ(l->listItems->y, y);  // the finger's rest is ignored
    // Lifting the finger must not send the probe a second release.
    EXPECT_EQ(probes[2]->releases.size(), 1u);
}

TEST_F(ListTest, RemovedListEndsItsListenersTimersAndTweens) {
    withProbe = true;
    auto l = list(200);
    l->initRender();
    h->advance(100);
    drag(480, 600, 0, -300, 3);  // gliding now
    h->step(kFrame);
    h->press(480, 2 * kRowH + kRowH / 2);  // a hold timer pending
    // Counted while the hold timer is pending, so removing the list must lower it by exactly that
    // one.
    const auto timers = zirvo::ManagedTimers::get().managedCount();
    l->scrollBy(-300, 500);  // a tween running
    moves.clear();
    l->removeSelf();
    EXPECT_EQ(zirvo::ManagedTimers::get().managedCount(), timers - 1);
    // The test still holds the list, so its position can be read after the removal. Neither the
    // glide nor the tween may change it from here on.
    const float y = l->listItems->y;
    h->advance(1000);
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(l->listItems->y, y);
    h->release(480, 300);
}

TEST_F(ListTest, RecordOperations) {
    auto l = list(20);
    l->initRender();
    // Reads the record at the current place, counted from 0. After an insertion, a move or a
    // removal the same number can mean another row.
    auto rowOf = [&](int i) { return l->datas[static_cast<std::size_t>(i)]->displayObject; };
    // Inserted directly below the given row.
    auto extra = record(100);
    ASSERT_TRUE(l->insertItemAbove(rowOf(2), extra));
    // Places count from 1: the records 0, 1 and 2 come first, so the new one is fourth. It is at 3
    // x 90 = 270 and pushes the following row to 360.
    EXPECT_EQ(*l->getDataIndex(extra), 4u);
    EXPECT_FLOAT_EQ(extra->displayObject->contentBounds().yMin, 3 * kRowH);
    EXPECT_FLOAT_EQ(rowOf(4)->contentBounds().yMin, 4 * kRowH);
    // The first record cannot move up.
    EXPECT_FALSE(l->changeItemIndex(rowOf(0), -1));
    EXPECT_TRUE(l->changeItemIndex(rowOf(0), 1));
    // shownRows gives current places and not the numbers the records were made with, so 0 in front
    // means that the rows on screen changed order along with the records.
    EXPECT_EQ(shownRows(*l).front(), 0);
    EXPECT_FLOAT_EQ(l->datas[1]->displayObject->contentBounds().yMin, kRowH);
    // Removing a row closes the gap.
    auto fifth = rowOf(5);
    const float below = rowOf(6)->contentBounds().yMin;
    // Takes a place counted from 1, so 6 is the row that was fetched as 5 above.
    l->removeItemAtIndex(6);
    EXPECT_TRUE(fifth->isDestroyed());
    // The row that was at 6 is now at 5 and has moved up by the height of the removed one.
    EXPECT_FLOAT_EQ(rowOf(5)->contentBounds().yMin, below - kRowH);
    // The removal happened further down, so this record keeps its place.
    EXPECT_EQ(l->getDataIndex(extra.get()).value_or(0), 4u);
    // A record that was never added has no place, which is told by an empty result and not by a
    // number.
    EXPECT_FALSE(l->getDataIndex(ListData::make(nullptr)).has_value());
}

TEST_F(ListTest, ScreenshotOfAMaskedListScrolledToTheMiddle) {
    loadAtlases();
    sky();
    const float top = 90, bottom = 600;
    auto l = NewList::create({.top = top, .bottom = bottom, .disableShift = true});
    scene().insert(l);
    l->x = 480;
    for (int i = 0; i < 200; ++i) {
        // Rows are built long after this loop pass, so the builder keeps its own copy of the
        // number.
        l->addItem(ListData::make(
            [i]() -> engine::ObjectPtr {
                auto row = ListItem::create();
                auto glow = engine::Rect::create(620, 78, 22);
                glow->fill = {0.55f, 0.62f, 1, 0.10f};
                row->insert(glow);
                auto plate = engine::Rect::create(600, 66, 18);
                plate->gradient =
                    engine::Gradient{{0.20f, 0.24f, 0.56f, 0.92f}, {0.12f, 0.14f, 0.38f, 0.92f}};
                plate->stroke = {0.60f, 0.68f, 1, 0.5f};
                plate->strokeWidth = 1.5f;
                row->insert(plate);
                auto rank = engine::Text::create(std::to_string(i + 1), "Azo Sans Md", 26);
                rank->fill = {1, 0.86f, 0.5f, 1};
                rank->x = -250;
                row->insert(rank);
                auto name =
                    engine::Text::create("Player " + std::to_string(1000 + i * 7), "Azo Sans", 24);
                name->fill = {0.93f, 0.95f, 1, 1};
                name->anchorX = 0;
                name->x = -200;
                row->insert(name);
                auto star = zirvo::TextureManager::getObject("icon_star.png", 30.0f);
                star->x = 150;
                row->insert(star);
                auto score =
                    engine::Text::create(std::to_string(98000 - i * 431), "Azo Sans Md", 24);
                score->fill = {0.93f, 0.95f, 1, 1};
                score->anchorX = 1;
                score->x = 270;
                row->insert(score);
                return row;
            },
            10));
    }
    l->initRender();
    h->advance(100);
    // Down to the middle, a little at a time so that the window keeps up.
    auto firstShown = [&] { return *l->getDataIndex(l->dataOf(l->listItems->getFirstItem())); };
    // The place counts from 1 and the loop ends when the 90th record is the first shown. Steps of
    // 38 are well under a row's height.
    while (firstShown() < 90)
        l->scrollBy(-38);
    h->advance(50);
    // The band's mask: the soft-edged line mask stretched over the band, so
    // the rows fade out at its ends.
    auto mask = std::make_shared<engine::Mask>();
    mask->file = engine::Directories::pathFor("gfx/images/hd/mask_text.png").string();
    mask->width = 600;
    mask->height = 60;
    l->mask = mask;
    // The band's middle is at (90 + 600) / 2 = 345, and the 60 high mask has to grow by 510 / 60 =
    // 8.5 to cover it.
    l->maskY = (top + bottom) / 2;
    l->maskScaleX = 680.0f / 600;
    l->maskScaleY = (bottom - top) / 60;
    auto title = engine::Text::create("Leaderboard", "Azo Sans Md", 30);
    title->fill = {0.95f, 0.96f, 1, 1};
    title->x = 480;
    title->y = 45;
    scene().insert(title);
    h->step(16);
    // Only the band shows rows: above it the sky.
    EXPECT_LT(h->pixel(480, 70).b, h->pixel(300, 300).b + 80);
    EXPECT_TRUE(h->screenshot(shot("list")));
}
