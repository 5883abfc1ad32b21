/*
 * Tests a queue that runs one task at a time and moves on when the running task calls its
 * completion. The tests store that completion to finish a task later, from outside it, and so can
 * look at the queue while it is held up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZirvoUtils/Queue.h"

using zirvo::Queue;

TEST(Queue, ATaskThatCompletesLaterHoldsBackTheTasksAfterIt) {
    Queue q;
    std::vector<std::string> order;
    Queue::Completion finishFirst;
    q.addTask(
        [&](Queue::Completion done) {
            order.push_back("first runs");
            // Keeping the completion instead of calling it leaves the first task running.
            finishFirst = done;
        },
        [&] { order.push_back("first callback"); });
    q.addTask(
        [&](Queue::Completion done) {
            order.push_back("second runs");
            done();
        },
        [&] { order.push_back("second callback"); });
    EXPECT_EQ(order, std::vector<std::string>{"first runs"});
    // The running task still counts towards the size.
    EXPECT_EQ(q.size(), 2u);

    finishFirst();
    finishFirst();  // a second completion changes nothing
    EXPECT_EQ(order, (std::vector<std::string>{"first runs", "first callback", "second runs",
                                               "second callback"}));
    EXPECT_TRUE(q.idle());
    EXPECT_EQ(q.size(), 0u);
}

TEST(Queue, ATaskAddedFromACompletionCallbackRunsOnce) {
    Queue q;
    int runs = 0;
    Queue::Completion later;
    // The first task finishes inside addTask, so its callback adds the next one while the queue is
    // still handling the first.
    q.addTask([&](Queue::Completion done) { done(); },
              [&] {
                  q.addTask([&](Queue::Completion done) {
                      ++runs;
                      later = done;
                  });
              });
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(q.idle());
    later();
    // Finishing the added task must not start it a second time.
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(q.idle());
}

TEST(Queue, EmptyTasksAreIgnoredAndWaitingTasksCanBeRemoved) {
    Queue q;
    // An empty task gets the id 0 and is not queued.
    EXPECT_EQ(q.addTask(nullptr), 0u);
    Queue::Completion finish;
    auto running = q.addTask([&](Queue::Completion done) { finish = done; });
    bool ran = false;
    auto waiting = q.addTask([&](Queue::Completion done) {
        ran = true;
        done();
    });
    EXPECT_FALSE(q.removeTask(running)) << "the running task ends only by its completion";
    EXPECT_TRUE(q.removeTask(waiting));
    finish();
    // The removed task must stay silent even when the one before it finishes.
    EXPECT_FALSE(ran);
    EXPECT_TRUE(q.idle());
}

TEST(Queue, ACompletionAfterTheQueueIsGoneDoesNothing) {
    Queue::Completion finish;
    {
        Queue q;
        q.addTask([&](Queue::Completion done) { finish = done; });
    }
    // The stored completion outlives the queue and must not reach into it.
    finish();
}
