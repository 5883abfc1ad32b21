/*
 * Drives a runtime by a manual clock to pin down the order of work inside one update, then checks
 * how the process-wide instance is installed and replaced. Timers, the frame event and tweens
 * share the one clock.
 */
#include "engine/runtime/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

TEST(Runtime, FrameRunsTimersThenFrameEventThenTweens) {
    auto clock = std::make_shared<ManualClock>(1000);
    Runtime rt(clock);
    std::vector<std::string> log;
    std::vector<FrameEvent> frames;
    auto box = Rect::create(1, 1);

    // The tween is started first and falls due at 1100 like the timer, yet is logged last, so the
    // order comes from update and not from registration.
    rt.tweens().to(box, {.x = 1, .time = 100, .onComplete = [&] { log.push_back("tween"); }});
    rt.timers().start(100, [&] { log.push_back("timer"); });
    rt.enterFrame.connect([&](const FrameEvent& e) {
        frames.push_back(e);
        if (e.frame == 2) log.push_back("frame");
    });

    rt.update();
    clock->step(100);
    rt.update();
    EXPECT_EQ(log, (std::vector<std::string>{"timer", "frame", "tween"}));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].frame, 1u);
    EXPECT_EQ(frames[0].time, 1000);
    EXPECT_EQ(frames[0].deltaMs, 0);
    EXPECT_EQ(frames[1].frame, 2u);
    EXPECT_EQ(frames[1].time, 1100);
    EXPECT_EQ(frames[1].deltaMs, 100);
}

TEST(Runtime, InstalledRuntimeIsTheProcessWideOneUntilReset) {
    auto clock = std::make_shared<ManualClock>(5);
    auto rt = std::make_shared<Runtime>(clock);
    Runtime::install(rt);
    EXPECT_EQ(&Runtime::get(), rt.get());
    EXPECT_EQ(Runtime::get().now(), 5);
    Runtime::reset();
    // The test still holds rt, so the new instance cannot have the same address by chance.
    EXPECT_NE(&Runtime::get(), rt.get());
    EXPECT_EQ(dynamic_cast<ManualClock*>(&Runtime::get().clock()), nullptr);
    Runtime::reset();
}

}  // namespace
