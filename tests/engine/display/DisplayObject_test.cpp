/*
 * Checks a tree of display objects: placement and bounds, text measuring and editing, parent and
 * child links, destruction, and touch dispatch. Many tests run a table of cases, and floats are
 * compared within a small tolerance. Groups own their children through shared pointers; insert
 * moves an object between parents, detach releases it alive, and removeSelf destroys it for good.
 * Text sizes come from one measurer shared by the whole process, so the test that installs one
 * clears it at the end.
 */
#include "engine/display/DisplayObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// An absolute tolerance, needed because a quarter turn computed in floats does not give an exact 0
// or 1.
constexpr float kEps = 1e-3f;

void expectPoint(Point got, Point want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, kEps) << what;
    EXPECT_NEAR(got.y, want.y, kEps) << what;
}

void expectBounds(const Bounds& got, const Bounds& want, const std::string& what) {
    EXPECT_NEAR(got.xMin, want.xMin, kEps) << what;
    EXPECT_NEAR(got.yMin, want.yMin, kEps) << what;
    EXPECT_NEAR(got.xMax, want.xMax, kEps) << what;
    EXPECT_NEAR(got.yMax, want.yMax, kEps) << what;
}

// Lists the direct children in index order, from the back to the front.
std::vector<std::string> names(const Group& g) {
    std::vector<std::string> out;
    for (const auto& c : g.children())
        out.push_back(c->name);
    return out;
}

// Returns the same object with its concrete type kept, so a new object can be named and inserted
// in one expression.
template <typename T>
std::shared_ptr<T> named(std::shared_ptr<T> o, std::string n) {
    o->name = std::move(n);
    return o;
}

}  // namespace

// A rect placed by position, scale, rotation and anchor, optionally inside a
// moved and mirrored group: where its local origin lands, where a local point
// lands, its content bounds, and that content -> local -> content round-trips.
TEST(DisplayTransform, LeafPlacementTable) {
    struct Case {
        std::string what;
        // The rows below fill these in order: size, position, scale, rotation in degrees, anchor.
        // The local origin is the anchor point, so local (0, 0) lands at (x, y) when there is no
        // parent.
        float w, h, x, y, xs, ys, rot, ax, ay;
        bool inMirroredGroup;  // parent at (100, 0) with xScale -1
        Point local;           // a local point and where it must land
        Point localInContent;
        Bounds bounds;
    };
    // Scale comes first, then rotation, then position. In the combined row, local (10, 0) is
    // doubled to (20, 0), turned to (0, 20) and moved by (5, 5) to (5, 25). The 40 by 20 rect
    // becomes 80 by 20, turns into x -20..0 and y 0..80, and ends as {-15, 5, 5, 85}.
    const std::vector<Case> cases = {
        {"centred",
         100,
         50,
         10,
         20,
         1,
         1,
         0,
         0.5f,
         0.5f,
         false,
         {0, 0},
         {10, 20},
         {-40, -5, 60, 45}},
        {"top-left anchor",
         100,
         50,
         10,
         20,
         1,
         1,
         0,
         0,
         0,
         false,
         {5, 5},
         {15, 25},
         {10, 20, 110, 70}},
        {"bottom-right anchor, x doubled",
         100,
         50,
         10,
         20,
         2,
         1,
         0,
         1,
         1,
         false,
         {-10, 0},
         {-10, 20},
         {-190, -30, 10, 20}},
        {"quarter turn is clockwise",
         100,
         50,
         0,
         0,
         1,
         1,
         90,
         0.5f,
         0.5f,
         false,
         {10, 0},
         {0, 10},
         {-25, -50, 25, 50}},
        {"turn, scale and anchor together",
         40,
         20,
         5,
         5,
         2,
         1,
         90,
         0,
         0,
         false,
         {10, 0},
         {5, 25},
         {-15, 5, 5, 85}},
        {"negative scale mirrors",
         10,
         10,
         0,
         0,
         -1,
         1,
         0,
         0,
         0,
         false,
         {3, 0},
         {-3, 0},
         {-10, 0, 0, 10}},
        {"inside a mirrored group",
         10,
         10,
         10,
         0,
         1,
         1,
         0,
         0,
         0,
         true,
         {2, 3},
         {88, 3},
         {80, 0, 90, 10}},
    };
    for (const auto& c : cases) {
        auto r = Rect::create(c.w, c.h);
        r->x = c.x, r->y = c.y, r->xScale = c.xs, r->yScale = c.ys, r->rotation = c.rot;
        r->anchorX = c.ax, r->anchorY = c.ay;
        auto g = Group::create();
        // The group's transform applies after the rect's own: local (2, 3) is (12, 3) in the
        // group, and the mirror makes it 100 - 12 = 88. The edges 10 and 20 land on 90 and 80, so
        // the bounds must be sorted again to keep xMin below xMax.
        if (c.inMirroredGroup) {
            g->x = 100;
            g->xScale = -1;
            g->insert(r);
        }
        expectPoint(r->localToContent(c.local), c.localInContent, c.what + ": localToContent");
        expectPoint(r->contentToLocal(c.localInContent), c.local, c.what + ": contentToLocal");
        expectBounds(r->contentBounds(), c.bounds, c.what + ": bounds");
        // Starts from content points, some of them outside the rect, since the conversion must not
        // depend on a hit.
        for (Point p : {Point{0, 0}, Point{-7.5f, 12}, Point{300, -40}})
            expectPoint(r->localToContent(r->contentToLocal(p)), p, c.what + ": round trip");
    }
}

