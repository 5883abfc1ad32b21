/*
 * Checks bars and groups that line up items in a column or a row. Two ways of filling them are
 * covered: addItem places at a running offset and keeps no record in items, while the addItemAt
 * calls keep records, with positions counted from 1, and lay out from those. A record's gap lies
 * after its item, towards the next one. Places are checked by contentBounds, thus by edges rather
 * than by the centred x and y.
 */
#include "ZirvoUtils/WidgetGroup.h"

#include <gtest/gtest.h>

#include "KitFixture.h"

using zirvo::HorizontalGroup;
using zirvo::HorizontalItemBar;
using zirvo::VerticalItemBar;
using zirvo::WidgetGroupUtils;

namespace {

// Top edges in record order; a bar filled by addItem yields an empty list.
std::vector<float> tops(const VerticalItemBar& bar) {
    std::vector<float> t;
    for (const auto& r : bar.items)
        t.push_back(r.object->contentBounds().yMin);
    return t;
}

std::shared_ptr<engine::Rect> row(float height = 40) {
    return engine::Rect::create(200, height);
}

}  // namespace

TEST_F(KitTest, ARowPlacesItemsAtItsRunningOffset) {
    auto bar = HorizontalItemBar::create({.gap = 10});
    scene().insert(bar);
    bar->x = 50;
    bar->y = 100;
    std::vector<std::shared_ptr<engine::Rect>> items;
    for (int i = 0; i < 3; ++i) {
        items.push_back(engine::Rect::create(100, 30));
        bar->addItem(items.back());
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(items[i]->contentBounds().xMin, 50 + 110.0f * i);
        EXPECT_FLOAT_EQ(items[i]->y, 0);
    }
    // 330 is three times width 100 plus gap 10. The 5 given with the extra item shifts it first:
    // it starts at 335, and the offset ends at 335 + 100 + 10 = 445.
    EXPECT_FLOAT_EQ(bar->currentXOffset, 330);
    auto extra = engine::Rect::create(100, 30);
    bar->addItem(extra, 5);
    EXPECT_FLOAT_EQ(extra->contentBounds().xMin, 50 + 330 + 5);
    EXPECT_FLOAT_EQ(bar->currentXOffset, 445);

    // With a background the first item starts at its left edge plus the
    // start offset.
    auto back = engine::Rect::create(300, 60);
    // The background is centred on 0, so its left edge is -150; the start offset of 10 makes -140.
    auto framed = HorizontalItemBar::create({.startOffset = 10, .background = back});
    auto first = engine::Rect::create(50, 30);
    framed->addItem(first);
    EXPECT_FLOAT_EQ(first->contentBounds().xMin, -140);
}

TEST_F(KitTest, ABackgroundSwallowsTouchesAndEmptyBarsLetThemThrough) {
    // Counts listener calls, not taps: a tap gives two, the press and the release.
    int below = 0;
    auto under = engine::Rect::create(960, 640);
    under->x = 480;
    under->y = 320;
    under->addTouchListener([&](engine::TouchEvent&) {
        ++below;
        return true;
    });
    scene().insert(under);
    auto open = VerticalItemBar::create({});
    open->addItem(row());
    scene().insert(open);
    open->x = open->y = 200;
    auto blocked = VerticalItemBar::create({.background = engine::Rect::create(200, 100)});
    scene().insert(blocked);
    blocked->x = blocked->y = 600;

    h->tap(200, 220);  // on a row of the open bar: rows take no touch
    EXPECT_EQ(below, 2);
    h->tap(600, 600);  // on the background
    EXPECT_EQ(below, 2);
    // Child 0 is the background, which carries the block. Once it is lifted, both touches of the
    // next tap get through and the count goes from 2 to 4.
    WidgetGroupUtils::removeInputBlocker(blocked->child(0));
    h->tap(600, 600);
    EXPECT_EQ(below, 4);
}

