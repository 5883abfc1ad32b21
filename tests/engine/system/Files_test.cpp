/*
 * Checks file access, path checks and the choice of base directories against real folders. The
 * file tests write through Files, sometimes forcing one step to fail, then read back content,
 * size, mode and folder listing to see what was left behind. The directory tests change
 * environment variables and call Directories::reset() before asking for a path again. Both the
 * fault hook and the environment are shared by the whole process, so the fixtures restore them
 * after each test.
 */
#include "engine/system/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TempDir.h"
#include "engine/system/Directories.h"
#include "engine/system/SafePath.h"

using engine::Directories;
using engine::Files;
namespace fs = std::filesystem;

namespace {

// A failed listing is recorded as a test failure and returned as an empty vector, so the caller
// can still compare without dereferencing an error.
std::vector<std::string> names(const fs::path& dir) {
    auto list = Files::list(dir);
    EXPECT_TRUE(list.ok()) << list.error();
    return list.ok() ? *list : std::vector<std::string>{};
}

class FilesTest : public ::testing::Test {
  protected:
    // Clears the hook even when an ASSERT left a test early, since it would otherwise make writes
    // in later tests fail.
    void TearDown() override { Files::setWriteFaultHook(nullptr); }
    TempDir dir;
};

}  // namespace

TEST_F(FilesTest, WriteThenReadReplacesWholeContent) {
    fs::path file = dir / "save.json";
    // The length keeps all four bytes, 'a', 0, 'b' and ff; without it the string would end after
    // 'a'.
    std::string binary("a\0b\xff", 4);
    ASSERT_TRUE(Files::write(file, "a much longer first version").ok());
    ASSERT_TRUE(Files::write(file, binary).ok());
    auto back = Files::read(file);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, binary);
    EXPECT_EQ(Files::size(file), 4u);
    // The listing must hold the target alone, so a successful write may not leave a temporary file
    // beside it.
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"save.json"});
}

TEST_F(FilesTest, AReadWithALimitRefusesALargerFile) {
    fs::path file = dir / "save.json";
    ASSERT_TRUE(Files::write(file, "0123456789").ok());
    // The limit is inclusive: ten bytes pass with a limit of 10 and are refused with 9.
    auto within = Files::read(file, 10);
    ASSERT_TRUE(within.ok()) << within.error();
    EXPECT_EQ(*within, "0123456789");
    auto refused = Files::read(file, 9);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("larger than 9 bytes"), std::string::npos) << refused.error();
}

TEST_F(FilesTest, FailedWriteKeepsPreviousFileAndLeavesNoTemporary) {
    using Step = Files::WriteStep;
    for (Step failing : {Step::Create, Step::Write, Step::Sync, Step::Rename}) {
        SCOPED_TRACE(static_cast<int>(failing));
        fs::path file = dir / "save.json";
        ASSERT_TRUE(Files::write(file, "previous").ok());
        // The hook answers true for the one step that should fail, so each round breaks the write
        // at a different point.
        Files::setWriteFaultHook([failing](Step step) { return step == failing; });
        auto status = Files::write(file, "next and longer");
        // Removed before the checks, so that the next round can write its "previous" content
        // normally.
        Files::setWriteFaultHook(nullptr);
        EXPECT_FALSE(status.ok());
        EXPECT_NE(status.error().find(file.string()), std::string::npos) << status.error();
        EXPECT_EQ(Files::read(file).valueOr(""), "previous");
        EXPECT_EQ(names(dir.path()), std::vector<std::string>{"save.json"});
    }
}

TEST_F(FilesTest, WriteOverAFolderFailsAndKeepsIt) {
    fs::create_directory(dir / "taken");
    ASSERT_TRUE(Files::write(dir / "taken" / "inside", "x").ok());
    // The folder isn't empty, so keeping it also means keeping the file inside it.
    EXPECT_FALSE(Files::write(dir / "taken", "data").ok());
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"taken"});
    EXPECT_EQ(Files::read(dir / "taken" / "inside").valueOr(""), "x");
}