// A collapsed object must not divide by zero: content -> local gives the input
// back, local -> content collapses onto the anchor point.
TEST(DisplayTransform, ZeroScaleIsSafe) {
    struct Case {
        float xs, ys;
    };
    // A single zero scale is enough to make the transform impossible to invert, so each axis is
    // tried alone and then both.
    for (auto c : {Case{0, 1}, Case{1, 0}, Case{0, 0}}) {
        auto g = Group::create();
        g->x = 30;
        auto r = Rect::create(20, 20);
        r->x = 5, r->y = 6, r->xScale = c.xs, r->yScale = c.ys;
        g->insert(r);
        const std::string what = "scale " + std::to_string(c.xs) + "," + std::to_string(c.ys);
        Point back = r->contentToLocal({12, 34});
        EXPECT_TRUE(std::isfinite(back.x) && std::isfinite(back.y)) << what;
        // The whole point comes back, not just the collapsed axis. With scale 1,0 the x axis could
        // still be inverted to 12 - 35 = -23, yet 12 is expected.
        expectPoint(back, {12, 34}, what);
        // Only with both scales at zero is everything one point: 30 from the group plus 5 gives x
        // = 35, and y is 6. With scale 0,1 the rect is still a segment, from y -4 to 16.
        if (c.xs == 0 && c.ys == 0) {
            expectPoint(r->localToContent({7, 7}), {35, 6}, what);
            expectBounds(r->contentBounds(), {35, 6, 35, 6}, what);
        }
    }
}