TEST_F(KitTest, AColumnStacksByOffsetAndItsRecordsEdgeToEdge) {
    auto bar = VerticalItemBar::create({.gap = 4});
    for (int i = 0; i < 3; ++i)
        bar->addItem(row());
    // Taken from itemGroup, as there are no records to go by. A row of 40 plus gap 4 moves the
    // offset by 44, to 132 after three.
    std::vector<float> offsetTops;
    for (const auto& c : bar->itemGroup->children()) {
        offsetTops.push_back(c->contentBounds().yMin);
        EXPECT_EQ(c->x, 0);
    }
    EXPECT_EQ(offsetTops, (std::vector<float>{0, 44, 88}));
    EXPECT_TRUE(bar->items.empty());  // no records from the running offset
    VerticalItemBar::_removeItem(*bar, bar->itemGroup->child(0));  // not a direct child
    EXPECT_FLOAT_EQ(bar->currentYOffset, 132);

    auto list = VerticalItemBar::create({});
    for (int i = 0; i < 3; ++i)
        list->addItemAtBottom(row(), 4);
    EXPECT_EQ(tops(*list), (std::vector<float>{0, 44, 88}));
    // The new row goes above the others, at 0 - 4 - 40 = -44, and they stay where they are.
    list->addItemAtTop(row(), 4);
    EXPECT_EQ(tops(*list), (std::vector<float>{-44, 0, 44, 88}));
    // A row added in the middle pushes the later ones on.
    list->addItemAtIndex(row(20), 4, 3);
    // The new row takes the place at 44, and those after it move by 20 + 4: from 44 to 68 and from
    // 88 to 112. Its index 3 counts from 1, while items[2] counts from 0.
    EXPECT_EQ(tops(*list), (std::vector<float>{-44, 0, 44, 68, 112}));
    EXPECT_EQ(list->items[2].index, 3u);
    // Past the end counts as the end.
    auto last = row();
    list->addItemAtIndex(last, 0, 99);
    EXPECT_EQ(list->getLastItem(), last);
    // 112 + 40 + 4: the gap of the row before applies, not the 0 passed with this one.
    EXPECT_FLOAT_EQ(last->contentBounds().yMin, 156);
}

TEST_F(KitTest, RemovingRecordsWithAndWithoutRelayout) {
    auto list = VerticalItemBar::create({});
    std::vector<std::shared_ptr<engine::Rect>> rows;
    for (int i = 0; i < 3; ++i) {
        rows.push_back(row());
        list->addItemAtBottom(rows.back(), 4);
    }
    // With true the rows after it close up, here from 88 to 44. The removed row is detached but
    // not destroyed, which lets it be added again below; removeAllItem does destroy.
    EXPECT_TRUE(list->removeItem(rows[1], true));
    EXPECT_EQ(tops(*list), (std::vector<float>{0, 44}));
    EXPECT_FALSE(rows[1]->isDestroyed());
    EXPECT_EQ(rows[1]->parent(), nullptr);
    EXPECT_FALSE(list->removeItem(rows[1]));
    EXPECT_FALSE(list->removeItemAtIndex(3));
    EXPECT_TRUE(list->removeItem(rows[0], true));  // the first: nothing moves
    EXPECT_EQ(tops(*list), (std::vector<float>{44}));

    // A removed row can be used again.
    list->addItemAtBottom(rows[1], 4);
    EXPECT_EQ(list->getItemIndex(rows[1]), 2u);
    EXPECT_EQ(list->getAtIndex(1), rows[2]);
    EXPECT_EQ(list->getAtIndex(5), nullptr);
    EXPECT_EQ(list->getItemIndex(row()), std::nullopt);
    EXPECT_EQ(list->getItemIndex(nullptr), std::nullopt);
    list->removeAllItem();
    EXPECT_TRUE(rows[1]->isDestroyed());
    EXPECT_EQ(list->getFirstItem(), nullptr);
    EXPECT_EQ(list->getLastItem(), nullptr);
}

