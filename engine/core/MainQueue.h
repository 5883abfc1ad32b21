#pragma once
// Work handed to the main loop from anywhere (audio callbacks, network
// threads, native dialogs). The loop calls runPosted() once a frame, so
// every posted task runs on the main thread between frames.
#include <cstddef>
#include <functional>

namespace engine {

// Safe from any thread.
void postToMainLoop(std::function<void()> task);

// Runs, in order, the tasks posted before this call; tasks they post run on
// the next call. Returns how many ran. Main thread only. If a task throws,
// the tasks after it stay queued and the exception goes on to the caller.
std::size_t runPosted();

// Drops every waiting task (tests start clean).
void clearPosted();

}  // namespace engine