// Bounds are in content coordinates with every ancestor applied, while width and height are the
// object's own, before its scale.
TEST(DisplayBounds, KindsTable) {
    auto emptyGroup = Group::create();
    emptyGroup->x = 5, emptyGroup->y = 7;

    // In group coordinates the first rect covers -10..10 both ways and the second covers x 30..40,
    // y 0..10. Their union is x -10..40, y -10..10, which the position (10, 10) turns into {0, 0,
    // 50, 20}.
    auto group = Group::create();
    group->x = 10, group->y = 10;
    group->anchorX = group->anchorY = 0;  // ignored by groups
    auto a = Rect::create(20, 20);        // centred on the group origin
    auto b = Rect::create(10, 10);
    b->x = 30, b->y = 0, b->anchorX = b->anchorY = 0;
    group->insert(a);
    group->insert(b);

    // The circle of radius 1 covers x 4..6 in the outer group, and the doubling makes that 8..12.
    // The outer group still reports a width of 2.
    auto outer = Group::create();
    outer->xScale = outer->yScale = 2;
    auto inner = Group::create();
    inner->x = 5;
    auto dot = Circle::create(1);
    inner->insert(dot);
    outer->insert(inner);

    // A container's size is the one it was created with, so it has bounds even without children.
    // The anchor shifts that rectangle about (200, 100).
    auto centred = Container::create(100, 60);
    centred->x = 200, centred->y = 100;
    auto cornered = Container::create(100, 60);
    cornered->x = 200, cornered->y = 100, cornered->anchorX = cornered->anchorY = 0;
    auto wide = Rect::create(1000, 10);  // clipped: does not widen the container
    cornered->insert(wide);

    auto line = Line::create({{10, 10}, {30, 40}, {20, 5}});

    // Frames are given as x, y, width, height and are numbered from 1, so frame 2 is the 8 by 24
    // one. Centred on 0, it spans {-4, -12, 4, 12}.
    auto sheet = std::make_shared<ImageSheet>("sheet.png", 64, 64,
                                              std::vector<RectF>{{0, 0, 32, 16}, {32, 0, 8, 24}});
    auto sprite = Sprite::create(sheet, 2);
    sprite->x = sprite->y = 0;

    struct Case {
        std::string what;
        // Held as a base pointer, so one loop can check different kinds of object.
        ObjectPtr obj;
        Bounds bounds;
        float w, h;
    };
    const std::vector<Case> cases = {
        {"empty group sits at its position", emptyGroup, {5, 7, 5, 7}, 0, 0},
        {"group is the union of its children", group, {0, 0, 50, 20}, 50, 20},
        {"nested groups scale their children",
         outer,
         {8, -2, 12, 2},
         2,
         2},  // own size is unscaled
        {"container keeps its rectangle", centred, {150, 70, 250, 130}, 100, 60},
        {"container with corner anchor", cornered, {200, 100, 300, 160}, 100, 60},
        {"line spans its points", line, {10, 5, 30, 40}, 20, 35},
        {"sprite takes the frame size", sprite, {-4, -12, 4, 12}, 8, 24},
    };
    for (const auto& c : cases) {
        expectBounds(c.obj->contentBounds(), c.bounds, c.what);
        EXPECT_NEAR(c.obj->width(), c.w, kEps) << c.what;
        EXPECT_NEAR(c.obj->height(), c.h, kEps) << c.what;
    }
}

TEST(DisplayBounds, ContainerChildrenStartAtItsCentre) {
    for (float anchor : {0.0f, 0.5f, 1.0f}) {
        auto box = Container::create(100, 60);
        box->x = 200, box->y = 100, box->anchorX = box->anchorY = anchor;
        auto child = Circle::create(2);
        box->insert(child);
        // The anchor moves the rectangle, and the child origin moves with its centre: anchor 0
        // gives (250, 130), 0.5 gives (200, 100) and 1 gives (150, 70). A container's own local
        // origin is that centre too, unlike a rect's, which is its anchor point.
        Point centre{200 + (0.5f - anchor) * 100, 100 + (0.5f - anchor) * 60};
        expectPoint(child->localToContent({0, 0}), centre, "anchor " + std::to_string(anchor));
        expectPoint(box->localToContent({0, 0}), centre, "container origin");
    }
}

TEST(DisplayBounds, SpriteFrameOutsideTheSheetKeepsTheCurrentFrame) {
    auto sheet = std::make_shared<ImageSheet>("s.png", 16, 16, std::vector<RectF>{{0, 0, 16, 8}});
    auto s = Sprite::create(sheet);
    // The sheet has one frame, so 0 and 2 are the nearest numbers on either side of the valid
    // range. A refused number leaves both the frame and the size as they were.
    for (std::size_t bad : {std::size_t{0}, std::size_t{2}}) {
        s->setFrame(bad);
        EXPECT_EQ(s->frame, 1u);
        EXPECT_EQ(s->width(), 16);
        EXPECT_EQ(s->height(), 8);
    }
}

namespace {
// Half the font size per byte, one font size high; wraps to whole lines.
class FakeMeasurer : public TextMeasurer {
  public:
    Point measure(const std::string& text, const std::string&, float size,
                  float wrapWidth) override {
        float w = static_cast<float>(text.size()) * size / 2;
        // A wrap width of 0 means no wrapping, and a text that fits keeps its own width rather
        // than taking the wrap width.
        if (wrapWidth > 0 && w > wrapWidth) return {wrapWidth, size * std::ceil(w / wrapWidth)};
        return {w, size};
    }
};
}  // namespace

