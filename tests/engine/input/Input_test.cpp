/*
 * Checks how Input routes touches and key presses to listeners, largely through tables of steps.
 * World builds one fixed stage whose listeners write to a log, and its run method turns short text
 * commands into changes to the objects, the focus or the multitouch switch. A table step runs its
 * commands, clears the log, dispatches one touch and compares both the log and the returned flag.
 * Steps of one case share a World, so focus and fingers still down carry over between them. The
 * other tests cover start points and clock times, rotated and scaled hit areas, direct dispatch
 * and key listeners.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace engine;

namespace {

// The stage, bottom to top:
//   back   full-screen rect
//   box    100x100 container centred at (600,200) holding `wide` (400x50, centred)
//   panel  group holding `button` (100x100 at (200,200)) and `badge` (circle r=20 at (300,300))
//   top    100x100 rect at (200,200), over the button
// Every object logs the touches it receives ("name", or "name*" through focus)
// and handles them when named by a "handles" command.
struct World {
    GroupPtr stage = Group::create();
    std::map<std::string, ObjectPtr> obj;
    // Names whose listeners return true. The listeners look here at each touch, so a name added
    // between two steps counts from the next touch on.
    std::set<std::string> handles;
    std::vector<std::string> log;
    // Members are built in the order they are declared, so stage must stay above input, which
    // takes it here.
    Input input{stage};

    World() {
        auto back = Rect::create(960, 640);
        back->x = 480, back->y = 320;
        auto box = Container::create(100, 100);
        box->x = 600, box->y = 200;
        // With no position of its own it spans x 400..800 on the stage, while box spans only
        // 550..650. So (620,200) lies in both, and (700,200) lies over this rect but outside the
        // box that clips it.
        auto wide = Rect::create(400, 50);
        box->insert(wide);
        auto panel = Group::create();
        auto button = Rect::create(100, 100);
        button->x = 200, button->y = 200;
        // The disc is smaller than its 280..320 bounding square: (318,318) is inside the square
        // but about 25 from the centre, so it misses, while (312,312) is about 17 away and would
        // hit.
        auto badge = Circle::create(20);
        badge->x = 300, badge->y = 300;
        panel->insert(button);
        panel->insert(badge);
        auto top = Rect::create(100, 100);
        top->x = 200, top->y = 200;
        // The order of insertion is the stacking order, so moving a name in this list changes
        // which object the touches reach first.
        for (ObjectPtr o : std::vector<ObjectPtr>{back, box, panel, top})
            stage->insert(o);
        // These pointers keep an object alive after "destroy" has taken it off the stage. The
        // destroyed-focus case therefore checks that leaving the stage ends the focus, not that a
        // pointer expired.
        obj = {{"back", back},     {"box", box},     {"wide", wide}, {"panel", panel},
               {"button", button}, {"badge", badge}, {"top", top}};
        for (auto& [name, o] : obj) {
            // The listener holds a pointer to this World, so a World must stay where it was built.
            // The name is copied into the listener because it is used long after the loop.
            o->addTouchListener([this, n = name](TouchEvent& e) {
                // Logged before the answer is known, so listeners that decline the touch show up
                // in the log as well.
                log.push_back(n + (e.focused ? "*" : ""));
                return handles.count(n) > 0;
            });
        }
    }

    // Runs one command of the form "verb name", with a touch id as third word for "focus". An
    // unknown object name throws from at(), but an unknown verb matches no line and changes
    // nothing, so a misspelt verb shows only through the results of its step.
    void run(const std::string& command) {
        std::istringstream in(command);
        std::string verb, name;
        in >> verb >> name;
        if (verb == "hide") obj.at(name)->isVisible = false;
        if (verb == "clear") obj.at(name)->alpha = 0;
        if (verb == "testable") obj.at(name)->isHitTestable = true;
        if (verb == "anyAlpha") obj.at(name)->hitsAtAnyAlpha = true;
        if (verb == "handles") handles.insert(name);
        if (verb == "destroy") obj.at(name)->removeSelf();
        if (verb == "multitouch") input.setMultitouch(true);
        if (verb == "single") input.setMultitouch(false);
        // The name "-" passes null, which releases the focus instead of setting it.
        if (verb == "focusAll") input.setFocus(name == "-" ? nullptr : obj.at(name));
        // Binds a single touch id: "focus button 7" leaves touch 0 to ordinary hit-testing.
        if (verb == "focus") {
            TouchId id = 0;
            in >> id;
            input.setFocus(name == "-" ? nullptr : obj.at(name), id);
        }
    }
};

constexpr auto B = TouchPhase::Began;
constexpr auto M = TouchPhase::Moved;
constexpr auto E = TouchPhase::Ended;
constexpr auto C = TouchPhase::Cancelled;

using Log = std::vector<std::string>;

}  // namespace

TEST(InputTouch, HitTestingAndFocusTable) {
    // One touch and what must come of it. The commands in before run first, and their effects last
    // for the rest of the case.
    struct Step {
        std::vector<std::string> before;
        TouchPhase phase;
        TouchId id;
        float x, y;
        // Listener names in the order they are called, front object first and then its ancestors.
        // An empty list means that no listener heard the touch.
        Log want;
        // The expected return value of dispatch. A touch can be delivered and still be unhandled:
        // a focused button that declines gives "button*" and false, and the touch does not go on
        // to the objects below.
        bool handled;
    };
    struct Case {
        std::string what;
        std::vector<Step> steps;
    };
    // At (200,200) both top and button span 150..250, and back covers the whole screen. An
    // unhandled touch there goes to top, then button, its parent panel, and last back. A new World
    // has multitouch off, so in the disc case the second press, at (312,312), reaches nobody
    // because finger 0 is still down, not because it misses the badge.
    const std::vector<Case> cases = {
        {"the top object handles", {{{"handles top"}, B, 0, 200, 200, {"top"}, true}}},
        {"unhandled goes on below and to ancestors",
         {{{"handles back"}, B, 0, 200, 200, {"top", "button", "panel", "back"}, true}}},
        {"nothing handles", {{{}, B, 0, 300, 300, {"badge", "panel", "back"}, false}}},
        {"outside everything", {{{}, B, 0, -10, -10, {}, false}}},
        {"a circle takes only its disc",
         {{{}, B, 0, 318, 318, {"back"}, false}, {{}, B, 1, 312, 312, {}, false}}},
        {"invisible takes nothing",
         {{{"hide top", "handles button"}, B, 0, 200, 200, {"button"}, true}}},
        {"alpha 0 takes nothing",
         {{{"clear top", "handles button"}, B, 0, 200, 200, {"button"}, true}}},
        {"hit-testable takes while invisible",
         {{{"hide top", "testable top", "handles top"}, B, 0, 200, 200, {"top"}, true}}},
        {"hit-testable takes at alpha 0",
         {{{"clear top", "testable top", "handles top"}, B, 0, 200, 200, {"top"}, true}}},
        {"any alpha: a faded group's subtree takes, the group too",
         {{{"clear panel", "anyAlpha panel", "handles back"},
           B,
           0,
           300,
           300,
           {"badge", "panel", "back"},
           true}}},
        {"any alpha: invisible still takes nothing",
         {{{"hide top", "hide panel", "anyAlpha panel"}, B, 0, 200, 200, {"back"}, false}}},
        {"an invisible group hides its subtree",
         {{{"hide top", "hide panel"}, B, 0, 200, 200, {"back"}, false}}},
        {"a hit-testable child of an invisible group takes, the group does not",
         {{{"hide top", "hide panel", "testable button"},
           B,
           0,
           200,
           200,
           {"button", "back"},
           false}}},
        {"a hit-testable invisible group lends it to its subtree",
         {{{"hide top", "hide panel", "testable panel"},
           B,
           0,
           200,
           200,
           {"button", "panel", "back"},
           false}}},
        {"a container clips its children",
         {{{}, B, 0, 620, 200, {"wide", "box", "back"}, false},
          {{}, B, 1, 700, 200, {}, false},  // multitouch off: finger 1 waits for 0
          {{}, E, 0, 620, 200, {"wide", "box", "back"}, false},
          {{}, B, 1, 700, 200, {"back"}, false}}},
        {"per-touch focus takes the touch anywhere, release gives it back",
         {{{"focus button 0"}, B, 0, 900, 600, {"button*"}, false},
          {{"focus - 0"}, M, 0, 900, 600, {"back"}, false}}},
        {"per-touch focus ends with its touch",
         {{{"focus button 0", "handles button"}, B, 0, 900, 600, {"button*"}, true},
          {{}, E, 0, 900, 600, {"button*"}, true},
          {{}, B, 0, 900, 600, {"back"}, false}}},
        {"cancel also ends a per-touch focus",
         {{{"focus button 0"}, B, 0, 900, 600, {"button*"}, false},
          {{}, C, 0, 900, 600, {"button*"}, false},
          {{}, B, 0, 900, 600, {"back"}, false}}},
        {"focus on another touch does not capture",
         {{{"focus button 7"}, B, 0, 900, 600, {"back"}, false}}},
        {"a destroyed focus is dropped",
         {{{"focus button 0", "destroy button"}, B, 0, 200, 200, {"top", "back"}, false},
          {{"focusAll top", "destroy top"}, M, 0, 200, 200, {"back"}, false}}},
        {"focus without id takes every touch until released",
         {{{"multitouch", "focusAll top"}, B, 0, 900, 600, {"top*"}, false},
          {{}, B, 1, 900, 600, {"top*"}, false},
          {{}, E, 1, 900, 600, {"top*"}, false},
          {{}, B, 1, 900, 600, {"top*"}, false},
          {{"focusAll -"}, M, 1, 900, 600, {"back"}, false}}},
        {"per-touch focus comes before focus without id",
         {{{"multitouch", "focusAll back", "focus button 0"}, M, 0, 1, 1, {"button*"}, false},
          {{}, M, 1, 200, 200, {"back*"}, false}}},
        {"multitouch off: a second finger is ignored until the first lifts",
         {{{}, B, 1, 900, 600, {"back"}, false},
          {{}, B, 2, 900, 600, {}, false},
          {{}, M, 2, 900, 600, {}, false},
          {{}, M, 1, 900, 600, {"back"}, false},
          {{}, E, 1, 900, 600, {"back"}, false},
          {{}, M, 2, 900, 600, {}, false},  // began while ignored: stays ignored
          {{}, B, 2, 900, 600, {"back"}, false}}},
        {"multitouch switched off with fingers down: they go on to their ends",
         {{{"multitouch", "focus button 2", "handles button"}, B, 2, 900, 600, {"button*"}, true},
          {{}, B, 3, 900, 600, {"back"}, false},
          {{"single"}, M, 2, 900, 600, {"button*"}, true},
          {{}, M, 3, 900, 600, {"back"}, false},
          {{}, E, 2, 900, 600, {"button*"}, true},
          {{}, E, 3, 900, 600, {"back"}, false},
          // The focus ended with its touch: the next press of that id is hit-tested.
          {{}, B, 2, 900, 600, {"back"}, false}}},
        {"multitouch on: both fingers are delivered",
         {{{"multitouch"}, B, 1, 900, 600, {"back"}, false},
          {{}, B, 2, 200, 200, {"top", "button", "panel", "back"}, false},
          {{}, M, 1, 900, 600, {"back"}, false},
          {{}, E, 2, 200, 200, {"top", "button", "panel", "back"}, false}}},
    };

    for (const auto& c : cases) {
        // A fresh World for each case, so no focus, hidden object or held finger leaks into the
        // next one.
        World w;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            for (const auto& cmd : s.before)
                w.run(cmd);
            // Cleared after the commands and before the dispatch, so the log holds this step's
            // calls alone.
            w.log.clear();
            TouchEvent e;
            e.phase = s.phase, e.id = s.id, e.x = s.x, e.y = s.y;
            EXPECT_EQ(w.input.dispatch(e), s.handled) << c.what << ", step " << i;
            EXPECT_EQ(w.log, s.want) << c.what << ", step " << i;
        }
    }
}

TEST(InputTouch, LaterPhasesCarryTheirStartAndClockTime) {
    auto clock = std::make_shared<ManualClock>(1000);
    auto stage = Group::create();
    auto r = Rect::create(100, 100);
    stage->insert(r);
    Input input(stage, clock);
    // Without this, finger 4 would be ignored while finger 3 is down, and fewer events would
    // arrive than the table lists.
    input.setMultitouch(true);
    std::vector<TouchEvent> got;
    r->addTouchListener([&](TouchEvent& e) {
        // Stores a copy, because the event is a local of send and is gone once send returns.
        got.push_back(e);
        return true;
    });
    auto send = [&](TouchPhase p, TouchId id, float x, float y) {
        TouchEvent e;
        e.phase = p, e.id = id, e.x = x, e.y = y;
        input.dispatch(e);
        // Stepped after the dispatch, so event number i carries the time 1000 + 16 * i: the first
        // 1000, the fifth 1064.
        clock->step(16);
    };
    send(B, 3, 10, 12);
    send(B, 4, -5, 0);
    send(M, 3, 20, 22);
    send(E, 3, 30, 32);
    send(M, 4, 1, 1);
    struct Want {
        float xStart, yStart;
        double time;
    };
    // The two fingers overlap, so each needs a start of its own. Finger 4 still reports (-5,0) in
    // the last row, after finger 3 has ended.
    const std::vector<Want> want = {
        {10, 12, 1000}, {-5, 0, 1016}, {10, 12, 1032}, {10, 12, 1048}, {-5, 0, 1064}};
    // Stops the test on a wrong count, since the loop indexes both lists by the same number.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].xStart, want[i].xStart) << i;
        EXPECT_EQ(got[i].yStart, want[i].yStart) << i;
        EXPECT_EQ(got[i].time, want[i].time) << i;
        EXPECT_EQ(got[i].target.lock(), r) << i;
    }
}

TEST(InputTouch, HitTestingFollowsRotationAndScale) {
    auto stage = Group::create();
    auto g = Group::create();
    // The scale makes the bar 100 long and the rotation stands it upright. (104,145) hits only
    // when both are applied: without the rotation the bar would end at y 105, without the scale at
    // y 125.
    g->x = 100, g->y = 100, g->rotation = 90, g->xScale = 2;
    auto bar = Rect::create(50, 10);  // on screen: x 95..105, y 50..150
    g->insert(bar);
    stage->insert(g);
    bool hit = false;
    bar->addTouchListener([&](TouchEvent&) { return hit = true; });
    Input input(stage);
    struct Case {
        float x, y;
        bool hit;
    };
    for (auto c : {Case{100, 100, true}, Case{104, 145, true}, Case{100, 155, false},
                   Case{107, 100, false}}) {
        hit = false;
        TouchEvent e;
        e.x = c.x, e.y = c.y;
        input.dispatch(e);
        EXPECT_EQ(hit, c.hit) << c.x << "," << c.y;
        // Lifts the finger so that the next point begins a new touch. This comes after the check,
        // because the end of a touch can also call the listener and set hit.
        e.phase = E;
        input.dispatch(e);
    }
    // The point used below, (100,100), was a hit in the first case above, so the zero scale alone
    // must turn it into a miss.
    bar->xScale = 0;  // collapsed: takes nothing and does not divide by zero
    hit = false;
    TouchEvent e;
    e.x = e.y = 100;
    input.dispatch(e);
    EXPECT_FALSE(hit);
}

TEST(InputTouch, SyntheticDispatchReachesOneObject) {
    World w;
    w.run("handles button");
    TouchEvent e;
    e.x = e.y = 900;  // far from the button: no hit-testing involved
    // The point lies outside even the full-screen rect, so the button can only be reached by being
    // named. The log entry has no star: direct dispatch does not count as focus.
    EXPECT_TRUE(w.input.dispatchTo(w.obj["button"], e));
    EXPECT_EQ(w.log, Log{"button"});
    EXPECT_EQ(e.target.lock(), w.obj["button"]);
    w.run("destroy button");
    w.log.clear();
    // The pointer in obj is still valid here; the call returns false because the button has left
    // the stage. A null object gives the same answer.
    EXPECT_FALSE(w.input.dispatchTo(w.obj["button"], e));
    EXPECT_FALSE(w.input.dispatchTo(nullptr, e));
    EXPECT_EQ(w.log, Log{});
}

TEST(InputKeys, NewestFirstUntilHandled) {
    Input input;
    std::vector<std::string> calls;
    auto listener = [&](std::string name, bool handles) {
        // The name and the answer are captured by value because they are parameters that end with
        // the helper, while calls outlives every dispatch and is shared by reference.
        return input.addKeyListener([&calls, name, handles](KeyEvent& k) {
            calls.push_back(name + ":" + k.keyName + (k.phase == KeyPhase::Down ? "/down" : "/up"));
            return handles;
        });
    };
    ListenerId scene = listener("scene", true);
    ListenerId popup = listener("popup", false);
    ListenerId dialog = 0;
    dialog = input.addKeyListener([&](KeyEvent&) {
        calls.push_back("dialog");
        input.removeKeyListener(popup);  // removed mid-dispatch: not called
        return false;
    });
    EXPECT_NE(scene, 0u);
    EXPECT_TRUE(input.dispatchKey({"back", KeyPhase::Down}));
    // The popup was added between scene and dialog and would have been called second. It is absent
    // because the dialog, added last and called first, removed it.
    EXPECT_EQ(calls, (std::vector<std::string>{"dialog", "scene:back/down"}));

    calls.clear();
    EXPECT_TRUE(input.removeKeyListener(dialog));
    EXPECT_FALSE(input.removeKeyListener(dialog));
    EXPECT_TRUE(input.removeKeyListener(scene));
    // The popup went during the first dispatch and the other two just above, so no listener is
    // left and the key counts as unhandled.
    EXPECT_FALSE(input.dispatchKey({"back", KeyPhase::Up}));
    EXPECT_EQ(calls, (std::vector<std::string>{}));
}