TEST_F(KitTest, MovingARecordPlacesTheRowsBetweenAgainAlsoAtTheFirstPosition) {
    struct Case {
        const char* name;
        std::size_t from, to;
        bool silent;
        std::vector<int> order;  // the rows by their heights' order of adding
    } cases[] = {
        {"last to the top", 3, 1, false, {2, 0, 1}},
        {"first to the bottom", 1, 3, false, {1, 2, 0}},
        {"middle down", 2, 3, false, {0, 2, 1}},
        {"past the end", 1, 9, false, {1, 2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = VerticalItemBar::create({});
        scene().insert(list);
        list->y = 100;
        std::vector<std::shared_ptr<engine::Rect>> rows;
        for (float height : {10.0f, 20.0f, 30.0f}) {
            rows.push_back(row(height));
            list->addItemAtBottom(rows.back(), 2);
        }
        // The positions from and to count from 1, the order table from 0. "Last to the top" gives
        // heights 30, 10, 20 with gap 2, so tops at 100, 132 and 144; a target of 9 ends as
        // position 3.
        list->setItemIndex(rows[c.from - 1], c.to, c.silent);
        float top = 100;
        for (std::size_t p = 0; p < 3; ++p) {
            const auto& r = rows[static_cast<std::size_t>(c.order[p])];
            EXPECT_EQ(list->getAtIndex(p + 1), r);
            EXPECT_FLOAT_EQ(r->contentBounds().yMin, top) << "position " << p + 1;
            top += r->height() + 2;
        }
        list->removeSelf();
    }
    // Silent: the records move, the rows stay.
    auto list = VerticalItemBar::create({});
    auto a = row(10), b = row(20);
    list->addItemAtBottom(a);
    list->addItemAtBottom(b);
    // b stays at 10, under a, though it is now the first record: after a silent move records and
    // places no longer agree.
    list->setItemIndex(b, 1, true);
    EXPECT_EQ(list->getFirstItem(), b);
    EXPECT_FLOAT_EQ(b->contentBounds().yMin, 10);
    list->setItemIndex(row(), 1);  // not in the list: nothing
    EXPECT_EQ(list->getFirstItem(), b);
}

TEST_F(KitTest, InsertingBeyondTheEndsOfTheBar) {
    auto list = VerticalItemBar::create({});
    list->addItemAtBottom(row(40));
    list->addItemAtBottom(row(40), 10);
    auto below = row(20), above = row(20);
    // An x other than 0 shows how the calls differ: insertItemBottom keeps it, insertItemTop sets
    // it to 0. Neither adds a record. The two rows end at 80, so a gap of 5 puts the lower one at
    // 85.
    below->x = 33;
    above->x = 33;
    list->insertItemBottom(below, 5);
    list->insertItemTop(above, 5);
    EXPECT_FLOAT_EQ(below->contentBounds().yMin, 85);  // the last gap is no part of the bounds
    EXPECT_FLOAT_EQ(below->x, 33);
    EXPECT_FLOAT_EQ(above->contentBounds().yMax, -5);
    EXPECT_FLOAT_EQ(above->x, 0);
    EXPECT_EQ(above->parent(), list);
    EXPECT_EQ(list->items.size(), 2u);

    auto strip = HorizontalGroup::create();
    strip->addItemAtBottom(engine::Rect::create(50, 10), 5);
    strip->addItemAtBottom(engine::Rect::create(50, 10), 5);
    // In a row, top means left and bottom means right: the new item starts at 0 - 5 - 30 = -35.
    strip->addItemAtTop(engine::Rect::create(30, 10), 5);
    std::vector<float> lefts;
    for (const auto& r : strip->items)
        lefts.push_back(r.object->contentBounds().xMin);
    EXPECT_EQ(lefts, (std::vector<float>{-35, 0, 55}));
    auto tail = engine::Rect::create(10, 10);
    tail->y = 7;
    strip->insertItemTop(tail, 1);
    EXPECT_FLOAT_EQ(tail->contentBounds().xMax, -36);
    EXPECT_FLOAT_EQ(tail->y, 0);
}

TEST_F(KitTest, CentredGroupScalesItemsByTheirDistanceFromTheCentre) {
    // The content is 960 wide: the centre is at 480.
    struct Case {
        float x, scale;
    } cases[] = {{480, 1}, {0, 0.5f}, {960, 0.5f}, {1440, 0.01f}, {-2000, 0.01f}};
    for (const auto& c : cases) {
        auto g = HorizontalGroup::create();
        scene().insert(g);
        auto item = engine::Group::create();
        auto content = engine::Rect::create(50, 50);
        content->name = "content";
        item->insert(content);
        g->addItemAtBottom(item);
        // Set after adding, since adding places the item. The scale is 1 - distance / 960 with a
        // floor of 0.01: at x = 0 the distance is 480, giving 0.5. It goes to the child named
        // content, not to the item.
        item->x = c.x;
        g->updateOrder();
        EXPECT_FLOAT_EQ(content->xScale, c.scale) << c.x;
        EXPECT_FLOAT_EQ(content->yScale, c.scale);
        g->removeSelf();
    }
    // The item nearest the centre ends in front.
    auto g = HorizontalGroup::create();
    scene().insert(g);
    std::vector<engine::GroupPtr> items;
    for (float x : {480.0f, 100.0f, 700.0f}) {
        auto item = engine::Group::create();
        item->insert(engine::Rect::create(10, 10));
        g->addItemAtBottom(item);
        item->x = x;
        items.push_back(item);
    }
    // The distances are 0, 380 and 220, so the item at 100 goes to the back and the one at 480 to
    // the front. These items have no child named content, which updateOrder must accept.
    g->updateOrder();
    const auto& kids = g->itemGroup->children();
    EXPECT_EQ(kids.back(), items[0]);
    EXPECT_EQ(kids.front(), items[1]);
}

// Target and result both count from 1. Target 0 acts as 1 and 9 as the end; an element not in the
// list changes nothing and gives nullopt. The target is the place in the finished list: moving 1
// to 4 makes 2, 3, 4, 1.
TEST(MoveInList, MovesAndGivesTheFormerPosition) {
    struct Case {
        int element;
        std::size_t to;
        std::optional<std::size_t> from;
        std::vector<int> after;
    } cases[] = {
        {3, 1, 3, {3, 1, 2, 4}}, {1, 4, 1, {2, 3, 4, 1}}, {2, 2, 2, {1, 2, 3, 4}},
        {2, 0, 2, {2, 1, 3, 4}}, {4, 9, 4, {1, 2, 3, 4}}, {7, 1, std::nullopt, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        std::vector<int> list{1, 2, 3, 4};
        EXPECT_EQ(zirvo::moveInList(list, c.to, [&](int v) { return v == c.element; }), c.from);
        EXPECT_EQ(list, c.after);
    }
}