TEST(DisplayText, MeasuresThroughTheGlobalMeasurer) {
    // Without a measurer a text has no size, which is expected to be 0 by 0 rather than a failure.
    setTextMeasurer(nullptr);
    auto bare = Text::create("hello", "Lato", 20);
    EXPECT_EQ(bare->width(), 0);
    EXPECT_EQ(bare->height(), 0);

    setTextMeasurer(std::make_shared<FakeMeasurer>());
    auto t = Text::create("hello", "Lato", 20);
    EXPECT_EQ(t->width(), 50);
    EXPECT_EQ(t->height(), 20);
    // Each change must show in the next width: 2 bytes at size 20 give 20, and at size 10 they
    // give 10.
    t->setText("hi");
    EXPECT_EQ(t->width(), 20);
    t->setFontSize(10);
    EXPECT_EQ(t->width(), 10);
    t->setText("abcdefghij");  // 50 wide, wrapped to 20: three lines
    t->setWrapWidth(20);
    EXPECT_EQ(t->width(), 20);
    EXPECT_EQ(t->height(), 30);
    t->setWidth(500);  // a text is scaled, never sized
    EXPECT_EQ(t->width(), 20);

    // A field keeps the box it was created with; measured as plain text, "typed" would be 50 by
    // 20.
    auto field = TextField::create(200, 40, "Lato", 20);
    field->setText("typed");
    EXPECT_EQ(field->width(), 200);
    EXPECT_EQ(field->height(), 40);
    // The measurer outlives the test, so later tests would otherwise get the fake sizes.
    setTextMeasurer(nullptr);
}

TEST(DisplayText, FieldEditingIsUtf8Aware) {
    struct Case {
        std::string start;
        int backspaces;
        std::string insert;
        std::string want;
        int edits;
    };
    // A backspace takes one whole character: the lead byte and the continuation bytes after it,
    // provided the sequence is complete. Broken input loses a single byte, so "a\x80\x80" keeps
    // one stray byte and nothing before it is swallowed.
    const std::vector<Case> cases = {
        {"ab", 1, "", "a", 1},
        {"a\xC3\xA9", 1, "", "a", 1},          // two-byte letter
        {"a\xE2\x82\xAC", 1, "", "a", 1},      // three-byte sign
        {"x\xF0\x9F\x98\x80", 1, "", "x", 1},  // four-byte symbol
        {"\xC3\xA9\xC3\xA9", 2, "", "", 2},
        {"", 1, "", "", 0},  // nothing to erase, nothing reported
        {"ab", 0, "\xC3\xA9t\xC3\xA9", "ab\xC3\xA9t\xC3\xA9", 1},
        {"ab", 0, "", "ab", 0},
        {"a\x80\x80", 1, "", "a\x80", 1},  // stray bytes go one at a time
        {"\xE2\x82", 1, "", "\xE2", 1},    // a cut-off sign too
    };
    for (const auto& c : cases) {
        auto f = TextField::create(100, 30, "Lato", 16);
        f->setText(c.start);
        int edits = 0;
        // Attached after setText, so only backspace and insert are counted. Inserting several
        // letters is one edit, while an empty insert or a backspace on an empty field is none.
        f->onEdit = [&](const std::string& phase) {
            EXPECT_EQ(phase, "editing");
            ++edits;
        };
        for (int i = 0; i < c.backspaces; ++i)
            f->backspace();
        f->insert(c.insert);
        EXPECT_EQ(f->text(), c.want) << "start '" << c.start << "'";
        EXPECT_EQ(edits, c.edits) << "start '" << c.start << "'";
    }
}

TEST(DisplayTree, ReparentingMovesWithoutDestroying) {
    auto a = Group::create();
    auto b = Group::create();
    auto r = named(Rect::create(1, 1), "r");
    int destroyed = 0;
    r->onDestroy = [&] { ++destroyed; };

    a->insert(r);
    b->insert(named(Rect::create(1, 1), "b0"));
    b->insert(named(Rect::create(1, 1), "b1"));
    // Inserting into a new parent takes the object out of the old one, so it is never in two
    // groups. Indexes start at 0, so 1 puts it between b0 and b1.
    b->insert(1, r);
    EXPECT_EQ(a->numChildren(), 0u);
    EXPECT_EQ(names(*b), (std::vector<std::string>{"b0", "r", "b1"}));
    EXPECT_EQ(r->parent(), b);

    b->insert(r);  // same parent: moves to the top
    EXPECT_EQ(names(*b), (std::vector<std::string>{"b0", "b1", "r"}));
    b->insert(0, r);
    EXPECT_EQ(names(*b), (std::vector<std::string>{"r", "b0", "b1"}));
    b->insert(99, r);  // past the end appends
    EXPECT_EQ(names(*b), (std::vector<std::string>{"b0", "b1", "r"}));

    // Detaching only cuts the link: the object loses its parent, onDestroy does not run, and a
    // second call returns false because there is nothing left to detach.
    EXPECT_TRUE(b->detach(r));
    EXPECT_FALSE(b->detach(r));
    EXPECT_EQ(r->parent(), nullptr);
    EXPECT_FALSE(r->isDestroyed());
    EXPECT_EQ(destroyed, 0);
}

