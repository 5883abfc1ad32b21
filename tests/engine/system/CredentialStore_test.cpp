/*
 * Checks that CredentialStore keeps each secret in a file of its own, readable by the owner alone,
 * and refuses names that could lead out of its folder. The fixture points the documents directory
 * at its own TempDir before each test and resets it afterwards, so the static store calls work
 * inside that folder.
 */
#include "engine/system/CredentialStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "TempDir.h"
#include "engine/core/Log.h"
#include "engine/system/Directories.h"
#include "engine/system/Files.h"

using engine::CredentialStore;

namespace {

class CredentialStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::Directories::setDocuments(dir.path()); }
    void TearDown() override { engine::Directories::reset(); }
    // The mask drops the file type bits that st_mode also carries. A failed stat leaves the zeroed
    // struct, so the result is 0 and matches neither expected mode.
    static unsigned modeOf(const std::filesystem::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        return st.st_mode & 0777;
    }
    TempDir dir;
};

}  // namespace

TEST_F(CredentialStoreTest, SecretsAreFilesOnlyTheirOwnerReads) {
    EXPECT_FALSE(CredentialStore::get("saveFbToken.txt"));
    ASSERT_TRUE(CredentialStore::set("saveFbToken.txt", "first").ok());
    ASSERT_TRUE(CredentialStore::set("saveFbToken.txt", "second").ok());
    EXPECT_EQ(CredentialStore::get("saveFbToken.txt"), "second");
    EXPECT_EQ(modeOf(dir / "credentials"), 0700u);
    EXPECT_EQ(modeOf(dir / "credentials/saveFbToken.txt"), 0600u);

    ASSERT_TRUE(CredentialStore::remove("saveFbToken.txt").ok());
    EXPECT_FALSE(CredentialStore::get("saveFbToken.txt"));
    // Removing a name that is already gone counts as success.
    EXPECT_TRUE(CredentialStore::remove("saveFbToken.txt").ok());

    // A folder left open by someone else is closed again.
    ASSERT_EQ(::chmod((dir / "credentials").c_str(), 0755), 0);
    ASSERT_TRUE(CredentialStore::set("bench-sign-in", "x").ok());
    EXPECT_EQ(modeOf(dir / "credentials"), 0700u);
}

TEST_F(CredentialStoreTest, NamesStayInsideTheFolder) {
    ASSERT_TRUE(engine::Files::write(dir / "outside", "kept").ok());
    std::string said;
    // The sink refers to the local string, so the previous one is put back before this test ends.
    auto previous = engine::setLogSink([&](engine::LogLevel, std::string_view m) { said += m; });
    // From the credentials folder, "../outside" would reach the file written above; reading it
    // back as "kept" shows that neither set nor remove touched it.
    for (const char* name : {"", ".", "..", ".hidden", "../outside", "a/b", "x y", "tab\t", "é"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(CredentialStore::isValidName(name));
        EXPECT_FALSE(CredentialStore::set(name, "the-secret").ok());
        EXPECT_FALSE(CredentialStore::get(name));
        EXPECT_FALSE(CredentialStore::remove(name).ok());
    }
    engine::setLogSink(previous);
    EXPECT_EQ(said.find("the-secret"), std::string::npos);
    EXPECT_EQ(engine::Files::read(dir / "outside").value(), "kept");
    EXPECT_TRUE(CredentialStore::isValidName("saveFbToken.txt"));
    EXPECT_TRUE(CredentialStore::isValidName("A-z_0.9"));
}
