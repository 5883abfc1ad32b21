/*
 * Tests the base widget: how touches reach its hooks, who holds a finger's focus, which display
 * state is shown, how edges turn into positions, and the attention pulse. A touch runs from the
 * harness through the stage to onTouch and on to onPress, onDrag or onRelease, and what the hook
 * returns decides whether objects below get the touch too. Probe logs its hook calls and returns a
 * preset answer, so the tests can follow that path. The alignment tests send no touches; they pass
 * edges and read bounds or positions back.
 */
#include "ZirvoUtils/Widget.h"

#include <gtest/gtest.h>

#include <cmath>

#include "KitFixture.h"

using engine::TouchPhase;
using zirvo::Edges;
using zirvo::Widget;

namespace {

// A widget that records its hooks and answers them as told.
class Probe : public Widget {
  public:
    using Widget::Widget;
    // The three hooks share note, whose result is the hook's own answer: true keeps the touch from
    // objects below, false passes it on.
    bool onPress(engine::TouchEvent& e) override { return note("press", e); }
    bool onDrag(engine::TouchEvent& e) override { return note("drag", e); }
    bool onRelease(engine::TouchEvent& e) override { return note("release", e); }
    bool note(const char* what, engine::TouchEvent& e) {
        calls.push_back(std::string(what) + (e.phase == TouchPhase::Cancelled ? "(cancel)" : ""));
        lastId = e.id;
        return answer;
    }
    std::vector<std::string> calls;
    engine::TouchId lastId = 99;
    bool answer = true;
};

// The rect gives the widget its touch area: at (200, 200) it covers 150 to 250 across and 175 to
// 225 down. With noTouch the widget gets no listener of its own.
std::shared_ptr<Probe> probeAt(engine::Group& parent, float x, float y, bool noTouch = false) {
    auto p = std::make_shared<Probe>(noTouch);
    p->insert(engine::Rect::create(100, 50));
    parent.insert(p);
    p->x = x;
    p->y = y;
    return p;
}

}  // namespace

TEST_F(KitTest, PhasesReachTheHooksAndCancelCountsAsRelease) {
    auto p = probeAt(scene(), 200, 200);
    h->press(200, 200);
    h->move(210, 200);
    h->release(210, 200);
    h->press(200, 200);
    h->touch(TouchPhase::Cancelled, 200, 200);
    EXPECT_EQ(p->calls,
              (std::vector<std::string>{"press", "drag", "release", "press", "release(cancel)"}));
}

TEST_F(KitTest, AnUnhandledTouchGoesOnBelowAndAHandledOneDoesNot) {
    std::vector<std::string> below;
    auto under = engine::Rect::create(400, 400);
    under->x = 200;
    under->y = 200;
    // Inserted before the probe, so it lies beneath and sees a touch when the probe declines it.
    // Two entries are the press and release of one tap.
    under->addTouchListener([&](engine::TouchEvent&) {
        below.push_back("under");
        return true;
    });
    scene().insert(under);
    auto p = probeAt(scene(), 200, 200);

    p->answer = false;
    h->tap(200, 200);
    EXPECT_EQ(below.size(), 2u);
    p->answer = true;
    below.clear();
    h->tap(200, 200);
    EXPECT_TRUE(below.empty());
}

