/*
 * Puts POSIX and std::filesystem calls behind functions that hand failures back as an Error naming
 * the path, or as an empty or false answer. Reading opens first and then checks the open
 * descriptor, so the file that was checked is the one read. Writing runs through create, set mode,
 * write, sync, close and rename in that order, and a failure before the rename takes effect
 * removes the temporary file. The fault hook is the one piece of shared state, and write() asks it
 * before four of those steps.
 */
#include "engine/system/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <system_error>

namespace fs = std::filesystem;

namespace engine {

namespace {

std::function<bool(Files::WriteStep)>& faultHook() {
    static std::function<bool(Files::WriteStep)> hook;
    return hook;
}

// Sets errno as a failed system call would, so the caller's normal error path runs unchanged. With
// no hook set the empty function tests false and the step goes ahead.
bool injected(Files::WriteStep step) {
    if (faultHook() && faultHook()(step)) {
        errno = EIO;
        return true;
    }
    return false;
}

// Takes the error number as an argument because a close() or unlink() in between may overwrite
// errno.
Error failure(const std::string& what, const fs::path& path, int err) {
    return Error{what + " " + path.string() + ": " + std::strerror(err)};
}

// write() may take fewer bytes than offered: if 4 of 10 are accepted, the view shrinks to the last
// 6 and the loop goes on. A call interrupted by a signal is repeated.
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

Result<std::string> Files::read(const fs::path& path) {
    return read(path, std::numeric_limits<std::uintmax_t>::max());
}

Result<std::string> Files::read(const fs::path& path, std::uintmax_t maxBytes) {
    // Non-blocking so that a fifo in place of a file cannot hang the loop.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return failure("cannot open", path, errno);
    struct stat st {};
    // Picks one error number: errno when fstat fails, EISDIR for a folder, else 0.
    int statErr = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (statErr == 0 && !S_ISREG(st.st_mode)) statErr = EINVAL;  // no fifo or device
    if (statErr != 0) {
        ::close(fd);
        return failure("cannot read", path, statErr);
    }
    // Closes the descriptor too, so the result must be returned at once.
    auto tooLarge = [&] {
        ::close(fd);
        return Error{"cannot read " + path.string() + ": larger than " + std::to_string(maxBytes) +
                     " bytes"};
    };
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return tooLarge();
    std::string out;
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    // Reads to end of file and treats st_size as a hint, since the file may change size meanwhile
    // and files under /proc report 0.
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return failure("cannot read", path, err);
        }
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
        // Tested after each append, so the text exceeds the limit by at most one buffer before the
        // read is refused.
        if (out.size() > maxBytes) return tooLarge();  // grew while read
    }
    ::close(fd);
    return out;
}

Status Files::write(const fs::path& path, std::string_view data, std::optional<unsigned> mode) {
    fs::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    // mkostemp replaces the six X's in place. "a/b.json" gives "a/.b.json.tmp-XXXXXX"; staying in
    // the target's folder keeps the rename within one file system, which rename() requires.
    std::string temp = (dir / ("." + path.filename().string() + ".tmp-XXXXXX")).string();

    int fd = injected(WriteStep::Create) ? -1 : ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return failure("cannot create a file beside", path, errno);

    // Saves errno before the cleanup calls can change it, and skips the close when fd is already
    // -1.
    auto fail = [&](const char* what) {
        int err = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return failure(what, path, err);
    };

    // The mode asked for, else that of the file being replaced, else 0644.
    struct stat st {};
    // mkostemp creates the file as 0600, hence the explicit mode, which fchmod sets regardless of
    // the umask. The mask keeps the permission bits alone: 04755 becomes 0755.
    mode_t fileMode = mode                             ? static_cast<mode_t>(*mode & 0777)
                      : ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777)
                                                       : 0644;
    ::fchmod(fd, fileMode);

    if (injected(WriteStep::Write) || !writeAll(fd, data)) return fail("cannot write");
    if (injected(WriteStep::Sync) || ::fsync(fd) != 0) return fail("cannot flush");
    // close() can report a delayed write error, so its result counts. fd is cleared even on
    // failure, so that fail() does not close the same number twice.
    int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail("cannot write");
    if (injected(WriteStep::Rename) || ::rename(temp.c_str(), path.c_str()) != 0)
        return fail("cannot replace");

    // Make the rename itself durable; not every file system allows this.
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

Status Files::remove(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
    if (ec) return Error{"cannot remove " + path.string() + ": " + ec.message()};
    return {};
}

bool Files::exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

std::optional<std::uintmax_t> Files::size(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    auto n = fs::file_size(path, ec);
    // The file may vanish between the two calls, so the second one is checked as well.
    if (ec) return std::nullopt;
    return n;
}

Result<std::vector<std::string>> Files::list(const fs::path& dir) {
    std::error_code ec;
    std::vector<std::string> names;
    // If the folder cannot be opened, ec is set and the loop is skipped. An error midway ends the
    // loop, and the partial list is dropped in favour of the error.
    fs::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    if (ec) return Error{"cannot list " + dir.string() + ": " + ec.message()};
    std::sort(names.begin(), names.end());
    return names;
}

Status Files::makeDirectories(const fs::path& dir) {
    std::error_code ec;
    // A folder that already exists is no error here.
    fs::create_directories(dir, ec);
    if (ec) return Error{"cannot create " + dir.string() + ": " + ec.message()};
    return {};
}

void Files::setWriteFaultHook(std::function<bool(WriteStep)> hook) {
    faultHook() = std::move(hook);
}

}  // namespace engine
