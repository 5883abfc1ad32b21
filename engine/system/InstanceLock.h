#pragma once
// An exclusive lock on a file, held while the object lives. It is the kernel's
// lock on an open file (flock), so it is released whatever way the process
// ends, and two holders in one process exclude each other as two processes do.
#include <filesystem>
#include <string>

namespace engine {

class InstanceLock {
  public:
    enum class Outcome {
        Held,         // this object holds the lock
        Busy,         // another holder has it
        Unavailable,  // the file cannot be opened or locked here
    };

    // Tries once, at once; the file is made when missing.
    explicit InstanceLock(const std::filesystem::path& file);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    Outcome outcome() const { return outcome_; }
    // Why the lock is unavailable; empty otherwise.
    const std::string& error() const { return error_; }

  private:
    int fd_ = -1;
    Outcome outcome_ = Outcome::Unavailable;
    std::string error_;
};

}  // namespace engine
