/*
 * Tests timers that run when update is called, with a manual clock in place of real time.
 * Listeners write their names to a shared log, so a test reads both how often and in what order
 * they fired. A step moves the clock first and updates afterwards, which means a long step makes
 * several periods due at once.
 */
#include "engine/runtime/Timers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

class TimersTest : public ::testing::Test {
  protected:
    // The clock is declared before the timers because members are built in this order and the
    // timers are given the clock.
    ManualClock clock;
    Timers timers{clock};
    std::vector<std::string> log;

    TimerListener note(std::string what) {
        return [this, what] { log.push_back(what); };
    }
    void advance(double ms) {
        clock.step(ms);
        timers.update();
    }
};

TEST_F(TimersTest, RunsForTheIterationsAndCatchesUpInTimeOrder) {
    // Without an iteration count a timer fires once, while a count of 0 repeats without end.
    auto once = timers.start(150, note("once"));
    auto thrice = timers.start(100, note("thrice"), {.iterations = 3});
    auto endless = timers.start(40, note("endless"), {.iterations = 0});

    advance(39);
    EXPECT_TRUE(log.empty());
    // A long frame: every period that came due fires, earliest first; at equal
    // times the timer started first goes first.
    advance(321);  // now 360
    // Due times are 40, 80, 100, 120, 150, 160, 200, 200, 240, 280, 300, 320 and 360. At 200
    // thrice goes before endless because it was started earlier.
    EXPECT_EQ(log, (std::vector<std::string>{"endless", "endless", "thrice", "endless", "once",
                                             "endless", "thrice", "endless", "endless", "endless",
                                             "thrice", "endless", "endless"}));
    EXPECT_FALSE(timers.isActive(once));
    EXPECT_FALSE(timers.isActive(thrice));
    EXPECT_TRUE(timers.isActive(endless));

    log.clear();
    advance(1000);
    EXPECT_EQ(log.size(), 25u);  // only the endless one is left: 400, 440 ... 1360
}

TEST_F(TimersTest, ZeroDelayRepeatingFiresOncePerUpdate) {
    // With no delay the next period is due at the same moment, so catching up as usual would not
    // end; one firing per update is the limit.
    timers.start(0, note("tick"), {.iterations = 0});
    // A negative delay acts like zero, and this timer has a single iteration, so the second update
    // does not run it again.
    timers.start(-20, note("negative"));
    advance(0);
    advance(16);
    EXPECT_EQ(log, (std::vector<std::string>{"tick", "negative", "tick"}));
}

TEST_F(TimersTest, PauseAndResumeKeepTheRemainingTime) {
    auto h = timers.start(100, note("fired"), {.iterations = 2});
    advance(30);
    // 30 of the 100 ms have passed, so 70 remain; the 500 ms spent paused do not count against
    // them.
    EXPECT_EQ(timers.pause(h), 70);
    EXPECT_EQ(timers.pause(h), 70);  // a second pause changes nothing
    EXPECT_TRUE(timers.isPaused(h));
    advance(500);
    EXPECT_TRUE(log.empty());

    EXPECT_EQ(timers.resume(h), 70);
    advance(69);
    EXPECT_TRUE(log.empty());
    advance(1);
    EXPECT_EQ(log.size(), 1u);
    advance(99);  // the next period is a whole delay again
    EXPECT_EQ(log.size(), 1u);
    advance(1);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_FALSE(timers.isActive(h));
    // After its last iteration the handle is no longer known, and nullopt tells that apart from a
    // remaining time of 0.
    EXPECT_EQ(timers.pause(h), std::nullopt);
    EXPECT_EQ(timers.resume(h), std::nullopt);
}

TEST_F(TimersTest, EmptyHandleDoesNothingWhileAllFormsSpareUnmanaged) {
    timers.start(100, note("managed"), {.iterations = 0});
    timers.start(100, note("unmanaged"), {.iterations = 0, .unmanaged = true});

    // An empty handle is not "all timers".
    EXPECT_FALSE(timers.cancel({}));
    EXPECT_EQ(timers.pause({}), std::nullopt);
    EXPECT_EQ(timers.resume({}), std::nullopt);
    advance(100);
    EXPECT_EQ(log, (std::vector<std::string>{"managed", "unmanaged"}));

    log.clear();
    // The result is the number of timers affected, here the managed one alone.
    EXPECT_EQ(timers.pauseAll(), 1u);
    advance(100);
    EXPECT_EQ(log, (std::vector<std::string>{"unmanaged"}));
    EXPECT_EQ(timers.resumeAll(), 1u);
    advance(100);
    // The managed timer was paused at 100 with a whole period left and resumed at 200, so both are
    // due at 300 and the one started first leads.
    EXPECT_EQ(log, (std::vector<std::string>{"unmanaged", "managed", "unmanaged"}));

    log.clear();
    EXPECT_EQ(timers.cancelAll(), 1u);
    advance(100);
    EXPECT_EQ(log, (std::vector<std::string>{"unmanaged"}));
}

TEST_F(TimersTest, CancelTagStopsOnlyThatTag) {
    timers.start(100, note("a1"), {.tag = "a"});
    timers.start(100, note("a2"), {.iterations = 0, .tag = "a"});
    timers.start(100, note("b"), {.tag = "b"});
    timers.start(100, note("plain"));
    EXPECT_EQ(timers.cancelTag("a"), 2u);
    EXPECT_EQ(timers.cancelTag("a"), 0u);
    EXPECT_EQ(timers.cancelTag(""), 0u);  // untagged timers are not a tag
    advance(100);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "plain"}));
}

TEST_F(TimersTest, ListenersMayCancelAndStartTimers) {
    // The handles are declared ahead and captured by reference, since a listener needs the value
    // that start returns only after the listener was handed over.
    TimerHandle self, victim, late;
    self = timers.start(10,
                        [&] {
                            log.push_back("self");
                            timers.cancel(self);
                        },
                        {.iterations = 0});
    timers.start(20, [&] {
        log.push_back("killer");
        // Both timers are due at 20 and the killer was started first, so a cancelled timer must be
        // skipped even when it is already due in the running update.
        timers.cancel(victim);
        // Started from a listener, even with no delay: next update.
        late = timers.start(0, note("late"));
    });
    victim = timers.start(20, note("victim"));

    // The step goes on to 50, where self would have fired five times had it not cancelled itself
    // at 10.
    advance(50);
    EXPECT_EQ(log, (std::vector<std::string>{"self", "killer"}));
    EXPECT_TRUE(timers.isActive(late));
    advance(0);
    EXPECT_EQ(log.back(), "late");
    EXPECT_FALSE(timers.cancel(late));  // ran out: cancelling does nothing
    EXPECT_FALSE(timers.cancel(self));
}

TEST_F(TimersTest, StartWithoutListenerGivesEmptyHandle) {
    // Without a listener nothing is started, and the empty handle tests as false.
    EXPECT_FALSE(timers.start(10, nullptr));
}

}  // namespace