TEST(DisplayTree, InsertRefusesCyclesAndDestroyedObjects) {
    auto root = Group::create();
    auto mid = Group::create();
    auto leaf = Rect::create(1, 1);
    root->insert(mid);
    mid->insert(leaf);

    // A cycle would make a walk up the parents endless, and groups that own each other would keep
    // themselves alive. The refusal gives no error here; it shows only in the unchanged tree.
    mid->insert(root);  // an ancestor
    mid->insert(mid);   // itself
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_EQ(mid->parent(), root);
    EXPECT_EQ(mid->numChildren(), 1u);

    auto gone = Rect::create(1, 1);
    gone->removeSelf();
    root->insert(gone);
    EXPECT_FALSE(root->indexOf(gone.get()));

    auto deadGroup = Group::create();
    deadGroup->removeSelf();
    // The refusal has to come before the leaf is taken from its old parent, or the leaf would end
    // up in neither group.
    deadGroup->insert(leaf);
    EXPECT_EQ(leaf->parent(), mid);
}

TEST(DisplayTree, RemoveSelfDestroysTheSubtreeOnce) {
    auto root = Group::create();
    auto g = named(Group::create(), "g");
    auto c1 = named(Rect::create(1, 1), "c1");
    auto sub = named(Group::create(), "sub");
    auto c2 = named(Rect::create(1, 1), "c2");
    root->insert(g);
    g->insert(c1);
    g->insert(sub);
    sub->insert(c2);

    std::vector<std::string> order;
    // The callback copies the name instead of capturing the pointer, which would let an object own
    // itself through its own callback. The temporary vector goes away after the loop, so it does
    // not keep g alive either.
    for (const ObjectPtr& o : std::vector<ObjectPtr>{g, c1, sub, c2})
        o->onDestroy = [&order, n = o->name] { order.push_back(n); };
    bool listenerCalled = false;
    c1->addTouchListener([&](TouchEvent&) { return listenerCalled = true; });

    std::weak_ptr<DisplayObject> watch = g;
    g.reset();  // the parent holds the last reference
    // The pointer returned by lock() keeps g alive until removeSelf has finished, even though the
    // parent drops its reference on the way. After this statement nothing owns g, which is why the
    // weak pointer has expired below.
    watch.lock()->removeSelf();
    EXPECT_EQ(root->numChildren(), 0u);
    // Children go last to first, and each one's own children go before it: sub is last in g, so c2
    // goes, then sub, then c1, and g itself comes at the end.
    EXPECT_EQ(order, (std::vector<std::string>{"c2", "sub", "c1", "g"}));
    // The test still holds these three, so the objects exist but stay marked as destroyed, and
    // another removeSelf must not run their callbacks again.
    for (const ObjectPtr& o : std::vector<ObjectPtr>{c1, sub, c2}) {
        EXPECT_TRUE(o->isDestroyed()) << o->name;
        o->removeSelf();
    }
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(order.size(), 4u) << "onDestroy runs once per object";

    TouchEvent e;
    // The listener would have returned true, so the false result shows that a destroyed object no
    // longer passes touches on.
    EXPECT_FALSE(c1->dispatchTouch(e));
    EXPECT_FALSE(listenerCalled);
}

TEST(DisplayTree, RemoveAllChildrenGoesLastToFirst) {
    auto g = Group::create();
    std::vector<std::string> order;
    for (std::string n : {"a", "b", "c", "d"}) {
        auto r = named(Rect::create(1, 1), n);
        r->onDestroy = [&order, n] { order.push_back(n); };
        g->insert(r);
    }
    // A child that removes a sibling while going: each still goes exactly once.
    g->child(2)->onDestroy = [&order, g] {
        order.push_back("c");
        g->child(0)->removeSelf();
    };
    // First d goes, then c, whose callback removes a at once; b is left for last. The loop must
    // therefore cope with a list that shrinks under it by more than the child it is removing.
    g->removeAllChildren();
    EXPECT_EQ(order, (std::vector<std::string>{"d", "c", "a", "b"}));
    EXPECT_EQ(g->numChildren(), 0u);
    EXPECT_FALSE(g->isDestroyed());
}

