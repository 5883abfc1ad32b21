#include "ZirvoUtils/Queue.h"

#include <algorithm>
#include <memory>

namespace zirvo {

Queue::TaskId Queue::addTask(Task task, std::function<void()> callback, std::string id) {
    if (!task) return 0;
    TaskId key = ++next_;
    tasks_.push_back({key, std::move(id), std::move(task), std::move(callback)});
    pump();
    return key;
}

bool Queue::removeTask(TaskId task) {
    auto it =
        std::find_if(tasks_.begin(), tasks_.end(), [&](const Entry& e) { return e.key == task; });
    if (it == tasks_.end() || (running_ && it == tasks_.begin())) return false;
    tasks_.erase(it);
    return true;
}

void Queue::complete(TaskId key) {
    if (!running_ || tasks_.empty() || tasks_.front().key != key) return;
    std::function<void()> callback = std::move(tasks_.front().callback);
    tasks_.pop_front();
    running_ = false;
    if (callback) callback();
    pump();
}

// Starts waiting tasks one after the other. Tasks that complete inside their
// own run are handled by this loop rather than by recursion, and a task added
// from a completion callback waits for the loop instead of starting twice.
void Queue::pump() {
    if (pumping_) return;
    pumping_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{pumping_};
    while (!running_ && !tasks_.empty()) {
        running_ = true;
        Entry& e = tasks_.front();
        const TaskId key = e.key;
        auto done = std::make_shared<bool>(false);
        Task task = e.task;
        task([this, alive = std::weak_ptr<int>(alive_), key, done] {
            if (*done || alive.expired()) return;
            *done = true;
            complete(key);
        });
    }
}

}  // namespace zirvo
