/*
 * Finds the resource, documents and temporary folders on first use and keeps them in one state
 * behind a mutex. Documents and temporary are also created on demand, and the "made" flags record
 * that this was tried. A setter replaces the path and clears the flag, so the new folder is made
 * by the next getter call, not by the setter.
 */
#include "engine/system/Directories.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

struct State {
    std::mutex mutex;
    // Empty means not looked up yet, or dropped by reset().
    std::optional<fs::path> resource, documents, temporary;
    bool documentsMade = false;
    bool temporaryMade = false;
};

State& state() {
    // A local static is built on first use, so the folders can be asked for during the start-up of
    // other statics, and from several threads.
    static State s;
    return s;
}

// Removes the process's own temporary folder at exit.
struct TemporaryCleanup {
    // Filled only when makeTemporary made a folder. It stays empty for the fallback root, and an
    // override is never entered, so neither is deleted at exit.
    fs::path dir;
    ~TemporaryCleanup() {
        // The error_code form reports a failed removal without throwing out of the destructor.
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
};

TemporaryCleanup& temporaryCleanup() {
    static TemporaryCleanup c;
    return c;
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    // An unset variable and an empty one look the same to the callers.
    return v ? v : "";
}

bool isDir(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// The environment wins without a check. Next comes the path fixed at build time, if it exists,
// then one relative to the executable: a program in /opt/app/bin looks under /opt/app/share. If
// none is found, the build path is returned anyway.
fs::path findResource() {
    std::string fromEnv = env("KEYLARK_RESOURCE_DIR");
    if (!fromEnv.empty()) return fromEnv;
    fs::path built = KEYLARK_RESOURCE_DIR;
    if (isDir(built)) return built;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path installed = exe.parent_path() / ".." / "share" / "keylark" / "resources";
        if (isDir(installed)) return installed.lexically_normal();
    }
    return built;
}

fs::path findDocuments() {
    // XDG base directories ignore relative values.
    fs::path xdg = env("XDG_DATA_HOME");
    if (xdg.is_absolute()) return xdg / "keylark";
    std::string home = env("HOME");
    if (home.empty()) {
        // The user database is asked only when HOME is unset or empty; the working directory is
        // the last resort.
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    if (home.empty()) home = ".";
    return fs::path(home) / ".local" / "share" / "keylark";
}

// Makes missing parents too, and an existing folder is no error. A failure is only logged, so the
// getters still return the path.
void makeDir(const fs::path& dir, const char* what) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        logError(std::string("cannot create the ") + what + " folder " + dir.string() + ": " +
                 ec.message());
}

fs::path makeTemporary() {
    std::error_code ec;
    fs::path root = fs::temp_directory_path(ec);
    if (ec) root = "/tmp";
    std::string pattern = (root / "keylark-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so pattern afterwards names the new
    // folder.
    if (mkdtemp(pattern.data()) == nullptr) {
        logError("cannot create a temporary folder under " + root.string());
        // The shared root serves as the folder then, and the cleanup knows nothing of it.
        return root;
    }
    temporaryCleanup().dir = pattern;
    return pattern;
}

}  // namespace

fs::path Directories::resource() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.resource) s.resource = findResource();
    return *s.resource;
}

fs::path Directories::documents() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.documents) s.documents = findDocuments();
    if (!s.documentsMade) {
        makeDir(*s.documents, "documents");
        // Set even after a failure: creation is tried once per path, until setDocuments or reset
        // clears the flag.
        s.documentsMade = true;
    }
    return *s.documents;
}

fs::path Directories::temporary() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.temporary) {
        s.temporary = makeTemporary();
        // mkdtemp has already made the folder, so the step below is left for overrides.
        s.temporaryMade = true;
    }
    if (!s.temporaryMade) {
        makeDir(*s.temporary, "temporary");
        s.temporaryMade = true;
    }
    return *s.temporary;
}

// Takes no lock itself: the getters lock the mutex, which is not recursive.
fs::path Directories::base(BaseDir dir) {
    switch (dir) {
        case BaseDir::Documents:
            return documents();
        case BaseDir::Temporary:
            return temporary();
        case BaseDir::Resource:
            break;
    }
    return resource();
}

fs::path Directories::pathFor(std::string_view name, BaseDir dir) {
    return base(dir) / fs::path(name);
}

void Directories::setResource(fs::path dir) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.resource = std::move(dir);
}

void Directories::setDocuments(fs::path dir) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.documents = std::move(dir);
    s.documentsMade = false;
}

void Directories::setTemporary(fs::path dir) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.temporary = std::move(dir);
    s.temporaryMade = false;
}

// Drops the overrides and cached paths, so the next calls read the environment again.
void Directories::reset() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.resource.reset();
    s.documents.reset();
    s.documentsMade = false;
    // The process's own temporary folder stays; only an override is dropped.
    if (!temporaryCleanup().dir.empty()) {
        // Making a second folder would overwrite the path kept for the cleanup, and the first
        // would remain on disk after exit.
        s.temporary = temporaryCleanup().dir;
        s.temporaryMade = true;
    } else {
        s.temporary.reset();
        s.temporaryMade = false;
    }
}

}  // namespace engine
