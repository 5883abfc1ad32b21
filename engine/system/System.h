#pragma once
// What this machine is and can do, asked in one place. Code that differs by
// platform asks a capability, never the platform's name.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class Capability { Synthesizer, CloudBackend, SocialSdk, Push, GameServices };

// What the device reports about itself. Densities are pixels per inch.
struct SystemInfo {
    std::optional<double> approximateDpi;
    std::optional<double> horizontalDpi;
    std::optional<double> verticalDpi;
    std::optional<double> widthInches;  // of the display, when there is one
    std::optional<double> heightInches;
    std::string architecture;  // "x86_64"
    std::string model;         // "Linux"
    std::string locale;        // "en_US"
    std::string language;      // "en"
    int androidApiLevel = 0;
    std::vector<std::string> grantedPermissions;
    std::optional<int> appVersionCode;
    std::string targetStore = "none";
};

struct SystemOptions {
    std::filesystem::path machineIdPath = "/etc/machine-id";
    // Where "device.id" is kept when there is no machine id; empty means
    // Directories::documents().
    std::filesystem::path documentsDir;
    // SoundFonts looked for in order; empty means the resource folder's
    // default.sf2, then the system's General MIDI set.
    std::vector<std::filesystem::path> soundFonts;
};

class System {
  public:
    explicit System(SystemOptions options = {});

    // The process-wide instance; reset() makes it as new (references stay good).
    static System& get();
    static void reset(SystemOptions options = {});

    const std::string& platformName() const { return platformName_; }  // "Linux"
    const std::string& environment() const { return environment_; }    // "device"
    void setPlatformName(std::string name) { platformName_ = std::move(name); }
    void setEnvironment(std::string name) { environment_ = std::move(name); }

    bool has(Capability cap) const;
    // Tests reach either road of a capability.
    void set(Capability cap, bool present);
    void clearOverrides();

    // The first SoundFont that exists; the synthesizer is there when one is.
    std::optional<std::filesystem::path> soundFont() const;

    // 32 hex digits, the same on every run: a hash of the machine id (never
    // the id itself), else a random id made once and kept in the documents
    // folder.
    const std::string& deviceId();

    SystemInfo info() const;
    // Replaces what the machine reports (tests of other devices).
    void setInfo(SystemInfo info) { info_ = std::move(info); }

  private:
    SystemOptions options_;
    std::string platformName_ = "Linux";
    std::string environment_ = "device";
    std::array<std::optional<bool>, 5> overrides_;
    std::optional<std::string> deviceId_;
    std::optional<SystemInfo> info_;
};

}  // namespace engine
