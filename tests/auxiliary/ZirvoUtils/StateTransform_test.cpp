// State changes: who moves when, how long, and when the change completes.
#include <gtest/gtest.h>

#include "ZirvoUtils/widgets/KitFixture.h"
#include "auxiliary/ZirvoUtils/StateTransform.h"

namespace {

class StateTransformTest : public KitTest {
  protected:
    engine::ObjectPtr object(const std::string& name) {
        auto o = face(20, 20);
        o->name = name;
        scene().insert(o);
        return o;
    }
    // Two panels that slide down 300 units from "closed" to "open".
    std::shared_ptr<zirvo::StateTransform> panels(double delayB = 100) {
        auto t = zirvo::StateTransform::create();
        a = object("panel-a");
        b = object("panel-b");
        t->addObject(a);
        t->addObject(b);
        t->saveState("closed");
        a->y = b->y = 300;
        t->saveState("open", "closed", 300);
        // The state arrived at comes before the one left, the reverse of changeState's order. The
        // delay is set after "open" is saved, because saving a state drops the times stored for
        // it.
        t->setDelay(b, delayB, "open", "closed");
        t->setState("closed");
        t->addEventListener("onStart",
                            [this](const zirvo::StateTransformEvent&) { said("onStart"); });
        t->addEventListener("onComplete", [this](const zirvo::StateTransformEvent& e) {
            said("onComplete " + e.from + ">" + e.to);
        });
        return t;
    }
    void said(const std::string& what) {
        // Each entry carries the clock in whole milliseconds, so one comparison of the list checks
        // order and timing together.
        events.push_back(what + "@" + std::to_string(static_cast<int>(h->clock().now())));
    }
    // Frames of 10 ms until `ms` have passed.
    void run(double ms) {
        for (double t = 0; t < ms; t += 10)
            h->step(10);
    }
    engine::ObjectPtr a, b;
};

}  // namespace

TEST_F(StateTransformTest, DelaysAndDurationsGiveStartAndEndTimes) {
    struct Case {
        const char* name;
        std::optional<double> extra;
        int startA, startB, end;  // ms
    };
    // Without an extra delay, a starts on the first frame, b at 100, and the change ends with b at
    // 100 + 300 = 400. The extra 50 ms are added to both panels' delays, so the end moves to 450.
    const std::vector<Case> cases{{"no extra delay", std::nullopt, 10, 100, 400},
                                  {"an extra 50 ms", 50, 50, 150, 450}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh app puts the clock back to 0, which the expected event times rely on.
        start({});
        events.clear();
        auto t = panels();
        bool completed = false;
        t->changeState(
            "closed", "open", [&] { completed = true; }, {}, {}, c.extra);
        EXPECT_EQ(t->state, "open");
        EXPECT_EQ(events, std::vector<std::string>{"onStart@0"});
        int movedA = -1, movedB = -1;
        for (int ms = 10; ms <= 600; ms += 10) {
            h->step(10);
            if (movedA < 0 && a->y > 0) movedA = ms;
            if (movedB < 0 && b->y > 0) movedB = ms;
        }
        // A move starts on the frame its delay runs out and shows from the next.
        EXPECT_EQ(movedA, c.startA + 10);
        EXPECT_EQ(movedB, c.startB + 10);
        EXPECT_EQ(events, (std::vector<std::string>{
                              "onStart@0", "onComplete closed>open@" + std::to_string(c.end)}));
        EXPECT_TRUE(completed);
        EXPECT_FLOAT_EQ(a->y, 300);
        EXPECT_FLOAT_EQ(b->y, 300);
    }
}

