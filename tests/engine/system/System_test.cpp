/*
 * Exercises System, which gives the game its device id, capabilities, locale and display facts.
 * Apart from the process-wide instance, each System here is built from options that point into a
 * temporary directory, so the machine id, stored device id and sound fonts are files the test
 * controls. A new System over the same options stands for a new run of the program. The locale and
 * display cases also depend on environment variables and on whether SDL video is running.
 */
#include "engine/system/System.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "TempDir.h"
#include "engine/system/Files.h"
#include "engine/system/Md5.h"

using engine::Capability;
using engine::Files;
using engine::System;
using engine::SystemOptions;
namespace fs = std::filesystem;

namespace {

// The length test has to come first in spirit: find_first_not_of also gives npos for an empty
// string. Upper-case digits are refused.
bool isHexId(const std::string& s) {
    return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

class SystemTest : public ::testing::Test {
  protected:
    // An empty machineId stands for a machine without that file, so one left by an earlier call in
    // the same test is removed. The documents folder is not emptied, which lets a second call find
    // the device id stored by the first.
    SystemOptions options(const std::string& machineId) {
        SystemOptions o;
        o.machineIdPath = dir / "machine-id";
        o.documentsDir = dir / "docs";
        Files::makeDirectories(o.documentsDir);
        if (machineId.empty())
            Files::remove(o.machineIdPath);
        else
            Files::write(o.machineIdPath, machineId + "\n");
        return o;
    }
    TempDir dir;
};

}  // namespace

TEST_F(SystemTest, DeviceIdHashesTheMachineId) {
    const std::string raw = "4c4c4544004d3010805ac4c04f4a3933";
    std::string first = System(options(raw)).deviceId();
    EXPECT_TRUE(isHexId(first)) << first;
    // A second System shares nothing in memory with the first, so equality means the id is derived
    // the same way again.
    EXPECT_EQ(System(options(raw)).deviceId(), first);
    EXPECT_NE(first, raw);
    EXPECT_NE(first, engine::md5Hex(raw));  // keyed, not the plain hash
    EXPECT_NE(System(options("9d2c2f1d6a8e4b7c8e0f1a2b3c4d5e6f")).deviceId(), first);
    // An id that can be derived from the machine is not written to the documents folder.
    EXPECT_FALSE(Files::exists(dir / "docs" / "device.id"));
}

TEST_F(SystemTest, DeviceIdWithoutMachineIdIsMadeOnceAndKept) {
    std::string first = System(options("")).deviceId();
    EXPECT_TRUE(isHexId(first)) << first;
    // With no machine id to derive from, the equal result must come from what the first System
    // left in the documents folder.
    EXPECT_EQ(System(options("")).deviceId(), first);

    // A different documents folder is a different install.
    SystemOptions other = options("");
    other.documentsDir = dir / "docs2";
    Files::makeDirectories(other.documentsDir);
    EXPECT_NE(System(other).deviceId(), first);
}

TEST_F(SystemTest, CorruptStoredDeviceIdIsReplaced) {
    SystemOptions o = options("");
    // The last value has the right length and is hexadecimal, but in upper case, so handing it
    // back unchanged would fail isHexId. The second System in the loop shows that the replacement
    // was stored.
    for (const char* stored : {"", "not an id", "../../etc", "ABCDEF0123456789ABCDEF0123456789"}) {
        Files::write(o.documentsDir / "device.id", stored);
        std::string id = System(o).deviceId();
        EXPECT_TRUE(isHexId(id)) << id;
        EXPECT_EQ(System(o).deviceId(), id);
    }
}

TEST_F(SystemTest, CapabilitiesAndOverrides) {
    SystemOptions o = options("x");
    // Neither file exists yet. Only the second is created below, so the search has to go past a
    // missing first entry.
    o.soundFonts = {dir / "missing.sf2", dir / "found.sf2"};
    System sys(o);
    EXPECT_FALSE(sys.has(Capability::Synthesizer));
    EXPECT_EQ(sys.soundFont(), std::nullopt);

    // Written after sys was built: sound fonts are looked up when asked for, not once in the
    // constructor.
    Files::write(dir / "found.sf2", "RIFF");
    EXPECT_TRUE(sys.has(Capability::Synthesizer));
    EXPECT_EQ(sys.soundFont(), dir / "found.sf2");

    const Capability standIns[] = {Capability::CloudBackend, Capability::SocialSdk,
                                   Capability::Push, Capability::GameServices};
    for (Capability cap : standIns) {
        EXPECT_FALSE(sys.has(cap));
        sys.set(cap, true);
        EXPECT_TRUE(sys.has(cap));
    }
    // An override also works downwards, hiding a sound font that is present, and leaves the other
    // overrides alone.
    sys.set(Capability::Synthesizer, false);
    EXPECT_FALSE(sys.has(Capability::Synthesizer));
    EXPECT_TRUE(sys.has(Capability::Push));

    // Without overrides detection decides again: found.sf2 still exists, while the four others go
    // back to false.
    sys.clearOverrides();
    EXPECT_TRUE(sys.has(Capability::Synthesizer));
    for (Capability cap : standIns)
        EXPECT_FALSE(sys.has(cap));
}

TEST_F(SystemTest, ProcessWideInstanceResets) {
    System::get().setEnvironment("simulator");
    System::get().set(Capability::Push, true);
    EXPECT_EQ(System::get().environment(), "simulator");
    // The instance is shared by the whole process, so both changes must vanish here or later tests
    // would see them.
    System::reset();
    EXPECT_EQ(System::get().environment(), "device");
    EXPECT_EQ(System::get().platformName(), "Linux");
    EXPECT_FALSE(System::get().has(Capability::Push));
}

TEST_F(SystemTest, DesktopInfo) {
    engine::SystemInfo info = System(options("x")).info();
    EXPECT_EQ(info.approximateDpi, 96.0);  // no display set up here
    EXPECT_EQ(info.horizontalDpi, 96.0);
    EXPECT_EQ(info.verticalDpi, 96.0);
    EXPECT_FALSE(info.architecture.empty());
    EXPECT_EQ(info.model, "Linux");
    EXPECT_EQ(info.androidApiLevel, 0);
    EXPECT_TRUE(info.grantedPermissions.empty());
    EXPECT_EQ(info.appVersionCode, std::nullopt);
    EXPECT_EQ(info.targetStore, "none");

    System phone(options("x"));
    engine::SystemInfo reported;
    reported.androidApiLevel = 23;
    // The given record replaces the detected one as a whole. Its unset approximateDpi therefore
    // comes back as nullopt instead of the 96 seen above.
    phone.setInfo(reported);
    phone.setPlatformName("Android");
    EXPECT_EQ(phone.info().androidApiLevel, 23);
    EXPECT_EQ(phone.info().approximateDpi, std::nullopt);
    EXPECT_EQ(phone.platformName(), "Android");
}

TEST_F(SystemTest, LocaleFromEnvironment) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* locale;
        const char* language;
    };
    // LC_ALL wins over LC_MESSAGES, which wins over LANG, and an empty value counts as unset.
    // Whatever follows '.' or '@' is cut: de_DE@euro gives de_DE and the language de. C, POSIX,
    // malformed text and no value at all fall back to en.
    const Case cases[] = {
        {nullptr, nullptr, "en_US.UTF-8", "en_US", "en"},
        {nullptr, nullptr, "de_DE@euro", "de_DE", "de"},
        {nullptr, "fr_CA.UTF-8", "en_US.UTF-8", "fr_CA", "fr"},
        {"ja_JP.UTF-8", "fr_CA", "en_US", "ja_JP", "ja"},
        {"", nullptr, "pt_BR", "pt_BR", "pt"},
        {nullptr, nullptr, "nl", "nl", "nl"},
        {nullptr, nullptr, "C.UTF-8", "en", "en"},
        {nullptr, nullptr, "POSIX", "en", "en"},
        {nullptr, nullptr, "../x", "en", "en"},
        {nullptr, nullptr, nullptr, "en", "en"},
    };
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // Copies, because the pointer from getenv may no longer hold the old value after setenv.
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i)
        if (const char* v = std::getenv(names[i])) saved[i] = v;

    // One System serves all the cases, so info() has to read the environment on each call.
    System sys(options("x"));
    for (const auto& c : cases) {
        const char* values[] = {c.lcAll, c.lcMessages, c.lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i])
                ::setenv(names[i], values[i], 1);
            else
                ::unsetenv(names[i]);
        }
        auto info = sys.info();
        EXPECT_EQ(info.locale, c.locale) << (c.lang ? c.lang : "-");
        EXPECT_EQ(info.language, c.language);
    }
    for (int i = 0; i < 3; ++i) {
        if (saved[i])
            ::setenv(names[i], saved[i]->c_str(), 1);
        else
            ::unsetenv(names[i]);
    }
}

TEST_F(SystemTest, DisplayMetricsFromSdl) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_DisplayMode mode{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
    engine::SystemInfo info = System(options("x")).info();
    // Metrics are taken while video runs, and video is closed before the assertions below, since a
    // failing ASSERT leaves the test at once.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);

    ASSERT_TRUE(info.horizontalDpi && info.verticalDpi && info.widthInches && info.heightInches);
    // Inches are pixels divided by dots per inch: 1920 pixels at 96 make 20 inches.
    EXPECT_DOUBLE_EQ(*info.widthInches, mode.w / *info.horizontalDpi);
    EXPECT_DOUBLE_EQ(*info.heightInches, mode.h / *info.verticalDpi);
}
