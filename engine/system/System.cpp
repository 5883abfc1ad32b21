/*
 * Answers questions about the machine: which capabilities are present, where a sound font lies, a
 * lasting device id, and display and locale details. Capabilities can be overridden one by one,
 * and without an override the synthesizer depends on finding a sound font. The device id is worked
 * out once and then kept in the object, while info() gathers its details again on each call unless
 * info_ is set. Replacing the shared instance through reset() discards all of that state.
 */
#include "engine/system/System.h"

#include <SDL.h>
#include <openssl/rand.h>
#include <sys/utsname.h>

#include <cctype>
#include <cstdlib>
#include <random>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/system/Directories.h"
#include "engine/system/Files.h"
#include "engine/system/Md5.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

// Keeps our id apart from other programs' uses of the same machine id.
constexpr const char* kDeviceIdKey = "keylark-device-id:";
constexpr double kDefaultDpi = 96;

System& instance() {
    static System s;
    return s;
}

std::string trim(std::string s) {
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!s.empty() && blank(static_cast<unsigned char>(s.back())))
        s.pop_back();
    std::size_t start = 0;
    while (start < s.size() && blank(static_cast<unsigned char>(s[start])))
        ++start;
    return s.substr(start);
}

// Accepts just the form randomHexId() produces, 32 lowercase digits, so a damaged or edited file
// is noticed.
bool isHexId(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Sixteen random bytes give 32 digits. If OpenSSL's generator fails, the system's random_device
// fills the array instead.
std::string randomHexId() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        std::random_device rd;
        for (auto& b : bytes)
            b = static_cast<unsigned char>(rd());
    }
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += hex[b >> 4];
        out += hex[b & 0xf];
    }
    return out;
}

// "en_US.UTF-8@euro" -> "en_US"; the C locale and anything odd mean English.
void readLocale(SystemInfo& info) {
    std::string value;
    // The first variable that is set and not empty wins, in the order POSIX gives them for
    // messages.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) {
            value = v;
            break;
        }
    }
    // With neither mark present, find_first_of gives npos and the whole value stays. "pt_BR.UTF-8"
    // becomes locale "pt_BR" and language "pt"; "C.UTF-8" is cut to "C" and ends up as "en".
    value = value.substr(0, value.find_first_of(".@"));
    bool letters = !value.empty() && std::isalpha(static_cast<unsigned char>(value[0]));
    for (char c : value)
        if (!std::isalpha(static_cast<unsigned char>(c)) && c != '_') letters = false;
    if (!letters || value == "C" || value == "POSIX") value = "en";
    info.locale = value;
    info.language = value.substr(0, value.find('_'));
    for (auto& c : info.language)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Describes display 0. The default density is filled in first, so the three DPI fields have a
// value even without video or when SDL cannot tell.
void readDisplay(SystemInfo& info) {
    info.approximateDpi = info.horizontalDpi = info.verticalDpi = kDefaultDpi;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetNumVideoDisplays() < 1) return;
    float d = 0, h = 0, v = 0;
    // Taken all together or not at all; a zero in one would otherwise end up as a divisor below.
    if (SDL_GetDisplayDPI(0, &d, &h, &v) == 0 && d > 0 && h > 0 && v > 0) {
        info.approximateDpi = d;
        info.horizontalDpi = h;
        info.verticalDpi = v;
    }
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        // Pixels over dots per inch: 1920 at the default 96 gives 20 inches. With the default
        // density this is an estimate, not a measured size.
        info.widthInches = mode.w / *info.horizontalDpi;
        info.heightInches = mode.h / *info.verticalDpi;
    }
}

}  // namespace

System::System(SystemOptions options) : options_(std::move(options)) {}

System& System::get() {
    return instance();
}

// In place, so references taken before stay good.
void System::reset(SystemOptions options) {
    instance() = System(std::move(options));
}

bool System::has(Capability cap) const {
    // An override wins in both directions, so a capability can be forced off as well as on.
    if (const auto& o = overrides_[static_cast<std::size_t>(cap)]) return *o;
    // Everything else is a stand-in on this machine.
    return cap == Capability::Synthesizer && soundFont().has_value();
}

void System::set(Capability cap, bool present) {
    overrides_[static_cast<std::size_t>(cap)] = present;
}

void System::clearOverrides() {
    overrides_.fill(std::nullopt);
}

std::optional<fs::path> System::soundFont() const {
    // A list in the options replaces the default candidates and does not add to them. The first
    // regular file in order is taken.
    std::vector<fs::path> candidates = options_.soundFonts;
    if (candidates.empty())
        candidates = {Directories::resource() / "default.sf2",
                      "/usr/share/sounds/sf2/TimGM6mb.sf2"};
    for (const auto& path : candidates) {
        // With the error code a path that cannot be examined counts as absent and the search moves
        // on, instead of throwing.
        std::error_code ec;
        if (fs::is_regular_file(path, ec)) return path;
    }
    return std::nullopt;
}

// Tries the cached id, then the machine id, then the stored file, and makes a random one last. The
// reference returned points into this object, so reset() changes what it refers to.
const std::string& System::deviceId() {
    if (deviceId_) return *deviceId_;

    if (auto machine = Files::read(options_.machineIdPath)) {
        std::string id = trim(*machine);
        // Hashing the prefixed machine id gives the same result on each run without writing a
        // file, and does not hand out the raw id.
        if (!id.empty()) return *(deviceId_ = md5Hex(kDeviceIdKey + id));
    }

    fs::path dir = options_.documentsDir.empty() ? Directories::documents() : options_.documentsDir;
    fs::path stored = dir / "device.id";
    if (auto text = Files::read(stored)) {
        std::string id = trim(*text);
        // The trim above removes the newline written after the id. A file that fails this check is
        // overwritten below.
        if (isHexId(id)) return *(deviceId_ = id);
        logWarning("the stored device id in " + stored.string() +
                   " is not valid; making a new one");
    }
    deviceId_ = randomHexId();
    // A failed save is only logged: the new id still serves for as long as this object keeps it.
    if (auto saved = Files::write(stored, *deviceId_ + "\n"); !saved)
        logWarning("the device id will change on the next run: " + saved.error());
    return *deviceId_;
}

SystemInfo System::info() const {
    // A value in info_ is returned as it is, and the machine is not queried.
    if (info_) return *info_;
    SystemInfo info;
    readDisplay(info);
    utsname u{};
    if (uname(&u) == 0) {
        info.architecture = u.machine;
        info.model = u.sysname;
    }
    readLocale(info);
    return info;
}

}  // namespace engine