TEST_F(StateTransformTest, PickingByPlainTextAndByBothSnapshots) {
    auto t = zirvo::StateTransform::create({"alpha"});
    // "btn-1" is contained in "btn-10" too, so both get picked. "bt1" would match only if the
    // minus were read as a repetition sign, as Lua patterns do.
    auto one = object("btn-1"), ten = object("btn-10"), pattern = object("bt1"),
         unnamed = object("");
    for (const auto& o : {one, ten, pattern, unnamed})
        t->addObject(o);
    t->saveState("shown");
    for (const auto& o : {one, ten, pattern, unnamed})
        o->alpha = 0;
    auto late = object("btn-1 late");
    t->addObject(late);  // it has no "shown" snapshot
    t->saveState("hidden", "shown", 0);
    t->setState("shown");
    EXPECT_FLOAT_EQ(late->alpha, 1) << "no snapshot of the state: untouched";

    t->changeState("shown", "hidden", {}, {"btn-1"});
    // A value found in neither snapshot: any write to this object, from either state, would show.
    late->alpha = 0.5f;
    // Two steps are needed even for a change without duration: the move starts on one frame and
    // shows on the next.
    h->step(10);
    h->step(10);
    EXPECT_FLOAT_EQ(one->alpha, 0);
    EXPECT_FLOAT_EQ(ten->alpha, 0);
    EXPECT_FLOAT_EQ(pattern->alpha, 1) << "\"btn-1\" is plain text, not a pattern";
    EXPECT_FLOAT_EQ(unnamed->alpha, 1);
    EXPECT_FLOAT_EQ(late->alpha, 0.5f) << "lacks the from snapshot: not picked";

    t->setState("shown");
    // The fifth argument leaves matching objects out, where the fourth picked them. Everything
    // else with both snapshots moves, the unnamed object included.
    t->changeState("shown", "hidden", {}, {}, {"btn-1"});
    h->step(10);
    h->step(10);
    EXPECT_FLOAT_EQ(one->alpha, 1);
    EXPECT_FLOAT_EQ(pattern->alpha, 0);
    EXPECT_FLOAT_EQ(unnamed->alpha, 0);

    EXPECT_THROW(zirvo::StateTransform::create({"x", "colour"}), std::invalid_argument);
}

TEST_F(StateTransformTest, ChangesThatCompleteAtOnceOrNotAtAll) {
    auto t = panels();
    // Nothing picked: both events at once.
    bool done = false;
    // With no object to wait for, the completion runs inside the call, before any step.
    t->changeState("closed", "open", [&] { done = true; }, {"nothing"});
    EXPECT_EQ(events, (std::vector<std::string>{"onStart@0", "onComplete closed>open@0"}));
    EXPECT_TRUE(done);

    // A restart cancels the first change's carrier: one onComplete only.
    events.clear();
    t->changeState("closed", "open");
    run(150);
    t->changeState("open", "closed");
    // Left alone, the first change would have completed at 400. Running on to 750 gives it time to
    // do so and shows that it does not.
    run(600);
    EXPECT_EQ(events,
              (std::vector<std::string>{"onStart@0", "onStart@150", "onComplete open>closed@160"}));
    EXPECT_FLOAT_EQ(a->y, 0) << "no time set from open: the move is immediate";

    // Saving a state again drops its delays and durations.
    events.clear();
    t->saveState("open");
    t->changeState("closed", "open");
    run(20);
    EXPECT_FLOAT_EQ(a->y, 0) << "open was saved where the panels stood";
    // The clock stands at 750 when this change starts. With the old delay and duration it would
    // end at 1150; without them it ends one frame later.
    EXPECT_EQ(events.back(), "onComplete closed>open@760");
}

TEST_F(StateTransformTest, FirstPickedCarriesATieAndStartSetsCanBeSkipped) {
    auto t = panels(0);
    t->setTime(b, 300, "open", "closed");
    std::vector<std::string> order;
    // Without this flag changeState would first put b at its "closed" snapshot, y = 0, as it does
    // with a.
    t->entryOf(b)->skipStartSet = true;
    b->y = 150;
    t->changeState("closed", "open", [&] { order.push_back("completion"); });
    EXPECT_FLOAT_EQ(a->y, 0) << "put at its from snapshot";
    EXPECT_FLOAT_EQ(b->y, 150) << "skipStartSet leaves it where it is";
    run(400);
    EXPECT_EQ(order, std::vector<std::string>{"completion"});

    // cancelEffect stops the matching objects where they are.
    t->changeState("open", "closed");
    // Rewrites a single value in a's snapshot: "closed" now has a at y = 100. With 300 ms set for
    // the way back, a travels from 300 to 100, so halfway through it must be strictly between the
    // two.
    t->saveObjectProperty(a, "closed", "y", 100);
    t->setTime(a, 300, "closed", "open");
    t->changeState("open", "closed");
    run(150);
    t->cancelEffect({"panel-a"});
    const float stopped = a->y;
    run(300);
    EXPECT_FLOAT_EQ(a->y, stopped);
    EXPECT_GT(stopped, 100);
    EXPECT_LT(stopped, 300);
    // An object that was never added has no entry to hold a delay.
    EXPECT_THROW(t->setDelay(face(1, 1), 10, "open", "closed"), std::invalid_argument);
}
