/*
 * Tests the development backend, which answers from canned data without a network: what the
 * operations reply, which user a sign-in leaves as the current one, and how the canned data is put
 * together. Most requests go through ask(), and the expected values are mostly read from DebugData
 * instead of being repeated as literals. DebugData takes the balance and the settings at its first
 * use, so a test that changes them has to do so before anything calls DebugData::get().
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "OnlineFixture.h"
#include "engine/system/Directories.h"
#include "online/DevBackend.h"

using nlohmann::json;
namespace op = backendop;

namespace {

class DevBackendTest : public OnlineTest {
  protected:
    // Calls an operation and gives its reply, which must come inside the call.
    std::optional<BackendReply> ask(const std::string& operation, const json& argument = nullptr) {
        // The callback writes to these locals by reference, so it must not outlive the call. With
        // no answer the optional stays empty, which is how a caller sees that an operation was
        // silent.
        std::optional<BackendReply> reply;
        int answers = 0;
        dev.call(operation, argument, [&](const BackendReply& r) {
            reply = r;
            ++answers;
        });
        // Zero answers pass here because some operations only log; a test that needs a reply
        // asserts the returned optional itself.
        EXPECT_LE(answers, 1) << operation;
        return reply;
    }
    const DebugData& data() { return DebugData::get(); }
    DevBackend dev;
};

}  // namespace

TEST_F(DevBackendTest, SignInsSetTheCurrentUserAndAnswerAtOnce) {
    struct Case {
        const char* operation;
        json argument;
        std::optional<std::string> currentId;  // firebaseId, or uid, of the current user after
    };
    const Case cases[] = {
        {op::authFirebaseAnonymously, nullptr, data().anonymousUser.firebaseId},
        {op::loginGoogle, {{"linkWithAnonymous", false}}, data().googleUser.firebaseId},
        {op::authFirebaseWithFacebook,
         {{"token", "t"}, {"id", "x"}},
         data().facebookUser.firebaseId},
    };
    for (const auto& c : cases) {
        // A new backend for each row, so the user left by one sign-in cannot satisfy the check of
        // the next.
        DevBackend fresh;
        std::optional<BackendReply> reply;
        fresh.call(c.operation, c.argument, [&](const BackendReply& r) { reply = r; });
        ASSERT_TRUE(reply) << c.operation;
        EXPECT_FALSE(reply->isError) << c.operation;
        ASSERT_TRUE(fresh.currentUser()) << c.operation;
        EXPECT_EQ(fresh.currentUser()->firebaseId, c.currentId) << c.operation;
    }
}

TEST_F(DevBackendTest, AnswersFromTheCannedData) {
    auto anon = ask(op::authFirebaseAnonymously);
    ASSERT_TRUE(anon);
    EXPECT_EQ(anon->firebaseId, data().anonymousUser.firebaseId);

    // Linking always meets the other owner of the profile.
    auto linkGoogle = ask(op::loginGoogle, {{"linkWithAnonymous", true}});
    ASSERT_TRUE(linkGoogle);
    EXPECT_EQ(linkGoogle->result["successAuthFirebase"], false);
    EXPECT_EQ(linkGoogle->result["linkedUser"]["uid"], *data().linkedGoogleUser.uid);
    // The two refusals have different shapes: Google reports it inside result with
    // successAuthFirebase false, Facebook through isError and the linkedUser field of the reply.
    auto linkSocial = ask(op::linkAnonymousWithFacebook, {{"token", "t"}});
    ASSERT_TRUE(linkSocial && linkSocial->linkedUser);
    EXPECT_TRUE(linkSocial->isError);
    EXPECT_EQ(linkSocial->linkedUser->uid, data().linkedFacebookUser.uid);

    // Without the linkWithAnonymous key this counts as a plain sign-in. It must come before the
    // getUserInfoById calls below, which succeed only for the id of the user now signed in.
    auto google = ask(op::loginGoogle, json::object());
    ASSERT_TRUE(google);
    EXPECT_EQ(google->result["successAuthFirebase"], true);
    EXPECT_EQ(google->result["googleId"], *data().googleUser.googleId);
    EXPECT_NE(google->result["photoURL"].get<std::string>().find("/s96"), std::string::npos);

    // The user record only for the user signed in; another id is an error.
    auto mine = ask(op::getUserInfoById, *data().googleUser.firebaseId);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->result["user"]["firebaseId"], *data().googleUser.firebaseId);
    EXPECT_FALSE(mine->result.contains("records"));
    auto other = ask(op::getUserInfoById, "someone-else");
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->isError);

    auto last = ask(op::getLastUserForDevice, "device");
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->result.contains("googleId") && last->result.contains("facebookId"));

    // The id is not looked up: an arbitrary one gets the canned friend. Unlike the player's own
    // record above, this reply carries records.
    auto friendInfo = ask(op::getFriendInfo, {{"id", "whoever"}});
    ASSERT_TRUE(friendInfo);
    EXPECT_EQ(friendInfo->result["user"]["facebookId"], *data().friendUser.facebookId);
    ASSERT_TRUE(friendInfo->result["records"].is_array());

    auto categories = ask(op::getCategoryList);
    ASSERT_TRUE(categories);
    std::vector<std::string> names;
    for (const auto& c : categories->result)
        names.push_back(c["name"]);
    // Comparing whole vectors also fixes the order of the categories and rules out extra ones.
    EXPECT_EQ(names, (std::vector<std::string>{"Classical Songs", "Christmas Carols",
                                               "Popular Songs", "Remix"}));
}

TEST_F(DevBackendTest, StoragePathsResolveToTheirDirectAddresses) {
    ASSERT_FALSE(data().songData.empty());
    const SongEntry& first = data().songData.front();
    ASSERT_TRUE(first.filePath && first.fileURL);

    auto file = ask(op::getFileURLByPath, *first.filePath);
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->isError);
    EXPECT_EQ(file->url, first.fileURL);

    auto none = ask(op::getFileURLByPath, "songs/no-such-song");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isError);
    EXPECT_FALSE(none->url);
}

TEST_F(DevBackendTest, OtherOperationsOnlyLogAndNeverAnswer) {
    // ask() returning empty shows that the callback never ran; the log line is then the only sign
    // that the call arrived.
    for (const char* operation : {op::getTopHitSonglist, op::updateScore, op::addSongToUser,
                                  op::putDeviceId, op::logoutFirebase, op::logoutGoogle}) {
        EXPECT_FALSE(ask(operation, json::object())) << operation;
        EXPECT_TRUE(logged(std::string("call firebase function: ") + operation)) << operation;
    }
}

TEST_F(DevBackendTest, TheCatalogueAndItsCoversAreTheShippedDevelopmentDataAsFileURLs) {
    const auto& songs = data().songData;
    ASSERT_FALSE(songs.empty());
    EXPECT_EQ(data().anonymousUser.purchasedSongs, std::vector<std::string>{songs.front().songId});
    // The base ends in a slash and the stored paths are relative, so a path "songs/x" is expected
    // at base + "songs/x".
    const std::string base =
        fileURL(std::filesystem::absolute(engine::Directories::resource() / "devdata").string()) +
        "/";
    for (const auto& s : songs) {
        ASSERT_TRUE(s.filePath && s.fileURL && s.coverPath && s.coverURL) << s.songId;
        EXPECT_EQ(*s.fileURL, base + *s.filePath);
        EXPECT_EQ(*s.coverURL, base + *s.coverPath);
        // Takes the addresses of the strings inside the optionals, which the assertion above has
        // shown to be filled.
        for (const auto* path : {&*s.filePath, &*s.coverPath})
            EXPECT_TRUE(
                std::filesystem::exists(engine::Directories::resource() / "devdata" / *path))
                << *path;
    }
}

TEST_F(DevBackendTest, TheDataIsBuiltWithTheSettingsAndBalanceOfItsFirstUse) {
    // Both the balance and the settings must be set before the get() below, which builds the data
    // from them.
    app().userData.zirvo = 340;
    OnlineSettings settings;
    // Given without a trailing slash; the expected address further down shows that one is put
    // between this and the path.
    settings.developmentDataURL = "http://127.0.0.1:9/dev";
    OnlineSettings::set(settings);
    const DebugData& d = DebugData::get();
    EXPECT_EQ(d.anonymousUser.zirvo, 340);
    EXPECT_EQ(d.googleUser.zirvo, 340);
    ASSERT_FALSE(d.songData.empty());
    EXPECT_EQ(d.songData.front().fileURL, "http://127.0.0.1:9/dev/" + *d.songData.front().filePath);

    // The data is already built, so going from 340 to 5 must leave its users at 340.
    app().userData.zirvo = 5;
    EXPECT_EQ(DebugData::get().anonymousUser.zirvo, 340);
}