// The front is the end of the child list and the back is index 0. The other children keep their
// order, and moving one that is already in place changes nothing.
TEST(DisplayTree, FrontAndBackTable) {
    struct Case {
        std::string who;
        bool front;
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        {"a", true, {"b", "c", "a"}},  {"b", true, {"a", "c", "b"}},  {"c", true, {"a", "b", "c"}},
        {"c", false, {"c", "a", "b"}}, {"b", false, {"b", "a", "c"}}, {"a", false, {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        auto g = Group::create();
        for (std::string n : {"a", "b", "c"})
            g->insert(named(Rect::create(1, 1), n));
        auto o = g->findByName(c.who);
        c.front ? o->toFront() : o->toBack();
        EXPECT_EQ(names(*g), c.want) << c.who << (c.front ? " to front" : " to back");
    }
    auto orphan = Rect::create(1, 1);
    orphan->toFront();  // no parent: nothing to do
    orphan->toBack();
}

TEST(DisplayTree, FindByNameIsDepthFirst) {
    auto root = Group::create();
    auto first = named(Group::create(), "first");
    auto deep = named(Rect::create(1, 1), "target");
    auto later = named(Rect::create(1, 1), "target");
    root->insert(first);
    first->insert(deep);
    root->insert(later);
    // The first group is searched to its full depth before its sibling, so the nested object wins
    // over the one directly under the root.
    EXPECT_EQ(root->findByName("target"), deep);
    EXPECT_EQ(root->findByName("first"), first);
    EXPECT_EQ(root->findByName("none"), nullptr);
}

TEST(DisplayTree, VisibilityAndAlphaThroughAncestors) {
    auto root = Group::create();
    auto g = Group::create();
    auto r = Rect::create(1, 1);
    root->insert(g);
    g->insert(r);
    root->alpha = 0.5f;
    g->alpha = 0.5f;
    r->alpha = 0.8f;
    // Alpha multiplies down the tree: 0.5 * 0.5 * 0.8 = 0.2.
    EXPECT_NEAR(r->alphaInTree(), 0.2f, kEps);
    EXPECT_TRUE(r->isVisibleInTree());
    // Hiding an ancestor hides the object in the tree but leaves the object's own flag alone, so
    // showing the root again restores it.
    root->isVisible = false;
    EXPECT_FALSE(r->isVisibleInTree());
    EXPECT_TRUE(r->isVisible);
}

TEST(DisplayTouch, ListenersNewestFirstUntilHandled) {
    auto r = Rect::create(1, 1);
    std::vector<std::string> calls;
    // Returning true marks the touch as handled and ends the dispatch. This listener was added
    // first, so it runs only if the newer ones return false.
    ListenerId oldest = r->addTouchListener([&](TouchEvent&) {
        calls.push_back("oldest");
        return true;
    });
    ListenerId middle = 0;
    middle = r->addTouchListener([&](TouchEvent&) {
        calls.push_back("middle");
        return false;
    });
    r->addTouchListener([&](TouchEvent& e) {
        calls.push_back("newest");
        // The event was created empty, so dispatchTouch itself fills in the target, as a weak
        // pointer.
        EXPECT_EQ(e.target.lock(), r);
        r->removeTouchListener(middle);  // removed during dispatch: skipped
        return false;
    });
    // Ids start above 0, so 0 can stand for no listener.
    EXPECT_NE(oldest, 0u);
    TouchEvent e;
    EXPECT_TRUE(r->dispatchTouch(e));
    EXPECT_EQ(calls, (std::vector<std::string>{"newest", "oldest"}));
    EXPECT_FALSE(r->removeTouchListener(middle));
    EXPECT_TRUE(r->removeTouchListener(oldest));
    calls.clear();
    // Only the newest listener is left and it returns false, so the touch counts as not handled.
    // It also tries to remove the middle one again, which has no effect.
    EXPECT_FALSE(r->dispatchTouch(e));
    EXPECT_EQ(calls, (std::vector<std::string>{"newest"}));
}
