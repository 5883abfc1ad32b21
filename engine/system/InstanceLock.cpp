/*
 * Takes a non-blocking flock in the constructor and keeps the descriptor in fd_ as the sign of
 * ownership, which the destructor closes. Where the lock is not gained, fd_ is -1 again and
 * outcome_ tells contention from failure.
 */
#include "engine/system/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

InstanceLock::InstanceLock(const std::filesystem::path& file) {
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error_ = "cannot open " + file.string() + ": " + std::strerror(errno);
        return;
    }
    int rc;
    do {
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        outcome_ = Outcome::Held;
        return;
    }
    // Saved first because close() may change errno.
    const int err = errno;
    ::close(fd_);
    fd_ = -1;
    if (err == EWOULDBLOCK) {
        outcome_ = Outcome::Busy;
    } else {
        error_ = "cannot lock " + file.string() + ": " + std::strerror(err);
    }
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the file releases the lock
}

}  // namespace engine