TEST_F(FilesTest, WriteKeepsModeOfReplacedFile) {
    fs::path file = dir / "script";
    ASSERT_TRUE(Files::write(file, "one").ok());
    ::chmod(file.c_str(), 0640);
    // The new content must take over mode 0640 from the file it replaces, not the mode a newly
    // created file would get.
    ASSERT_TRUE(Files::write(file, "two").ok());
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(FilesTest, MissingAndUnreadablePathsGiveErrors) {
    EXPECT_FALSE(Files::read(dir / "none").ok());
    EXPECT_FALSE(Files::read(dir.path()).ok());
    EXPECT_FALSE(Files::exists(dir / "none"));
    EXPECT_EQ(Files::size(dir / "none"), std::nullopt);
    // A folder has no size here: the result is an empty optional, the same as for a missing path.
    EXPECT_EQ(Files::size(dir.path()), std::nullopt);
    EXPECT_FALSE(Files::list(dir / "none").ok());
    // Writing doesn't create missing parent folders; makeDirectories has to be called first.
    EXPECT_FALSE(Files::write(dir / "no" / "folder" / "f", "x").ok());
}

TEST_F(FilesTest, ListSizeRemoveAndMakeDirectories) {
    ASSERT_TRUE(Files::makeDirectories(dir / "a" / "b").ok());
    // The repeated call must succeed as well, so callers needn't check whether the folders exist.
    ASSERT_TRUE(Files::makeDirectories(dir / "a" / "b").ok());
    ASSERT_TRUE(Files::write(dir / "c.txt", "12345").ok());
    ASSERT_TRUE(Files::write(dir / "B.txt", "").ok());
    // The expected order is by byte value, not alphabetical without case: 'B' is 66 and comes
    // before 'a', which is 97.
    EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"B.txt", "a", "c.txt"}));
    EXPECT_EQ(Files::size(dir / "c.txt"), 5u);
    EXPECT_EQ(Files::size(dir / "B.txt"), 0u);

    EXPECT_TRUE(Files::remove(dir / "c.txt").ok());
    EXPECT_FALSE(Files::exists(dir / "c.txt"));
    EXPECT_TRUE(Files::remove(dir / "c.txt").ok());  // already gone
    EXPECT_FALSE(Files::remove(dir / "a").ok());     // not empty
    EXPECT_TRUE(Files::exists(dir / "a" / "b"));

    ASSERT_TRUE(Files::write(dir / "file", "x").ok());
    // Fails because "file" is a regular file and can't hold a folder.
    EXPECT_FALSE(Files::makeDirectories(dir / "file" / "sub").ok());
}

