/*
 * Drives the timer functions on a manual clock, so time moves when a test calls step and not by
 * itself. Timers started through timer::performWithDelay join a managed set on which the all-timer
 * forms act, while a kept timer stays outside it and can still be cancelled by its own handle. The
 * early tests follow the set through runs, tags and pauses. The last two replace the runtime and
 * check that timers of the old one are dropped.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LibraryFixture.h"
#include "ZirvoUtils/ManagedTimers.h"
#include "engine/runtime/Runtime.h"

namespace timer = zirvo::timer;

namespace {

class ManagedTimersTest : public LibraryTest {
  protected:
    void SetUp() override {
        LibraryTest::SetUp();
        clock = std::make_shared<engine::ManualClock>();
        // The runtime shares the fixture's clock, so moving `clock` moves the time its timers see.
        engine::Runtime::install(std::make_shared<engine::Runtime>(clock));
    }
    void TearDown() override {
        // The runtime goes first and the library under it after, the reverse of SetUp.
        engine::Runtime::reset();
        LibraryTest::TearDown();
    }
    // The clock moves before the update, so that the update sees the new time.
    void step(double ms) {
        clock->step(ms);
        engine::Runtime::get().update();
    }
    std::shared_ptr<engine::ManualClock> clock;
};

}  // namespace

TEST_F(ManagedTimersTest, AOneShotTimerLeavesTheSetAtItsRun) {
    int runs = 0;
    bool managedWhileRunning = true;
    // Declared ahead of the call because the listener captures it by reference and reads the
    // handle assigned once performWithDelay returns.
    engine::TimerHandle h;
    h = timer::performWithDelay(100, [&] {
        ++runs;
        managedWhileRunning = zirvo::ManagedTimers::get().isManaged(h);
    });
    EXPECT_TRUE(zirvo::ManagedTimers::get().isManaged(h));
    step(100);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(managedWhileRunning) << "it leaves the set before its listener runs";
    EXPECT_EQ(zirvo::ManagedTimers::get().managedCount(), 0u);
}

TEST_F(ManagedTimersTest, RepeatingTimersRunTheirIterationsAndEndlessOnesRunOn) {
    int three = 0, endless = 0;
    // The last argument is the number of runs, and 0 means endless. Five steps of 10 ms therefore
    // give 3 runs here and 5 for the timer below.
    timer::performWithDelay(
        10, [&] { ++three; }, 3);
    auto forever = timer::performWithDelay(
        10, [&] { ++endless; }, 0);
    for (int i = 0; i < 5; ++i)
        step(10);
    EXPECT_EQ(three, 3);
    EXPECT_EQ(endless, 5);
    EXPECT_TRUE(zirvo::ManagedTimers::get().isManaged(forever));

    timer::cancelAll();
    step(10);
    EXPECT_EQ(endless, 5) << "cancel of all stops endless timers too";
    EXPECT_TRUE(logged("Cancer all timer -----"));
}

TEST_F(ManagedTimersTest, TagsCancelTheirTimersOnly) {
    std::vector<std::string> ran;
    timer::performWithDelay(50, [&] { ran.push_back("a"); }, 1, {"intro"});
    timer::performWithDelay(50, [&] { ran.push_back("b"); }, 1, {"intro"});
    timer::performWithDelay(50, [&] { ran.push_back("plain"); });

    // The result is the number of timers cancelled. A second call finds none, yet still logs its
    // line with 0.
    EXPECT_EQ(timer::cancelTag("intro"), 2u);
    EXPECT_TRUE(logged("Cancel timer tag = intro num = 2"));
    EXPECT_EQ(timer::cancelTag("intro"), 0u);
    EXPECT_TRUE(logged("Cancel timer tag = intro num = 0"));
    step(50);
    EXPECT_EQ(ran, std::vector<std::string>{"plain"});
}

TEST_F(ManagedTimersTest, AKeptTimerRunsThroughEveryAllTimerForm) {
    int kept = 0, managed = 0;
    // The kept timer counts 1, 2, 3 over the three steps. The managed one counts 0 while paused, 1
    // after the resume and stays at 1 once cancelled.
    auto keep = timer::performWithDelay(10, [&] { ++kept; }, 0, {.keep = true});
    auto other = timer::performWithDelay(
        10, [&] { ++managed; }, 0);
    EXPECT_FALSE(zirvo::ManagedTimers::get().isManaged(keep));

    timer::pauseAll();
    step(10);
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(managed, 0);
    EXPECT_TRUE(logged("Pause all timer -----"));

    timer::resumeAll();
    step(10);
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(managed, 1);
    EXPECT_TRUE(logged("Resume all timer -----"));

    timer::cancelAll();
    step(10);
    EXPECT_EQ(kept, 3);
    EXPECT_EQ(managed, 1);
    EXPECT_TRUE(timer::cancel(keep));
    // cancelAll has already ended this timer, so its handle cancels nothing.
    EXPECT_FALSE(timer::cancel(other));
}

TEST_F(ManagedTimersTest, AnEmptyHandleChangesNothing) {
    int runs = 0;
    timer::performWithDelay(
        10, [&] { ++runs; }, 0);
    // An empty handle is answered with false or no value, and the running timer must not be
    // touched by it.
    EXPECT_FALSE(timer::cancel({}));
    EXPECT_FALSE(timer::pause({}).has_value());
    EXPECT_FALSE(timer::resume({}).has_value());
    step(10);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(logs.empty()) << "no all-timer form ran";
}

TEST_F(ManagedTimersTest, PauseAndResumeOneTimerKeepTheTimeLeft) {
    int runs = 0;
    auto h = timer::performWithDelay(100, [&] { ++runs; });
    step(40);
    // Of 100 ms, 40 have passed, so 60 are left. The 500 ms spent paused do not count: after the
    // resume, 59 ms are still too short and one more fires the timer.
    EXPECT_EQ(timer::pause(h), 60);
    step(500);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(timer::resume(h), 60);
    step(59);
    EXPECT_EQ(runs, 0);
    step(1);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(timer::cancel(h)) << "a timer that ran out cancels nothing";
}

TEST_F(ManagedTimersTest, ANewRuntimeStartsANewSet) {
    int oldRuns = 0, newRuns = 0;
    timer::performWithDelay(
        10, [&] { ++oldRuns; }, 0);
    clock = std::make_shared<engine::ManualClock>();
    engine::Runtime::install(std::make_shared<engine::Runtime>(clock));
    timer::performWithDelay(
        10, [&] { ++newRuns; }, 0);
    // Counts 1 and not 2, since the old runtime's endless timer has left the set.
    EXPECT_EQ(zirvo::ManagedTimers::get().managedCount(), 1u);
    step(10);
    EXPECT_EQ(newRuns, 1);
    timer::pauseAll();
    step(10);
    EXPECT_EQ(newRuns, 1);
    EXPECT_EQ(oldRuns, 0);
}

// Runs each all-timer form as the first contact with the set after a runtime change, when it still
// holds handles of the old runtime.
TEST_F(ManagedTimersTest, TheAllTimerFormsRightAfterANewRuntimeTouchOnlyItsTimers) {
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"pauseAll", [] { timer::pauseAll(); }},
        {"resumeAll", [] { timer::resumeAll(); }},
        {"cancelAll", [] { timer::cancelAll(); }},
        {"cancelTag", [] { timer::cancelTag("screen"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Several timers of the old runtime, tagged and not.
        for (int i = 0; i < 3; ++i) {
            timer::performWithDelay(
                10, [] {}, 0);
            timer::performWithDelay(10, [] {}, 0, {.name = "screen"});
        }
        clock = std::make_shared<engine::ManualClock>();
        auto fresh = std::make_shared<engine::Runtime>(clock);
        engine::Runtime::install(fresh);
        // The new runtime's own timer, started past the managed set: the
        // old handles must not name it.
        int runs = 0;
        // Being unmanaged, this timer does not add to the count, so the 0 below shows that the six
        // old timers are gone. Its single run shows that the call neither paused nor cancelled it.
        fresh->timers().start(10, [&] { ++runs; }, {.iterations = 0, .unmanaged = true});
        c.call();
        EXPECT_EQ(zirvo::ManagedTimers::get().managedCount(), 0u);
        step(10);
        EXPECT_EQ(runs, 1);
    }
}
