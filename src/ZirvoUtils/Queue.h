#pragma once
// A serial task queue: a task runs, ends by calling its completion, and only
// then does the next one start. A task added to an idle queue runs at once,
// so a task that completes inside its own run is over before addTask returns.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace zirvo {

class Queue {
  public:
    // Ends the running task; a second call does nothing.
    using Completion = std::function<void()>;
    using Task = std::function<void(Completion taskCallback)>;
    using TaskId = std::uint64_t;

    struct Options {
        bool debug = false;
    };

    Queue() = default;
    explicit Queue(Options options) : debug_(options.debug) {}
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    // Appends a task; `callback` runs right after the task completes, before
    // the next task starts. An empty task is ignored (the result is 0).
    TaskId addTask(Task task, std::function<void()> callback = {}, std::string id = {});
    // Drops a task that has not started; false when it is unknown or running.
    bool removeTask(TaskId task);

    std::size_t size() const { return tasks_.size(); }
    bool idle() const { return !running_; }
    bool debug() const { return debug_; }

  private:
    struct Entry {
        TaskId key;
        std::string id;  // the caller's name for the task
        Task task;
        std::function<void()> callback;
    };
    void complete(TaskId key);
    void pump();

    bool debug_ = false;
    std::deque<Entry> tasks_;
    TaskId next_ = 0;
    bool running_ = false;
    bool pumping_ = false;
    // Completions that outlive the queue find it gone and do nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zirvo
