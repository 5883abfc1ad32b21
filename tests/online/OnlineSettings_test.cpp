/*
 * Writes a settings file for each case and checks that OnlineSettings takes each usable field and
 * keeps the default for the rest.
 */
#include <gtest/gtest.h>

#include "OnlineFixture.h"
#include "engine/system/Directories.h"

TEST_F(OnlineTest, SettingsComeFromTheResourceFileFieldByField) {
    struct Case {
        const char* name;
        const char* text;  // nullptr: no file
        std::string url, invitation;
        long timeoutMs;
    };
    const OnlineSettings defaults;
    // The last case has to leave the address empty, which the check of developmentDataBase() after
    // the loop relies on.
    const Case cases[] = {
        {"all set",
         R"({"developmentDataURL":"http://127.0.0.1:8080/dev","invitationText":"Hi",
             "downloadTimeoutMs":500})",
         "http://127.0.0.1:8080/dev", "Hi", 500},
        {"wrong types", R"({"developmentDataURL":7,"downloadTimeoutMs":"fast"})", "",
         defaults.invitationText, defaults.downloadTimeoutMs},
        {"not JSON", "{oops", "", defaults.invitationText, defaults.downloadTimeoutMs},
        {"no file", nullptr, "", defaults.invitationText, defaults.downloadTimeoutMs},
    };
    TempFolder resources;
    engine::Directories::setResource(resources.path());
    for (const auto& c : cases) {
        // Takes away the file of the case before, or the one without a file would read it.
        engine::Files::remove(resources / OnlineSettings::fileName);
        if (c.text) {
            ASSERT_TRUE(engine::Files::write(resources / OnlineSettings::fileName, c.text).ok());
        }
        // Drops the settings already loaded, so that get() reads the new file.
        OnlineSettings::reset();
        const auto& s = OnlineSettings::get();
        EXPECT_EQ(s.developmentDataURL, c.url) << c.name;
        EXPECT_EQ(s.invitationText, c.invitation) << c.name;
        EXPECT_EQ(s.downloadTimeoutMs, c.timeoutMs) << c.name;
    }
    // An empty address means the resource folder's development data.
    EXPECT_EQ(OnlineSettings::get().developmentDataBase(),
              fileURL((resources / "devdata").string()) + "/");
    // The space becomes %20 and ü its two UTF-8 bytes, C3 and BC; slashes stay.
    EXPECT_EQ(fileURL("/a b/ü"), "file:///a%20b/%C3%BC");
}
