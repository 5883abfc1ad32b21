/*
 * Checks the queue that carries tasks from other threads to the thread calling runPosted(). Tasks
 * are posted with postToMainLoop(), run in order by runPosted(), which returns how many it ran, or
 * dropped by clearPosted(). The queue is shared by the whole process, so the fixture empties it
 * before and after each test.
 */
#include "engine/core/MainQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

class MainQueueTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::clearPosted(); }
    void TearDown() override { engine::clearPosted(); }
};

}  // namespace

TEST_F(MainQueueTest, TasksFromOtherThreadsRunOnTheCallingThreadInOrder) {
    constexpr int kThreads = 4, kEach = 500;
    const auto mainThread = std::this_thread::get_id();
    // One list per posting thread, sized up front. The lists need no lock because the tasks are
    // expected to run on the main thread alone; order is checked within each thread, not between
    // threads.
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<bool> wrongThread{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                engine::postToMainLoop([&, t, i] {
                    if (std::this_thread::get_id() != mainThread) wrongThread = true;
                    seen[t].push_back(i);
                });
        });
    // Run while they post, then once more for the rest.
    std::size_t ran = 0;
    for (int i = 0; i < 50; ++i)
        ran += engine::runPosted();
    for (auto& th : threads)
        th.join();
    // After the joins nothing more can be posted, so this call takes all that is left and the
    // total must be 4 * 500 = 2000.
    ran += engine::runPosted();

    EXPECT_EQ(ran, static_cast<std::size_t>(kThreads * kEach));
    EXPECT_FALSE(wrongThread);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kEach));
        for (int i = 0; i < kEach; ++i)
            ASSERT_EQ(seen[t][i], i);
    }
}

TEST_F(MainQueueTest, TaskPostedWhileRunningWaitsForNextCall) {
    std::string order;
    engine::postToMainLoop([&] {
        order += 'a';
        engine::postToMainLoop([&] { order += 'c'; });
    });
    engine::postToMainLoop([&] { order += 'b'; });
    // The call runs only the two tasks waiting at its start; 'c', posted while 'a' runs, stays for
    // the next call. A task that posts itself again therefore can't keep one call going forever.
    EXPECT_EQ(engine::runPosted(), 2u);
    EXPECT_EQ(order, "ab");
    EXPECT_EQ(engine::runPosted(), 1u);
    EXPECT_EQ(order, "abc");
    EXPECT_EQ(engine::runPosted(), 0u);
}

TEST_F(MainQueueTest, ThrowingTaskKeepsTheRestQueued) {
    std::string order;
    engine::postToMainLoop([&] { order += 'a'; });
    engine::postToMainLoop([] { throw std::runtime_error("boom"); });
    engine::postToMainLoop([&] { order += 'b'; });
    engine::postToMainLoop([&] { order += 'c'; });
    EXPECT_THROW(engine::runPosted(), std::runtime_error);
    EXPECT_EQ(order, "a");
    engine::postToMainLoop([&] { order += 'd'; });
    // The throwing task is used up, not retried: 'b' and 'c' are still waiting and 'd' joins
    // behind them, which makes three.
    EXPECT_EQ(engine::runPosted(), 3u);
    EXPECT_EQ(order, "abcd");
}

TEST_F(MainQueueTest, ClearDropsWaitingTasks) {
    bool ran = false;
    engine::postToMainLoop([&] { ran = true; });
    engine::postToMainLoop(nullptr);  // ignored
    engine::clearPosted();
    EXPECT_EQ(engine::runPosted(), 0u);
    EXPECT_FALSE(ran);
}
