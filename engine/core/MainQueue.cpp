/*
 * Tasks wait in one locked queue until runPosted() takes them as a batch; they run with the lock
 * released, so a task may itself post more work.
 */
#include "engine/core/MainQueue.h"

#include <deque>
#include <mutex>
#include <utility>

namespace engine {

namespace {

struct Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
};

Queue& queue() {
    static Queue q;
    return q;
}

}  // namespace

void postToMainLoop(std::function<void()> task) {
    if (!task) return;
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    q.tasks.push_back(std::move(task));
}

std::size_t runPosted() {
    Queue& q = queue();
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(q.mutex);
        batch.swap(q.tasks);
    }
    std::size_t ran = 0;
    while (!batch.empty()) {
        auto task = std::move(batch.front());
        batch.pop_front();
        try {
            task();
        } catch (...) {
            // Keep what was not run yet, ahead of anything posted meanwhile.
            std::lock_guard lock(q.mutex);
            // Pushing to the front in reverse keeps the order: with B and C left and D posted
            // meanwhile, C then B go in, giving B, C, D. The task that threw is already popped and
            // does not run again.
            for (auto it = batch.rbegin(); it != batch.rend(); ++it)
                q.tasks.push_front(std::move(*it));
            throw;
        }
        ++ran;
    }
    return ran;
}

void clearPosted() {
    Queue& q = queue();
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(q.mutex);
        dropped.swap(q.tasks);
    }
    // Destroyed outside the lock: a task's captures may post again.
}

}  // namespace engine