TEST(SafePath, IsSafeId) {
    struct Case {
        const char* id;
        bool safe;
    };
    // Letters, digits, '-' and '_' pass. A dot is refused anywhere, which rules out ".." but also
    // ordinary file names such as "a.mid".
    const Case cases[] = {
        {"song_01", true}, {"A-z-0_9", true}, {"x", true},     {"", false},
        {".", false},      {"..", false},     {"a/b", false},  {"a\\b", false},
        {"a.mid", false},  {"a b", false},    {"é", false},    {"%2e%2e", false},
        {"a\nb", false},   {"~root", false},  {"id:1", false}, {"-", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::isSafeId(c.id), c.safe) << '"' << c.id << '"';
    // The zero byte needs a string_view with a length; as a C string in the table it would end at
    // "ab" and look valid.
    EXPECT_FALSE(engine::isSafeId(std::string_view("ab\0c", 4)));
}

TEST(SafePath, JoinStaysInsideBase) {
    const fs::path base = "/data/keylark";
    struct Case {
        const char* relative;
        const char* joined;  // nullptr: refused
    };
    // The check goes by whole path components: "..hidden" is an ordinary name, while ".." is
    // refused even after a folder, as in "a/../../x". Forms with a "." or an empty component, such
    // as "a/./b", "a//b" and "a/", are refused too, although they would stay inside the base.
    const Case cases[] = {
        {"songs/s1.mid", "/data/keylark/songs/s1.mid"},
        {"s1.mid", "/data/keylark/s1.mid"},
        {"..hidden", "/data/keylark/..hidden"},
        {"", nullptr},
        {"/etc/passwd", nullptr},
        {"..", nullptr},
        {"../x", nullptr},
        {"a/../../x", nullptr},
        {"a/./b", nullptr},
        {"a//b", nullptr},
        {"a/", nullptr},
    };
    for (const auto& c : cases) {
        auto joined = engine::safeJoin(base, c.relative);
        if (c.joined)
            EXPECT_EQ(joined, fs::path(c.joined)) << c.relative;
        else
            EXPECT_EQ(joined, std::nullopt) << c.relative;
    }
    EXPECT_EQ(engine::safeJoin(base, std::string_view("a\0b", 3)), std::nullopt);
}

class DirectoriesTest : public ::testing::Test {
  protected:
    void SetUp() override { saveEnv({"XDG_DATA_HOME", "HOME", "KEYLARK_RESOURCE_DIR"}); }
    // The variables go back first and the reset follows, the same order the tests use when they
    // change the environment.
    void TearDown() override {
        for (auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        Directories::reset();
    }
    void saveEnv(std::initializer_list<const char*> names) {
        for (const char* n : names) {
            const char* v = std::getenv(n);
            // The value is copied because a later setenv may invalidate the pointer from getenv.
            // An empty optional marks a variable that was unset, which is different from one set
            // to an empty string.
            saved_.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    TempDir dir;

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(DirectoriesTest, DocumentsFollowXdgDataHomeAndAreCreated) {
    struct Case {
        std::optional<std::string> xdg;
        fs::path expected;
    };
    // A relative XDG_DATA_HOME is treated like an unset one, so the last two rows both fall back
    // to .local/share under HOME.
    const Case cases[] = {
        {(dir / "xdg").string(), dir / "xdg" / "keylark"},
        {std::nullopt, dir / "home" / ".local" / "share" / "keylark"},
        {"relative/ignored", dir / "home" / ".local" / "share" / "keylark"},
    };
    ::setenv("HOME", (dir / "home").c_str(), 1);
    for (const auto& c : cases) {
        if (c.xdg)
            ::setenv("XDG_DATA_HOME", c.xdg->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        Directories::reset();
        EXPECT_EQ(Directories::documents(), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected));
        EXPECT_EQ(Directories::pathFor("save.json", engine::BaseDir::Documents),
                  c.expected / "save.json");
    }
}

TEST_F(DirectoriesTest, ResourceFromEnvironmentElseBuildTree) {
    ::unsetenv("KEYLARK_RESOURCE_DIR");
    Directories::reset();
    EXPECT_EQ(Directories::resource(), fs::path(KEYLARK_SOURCE_DIR) / "resources");

    ::setenv("KEYLARK_RESOURCE_DIR", dir.path().c_str(), 1);
    Directories::reset();
    // Without a second argument, pathFor resolves against the resource folder.
    EXPECT_EQ(Directories::pathFor("gfx/a.png"), dir / "gfx/a.png");

    // A folder set explicitly wins over the environment variable, which is still set at this
    // point.
    Directories::setResource(dir / "other");
    EXPECT_EQ(Directories::base(engine::BaseDir::Resource), dir / "other");
}

TEST_F(DirectoriesTest, TemporaryIsPrivateAndStable) {
    fs::path tmp = Directories::temporary();
    EXPECT_TRUE(fs::is_directory(tmp));
    EXPECT_EQ((fs::status(tmp).permissions() & fs::perms::all), fs::perms::owner_all);
    EXPECT_EQ(Directories::pathFor("x", engine::BaseDir::Temporary), tmp / "x");

    Directories::setTemporary(dir / "t");
    EXPECT_EQ(Directories::temporary(), dir / "t");
    EXPECT_TRUE(fs::is_directory(dir / "t"));
    Directories::reset();
    // Dropping the override must lead back to the first folder, not to a newly made one.
    EXPECT_EQ(Directories::temporary(), tmp);
}