TEST_F(KitTest, AWidgetTakesTouchesHoweverTransparent) {
    struct Case {
        const char* what;
        float widgetAlpha, parentAlpha, faceAlpha;
        bool visible, takes;
    };
    const Case cases[] = {
        {"opaque", 1, 1, 1, true, true},
        {"the widget at alpha 0", 0, 1, 1, true, true},
        {"its face at alpha 0", 1, 1, 0, true, true},
        {"inside a group at alpha 0", 1, 0, 1, true, true},
        {"hidden", 1, 1, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene().removeAllChildren();
        auto holder = engine::Group::create();
        holder->alpha = c.parentAlpha;
        scene().insert(holder);
        auto p = probeAt(*holder, 200, 200);
        p->alpha = c.widgetAlpha;
        // Child 0 is the rect from probeAt. Alpha is tried on widget, face and enclosing group
        // separately, as any of them could drop the touch; being hidden is what does drop it.
        p->child(0)->alpha = c.faceAlpha;
        p->isVisible = c.visible;
        h->tap(200, 200);
        EXPECT_EQ(!p->calls.empty(), c.takes);
    }
    // A plain object at alpha 0 still takes nothing.
    auto plain = engine::Rect::create(50, 50);
    plain->x = plain->y = 500;
    plain->alpha = 0;
    bool touched = false;
    plain->addTouchListener([&](engine::TouchEvent&) { return touched = true; });
    scene().insert(plain);
    h->tap(500, 500);
    EXPECT_FALSE(touched);
}

TEST_F(KitTest, AWidgetWithoutItsOwnListenerTakesTouchesOnlyThroughAnOwner) {
    auto p = probeAt(scene(), 200, 200, /*noTouch=*/true);
    h->tap(200, 200);
    EXPECT_TRUE(p->calls.empty());

    auto plane = engine::Rect::create(960, 640);
    plane->x = 480;
    plane->y = 320;
    // Almost invisible but not 0, since a plain object at alpha 0 gets no touch.
    plane->alpha = 0.01f;
    // Held weakly, so the plane's listener does not keep the widget alive; once the widget is
    // gone, the listener returns false and the touch passes on.
    std::weak_ptr<Probe> weak = p;
    plane->addTouchListener([weak](engine::TouchEvent& e) {
        auto w = weak.lock();
        return w && w->onTouch(e);
    });
    scene().insert(plane);
    // Far outside the probe's own box, so its calls must have come through the plane.
    h->tap(700, 500);
    EXPECT_EQ(p->calls, (std::vector<std::string>{"press", "release"}));
}

TEST_F(KitTest, BoundsTestIncludesTheEdgesAndFailsForARemovedObject) {
    auto r = engine::Rect::create(100, 50);
    r->x = 200;
    r->y = 200;
    scene().insert(r);
    struct Case {
        float x, y;
        bool inside;
    } cases[] = {{150, 175, true},
                 {250, 225, true},
                 {200, 200, true},
                 {250.5f, 200, false},
                 {200, 174.5f, false}};
    for (const auto& c : cases)
        EXPECT_EQ(Widget::isWithinBounds(*r, c.x, c.y), c.inside) << c.x << "," << c.y;
    // Off the stage, even the point in the middle counts as outside.
    r->removeSelf();
    EXPECT_FALSE(Widget::isWithinBounds(*r, 200, 200));
}

TEST_F(KitTest, FocusTakesTheTouchAndTheRegistryNamesTheHolder) {
    auto a = probeAt(scene(), 200, 200);
    auto b = probeAt(scene(), 600, 200);
    auto& registry = Widget::currentFocusedObject();
    h->input().setMultitouch(true);

    // gainFocus sets the flag, stores the touch id, enters the widget in the registry and directs
    // that finger to it in the input. The checks below take these one by one.
    a->gainFocus(7);
    EXPECT_TRUE(a->isFocused);
    EXPECT_EQ(a->touchId, 7);
    EXPECT_EQ(registry.at(7).lock(), a);
    EXPECT_EQ(h->input().focusOf(7), a);
    // A touch with that id goes to the holder wherever it is.
    h->press(600, 200, 7);
    EXPECT_EQ(a->calls, (std::vector<std::string>{"press"}));
    EXPECT_TRUE(b->calls.empty());

    // A container takes the finger over: the child's later release leaves the
    // container's entry and focus alone.
    b->gainFocus(7);
    // Clears a's own flag and nothing more: a release must compare the registered holder with
    // itself before erasing, or b would lose a finger it is still using.
    a->releaseFocus();
    EXPECT_FALSE(a->isFocused);
    EXPECT_EQ(a->touchId, 7);  // kept
    EXPECT_EQ(registry.at(7).lock(), b);
    EXPECT_EQ(h->input().focusOf(7), b);
    b->releaseFocus();
    EXPECT_EQ(registry.count(7), 0u);
    EXPECT_EQ(h->input().focusOf(7), nullptr);
    b->releaseFocus();  // not focused: nothing

    // With a target: the touch goes to the target, the registry is untouched.
    a->gainFocusWithTarget(b, 3);
    EXPECT_TRUE(b->isFocused);
    EXPECT_EQ(registry.count(3), 0u);
    h->press(200, 200, 3);
    EXPECT_EQ(b->calls, (std::vector<std::string>{"press"}));
    a->releaseFocusWithTarget(b);
    EXPECT_FALSE(b->isFocused);
    EXPECT_EQ(h->input().focusOf(3), nullptr);
}

TEST_F(KitTest, DisplayStatesShowExactlyOneObject) {
    auto w = Widget::create();
    scene().insert(w);
    auto up = engine::Rect::create(10, 10), down = engine::Rect::create(10, 10);
    up->x = 40;
    down->isVisible = false;
    // A null object adds no state, as hasDisplayState shows for "none". The others become children
    // and are moved to the widget's origin, which is why up started at 40.
    w->addDisplayStates({{"up", up}, {"down", down}, {"none", nullptr}});
    EXPECT_EQ(up->parent(), w);
    EXPECT_EQ(up->x, 0);
    EXPECT_TRUE(up->isVisible);  // visibility untouched until a state is shown
    EXPECT_FALSE(w->hasDisplayState("none"));

    w->setDisplayState("down");
    EXPECT_FALSE(up->isVisible);
    EXPECT_TRUE(down->isVisible);
    EXPECT_EQ(w->displayState, "down");

    // "up" and "over" now name the same object. Showing "over" must not leave it hidden as the
    // object of "up", so hiding has to come before showing or go by object, not by name.
    w->copyDisplayState("up", "over");
    w->setDisplayState("over");
    EXPECT_TRUE(up->isVisible);
    EXPECT_FALSE(down->isVisible);
    EXPECT_EQ(w->numChildren(), 2u);  // copying inserts nothing

    // FAIL is reached when nothing is thrown. The message is compared in full, so a change of
    // wording breaks the test.
    try {
        w->setDisplayState("pressed");
        FAIL();
    } catch (const zirvo::WidgetError& e) {
        EXPECT_STREQ(e.what(), "Unknown state:pressed");
    }
    try {
        w->copyDisplayState("gone", "x");
        FAIL();
    } catch (const zirvo::WidgetError& e) {
        EXPECT_STREQ(e.what(), "State gone does not exist");
    }
}

TEST_F(KitTest, AlignPutsDisplayedEdgesOnContentCoordinates) {
    // A 100 x 50 box inside a group moved to (100, 50) and scaled 2: displayed
    // 200 x 100, starting centred on (100, 50).
    struct Case {
        const char* name;
        Edges edges;
        float xMin, yMin;
    } cases[] = {
        {"nothing", {}, 0, 0},
        {"left only", {.left = 10}, 10, 0},
        {"right", {.right = 500}, 300, 0},
        {"top and left", {.top = 20, .left = 30}, 30, 20},
        {"bottom", {.bottom = 600}, 0, 500},
        {"already there", {.top = 0, .left = 0}, 0, 0},
        {"right wins over left", {.left = 10, .right = 500}, 300, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = engine::Group::create();
        g->x = 100;
        g->y = 50;
        g->xScale = g->yScale = 2;
        scene().insert(g);
        auto r = engine::Rect::create(100, 50);
        g->insert(r);
        // Edges are in stage units, so a move is divided by the parent's scale: left 10 shifts r
        // by 10 / 2 = 5. right 500 gives 500 - 200 = 300 for xMin, and an axis without an edge
        // stays put.
        Widget::align(*r, c.edges);
        const auto b = r->contentBounds();
        EXPECT_FLOAT_EQ(b.xMin, c.xMin);
        EXPECT_FLOAT_EQ(b.yMin, c.yMin);
        g->removeSelf();
    }
    // Without a parent the content coordinates are the object's own.
    auto lone = engine::Rect::create(100, 50);
    Widget::align(*lone, {.top = 0, .left = 0});
    EXPECT_FLOAT_EQ(lone->x, 50);
    EXPECT_FLOAT_EQ(lone->y, 25);
}

TEST_F(KitTest, AlignWithOriginMeasuresFromTheVisibleEdgesAlsoBeyondTheContentArea) {
    // A window wider than the content: 120 visible units left and right of it.
    start({.width = 1200, .height = 640});
    h->app().graphics().setContentSize(960, 640);
    auto r = engine::Rect::create(100, 50);
    scene().insert(r);

    // A named record, because alignWithOrigin writes the converted values back into it; the next
    // call therefore gets a new one. left 10 becomes -120 + 10 = -110.
    Edges topLeft{.top = 0, .left = 10};
    Widget::alignWithOrigin(*r, topLeft);
    EXPECT_FLOAT_EQ(r->contentBounds().xMin, -110);
    EXPECT_FLOAT_EQ(r->contentBounds().yMin, 0);
    EXPECT_FLOAT_EQ(*topLeft.left, -110);  // the record holds the converted values
    EXPECT_FLOAT_EQ(*topLeft.top, 0);

    // Right and bottom are measured inwards: 1080 - 10 = 1070 and 640 - 20 = 620.
    Edges bottomRight{.right = 10, .bottom = 20};
    Widget::alignWithOrigin(*r, bottomRight);
    EXPECT_FLOAT_EQ(r->contentBounds().xMax, 1070);
    EXPECT_FLOAT_EQ(r->contentBounds().yMax, 620);

    // Edges in content-scale units, shifted by the origin.
    Widget::alignBounds(*r, {.left = 10});
    EXPECT_FLOAT_EQ(r->contentBounds().xMin, -110);
}

TEST_F(KitTest, GroupAlignmentRelativePairsPlaceholdersAndAbsoluteScale) {
    auto g = engine::Group::create();
    g->insert(engine::Rect::create(100, 50));
    struct Case {
        Edges edges;
        float x, y;
    } cases[] = {{{.top = 10}, 0, 35},
                 {{.left = 10}, 60, 0},
                 {{.right = 900}, 850, 0},
                 {{.bottom = 600}, 0, 575}};
    for (const auto& c : cases) {
        // alignGroup moves the group itself and here gets one edge at a time, so both axes go back
        // to 0 first. top 10 puts the middle of the 50 high box at 35.
        g->x = g->y = 0;
        Widget::alignGroup(*g, c.edges);
        EXPECT_FLOAT_EQ(g->x, c.x);
        EXPECT_FLOAT_EQ(g->y, c.y);
    }

    auto left = engine::Rect::create(100, 20), right = engine::Rect::create(60, 20);
    scene().insert(left);
    scene().insert(right);
    // Widths 100 and 60 with gap 20 make 180, centred on 0: left covers -90 to 10 and right 30 to
    // 90, hence the middles -40 and 60.
    Widget::alignRelative(*left, *right);  // the default gap: 20 design units
    EXPECT_FLOAT_EQ(left->x, -40);
    EXPECT_FLOAT_EQ(right->x, 60);
    EXPECT_FLOAT_EQ(right->contentBounds().xMin - left->contentBounds().xMax, 20);

    auto holder = engine::Group::create();
    holder->x = 100;
    holder->y = 100;
    holder->xScale = 2;
    scene().insert(holder);
    auto w = probeAt(*holder, 0, 0);
    // Puts the top left corner at (10, 20) in the parent's units: across 100 + 2 * 10, down 100 +
    // 20, both 120.
    w->putInPlaceholder({10, 20});
    EXPECT_FLOAT_EQ(w->contentBounds().xMin, 120);
    EXPECT_FLOAT_EQ(w->contentBounds().yMin, 120);
    auto loose = std::make_shared<Probe>();
    loose->putInPlaceholder({10, 20});  // no parent: nothing
    EXPECT_EQ(loose->x, 0);

    auto inner = engine::Group::create();
    inner->xScale = 0.5f;
    inner->yScale = 3;
    holder->insert(inner);
    auto leaf = engine::Rect::create(1, 1);
    leaf->xScale = 7;
    inner->insert(leaf);
    // The object's own scale is left out: across 2 * 0.5 = 1, down 1 * 3 = 3, and the 7 does not
    // count.
    EXPECT_EQ(Widget::getAbsScale(*leaf), (std::pair<float, float>{1, 3}));
    EXPECT_EQ(Widget::getAbsScale(*loose), (std::pair<float, float>{1, 1}));
}

TEST_F(KitTest, TweenedAlignmentRunsBetweenTheFormerAndTheAlignedPosition) {
    auto a = engine::Rect::create(100, 50);
    auto b = engine::Rect::create(100, 50);
    scene().insert(a);
    scene().insert(b);
    engine::TweenParams p;
    p.time = 100;
    // Both calls work out the aligned x, 400 + 50 = 450, and differ in direction: a travels to it,
    // b jumps there and travels back to 0. They meet at 225 halfway.
    auto ta = Widget::alignWithTransition(a, {.left = 400}, p);
    auto tb = Widget::moveFromAlignment(b, {.left = 400}, p);
    EXPECT_TRUE(ta);
    EXPECT_TRUE(tb);
    EXPECT_FLOAT_EQ(a->x, 0);    // starts where it was
    EXPECT_FLOAT_EQ(b->x, 450);  // jumped to the aligned place
    h->step(50);
    EXPECT_NEAR(a->x, 225, 0.01);
    EXPECT_NEAR(b->x, 225, 0.01);
    h->step(60);
    EXPECT_FLOAT_EQ(a->x, 450);
    EXPECT_FLOAT_EQ(b->x, 0);
}

TEST_F(KitTest, AttentionPulsesTwiceAndAnyTouchEndsIt) {
    auto w = probeAt(scene(), 200, 200);
    // The expected course is a first dip from about 5.1 s to 9.1 s, a pause of 10 s and a second
    // dip from about 19.1 s, after which attention switches itself off. The 30 s loop runs past
    // that.
    w->setAttention(true);
    // Sample the alpha every 100 ms for 30 s and note where each dip begins
    // and ends.
    std::vector<int> dipStarts, dipEnds;
    bool dipping = false;
    for (int t = 100; t <= 30000; t += 100) {
        h->step(100);
        const bool below = w->alpha < 1;
        // A time is stored just when the alpha crosses from 1 to below it or back; dipping
        // remembers the sample before.
        if (below && !dipping) dipStarts.push_back(t);
        if (!below && dipping) dipEnds.push_back(t);
        dipping = below;
        if (t == 7100) {
            EXPECT_NEAR(w->alpha, 0.5, 0.01);  // the bottom of the first dip
        }
    }
    ASSERT_EQ(dipStarts.size(), 2u);
    ASSERT_EQ(dipEnds.size(), 2u);
    EXPECT_NEAR(dipStarts[0], 5100, 200);
    EXPECT_NEAR(dipEnds[0], 9100, 200);
    EXPECT_NEAR(dipStarts[1] - dipEnds[0], 10000, 300);
    EXPECT_FLOAT_EQ(w->alpha, 1);
    EXPECT_FALSE(w->attention);

    // Switched on again and touched mid-dip: back to 1 at once, for good.
    w->setAttention(true);
    h->advance(6000);
    // Makes sure the tap falls inside a dip; otherwise the return to 1 would prove nothing.
    ASSERT_LT(w->alpha, 1);
    h->tap(200, 200);
    EXPECT_FLOAT_EQ(w->alpha, 1);
    EXPECT_FALSE(w->attention);
    h->advance(20000);
    EXPECT_FLOAT_EQ(w->alpha, 1);

    // An owner's own transparency survives touches when attention was never on.
    auto faint = probeAt(scene(), 600, 400);
    // The reset to 1 must depend on attention having been on, or a press would undo the owner's
    // 0.5.
    faint->alpha = 0.5f;
    h->tap(600, 400);
    EXPECT_FLOAT_EQ(faint->alpha, 0.5f);
}

TEST_F(KitTest, NamedEventsReachTheirListenersAndRemovalIsExact) {
    auto w = Widget::create();
    std::vector<std::string> seen;
    // The result is the handle for removing this one listener. w is captured by reference; a
    // captured copy would make the widget own itself through its listener.
    auto first = w->addEventListener("ping", [&](const zirvo::WidgetEvent& e) {
        seen.push_back("first:" + e.name);
        EXPECT_EQ(e.target, w);
    });
    w->addEventListener("ping", [&](const zirvo::WidgetEvent&) { seen.push_back("second"); });
    w->addEventListener("pong", [&](const zirvo::WidgetEvent&) { seen.push_back("pong"); });
    // The event carries just a name; dispatchEvent fills in the target. Listeners of one name run
    // in the order of adding.
    w->dispatchEvent({.name = "ping"});
    EXPECT_TRUE(w->removeEventListener(first));
    EXPECT_FALSE(w->removeEventListener(first));
    w->dispatchEvent({.name = "ping"});
    EXPECT_EQ(seen, (std::vector<std::string>{"first:ping", "second", "second"}));
}

TEST_F(KitTest, SimulatedTouchPressesAndReleasesAtTheTopLeftCorner) {
    auto p = probeAt(scene(), 200, 200);
    // Press and release come in one call, under an id that lets hooks tell them from a finger.
    p->simulateTouch();
    EXPECT_EQ(p->calls, (std::vector<std::string>{"press", "release"}));
    EXPECT_EQ(p->lastId, zirvo::kSimulatedTouchId);
}
