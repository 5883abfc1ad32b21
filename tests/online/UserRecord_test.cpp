/*
 * Checks how the player's record on the device is brought into line with the one the backend
 * holds: gems, best scores, name, unlocked songs, experience and friends' records. A typical test
 * sets app().userData, scripts the backend's replies, calls bridge(), then compares the record in
 * memory, the saved one and the requests the backend logged. Replies arrive within the call unless
 * their operation is on hold; held ones wait for release() or releaseOne(), which is how late and
 * reordered answers are tried. Tests that loop over a table share one fixture across the rounds,
 * so each round first puts back the state it depends on.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "OnlineFixture.h"
#include "ZirvoUtils/device.h"

using nlohmann::json;
namespace op = backendop;

namespace {

// Starts each test signed in as "fb-1" through the Google provider with 100 gems on the device.
// Tests that need a signed-out player reset firebaseId themselves.
class UserRecordTest : public OnlineTest {
  protected:
    void SetUp() override {
        OnlineTest::SetUp();
        backend = useScriptedBackend();
        signIn("fb-1", Application::googleProvider);
        app().userData.zirvo = 100;
    }
    // The user record the backend holds, answered to getUserInfoById.
    void backendUser(json user, json records = json::array()) {
        // The user and the score records sit side by side under "result". With the default empty
        // list a refresh has no scores to merge, so a test can look at the user's fields alone.
        backend->answer(op::getUserInfoById,
                        {{"result", {{"user", std::move(user)}, {"records", std::move(records)}}}});
    }
    std::shared_ptr<ScriptedBackend> backend;
};

}  // namespace

// The backend's balance wins whether it is higher or lower. A difference is settled by an update
// of 0, whose answer becomes the balance: with 100 here and "40" there, the request goes out, 40
// comes back and 40 is stored. Equal balances cost no request.
TEST_F(UserRecordTest, TheBackendBalanceIsFetchedOnlyWhenTheTwoDiffer) {
    struct Case {
        const char* name;
        // Null stands for a user record without the field; a balance given as text counts as its
        // number.
        json remote;             // the user's zirvo
        bool asksForTheBalance;  // an update of 0 goes out
        std::int64_t balanceAfter;
    };
    const Case cases[] = {
        {"above", 180, true, 180},
        {"equal", 100, false, 100},
        {"below", "40", true, 40},
        {"none", nullptr, true, 75},
    };
    for (const auto& c : cases) {
        // The log runs on across the table, so a request from an earlier case would otherwise be
        // counted in this one.
        backend->calls.clear();
        app().userData.zirvo = 100;
        json user = {{"firebaseId", "fb-1"}};
        if (!c.remote.is_null()) user["zirvo"] = c.remote;
        backendUser(user);
        // The update answers with the balance the user record showed. Where the record had none it
        // answers 75, a value found nowhere else, so a stored 75 can only have come from this
        // answer.
        const std::int64_t answer = c.remote.is_null() ? 75 : *wholeNumber(c.remote);
        backend->answer(op::updateZirvo, {{"zirvo", answer}});

        int completions = 0;
        // Nothing is on hold, so both the refresh and the update of 0 that may follow it are
        // finished when this call returns. The callback has to run once in either case, not once
        // per request.
        bridge().getAllUserInfo([&] { ++completions; });
        EXPECT_EQ(completions, 1) << c.name;
        auto updates = backend->argumentsOf(op::updateZirvo);
        EXPECT_EQ(updates.size(), c.asksForTheBalance ? 1u : 0u) << c.name;
        if (!updates.empty()) {
            // An amount of 0 spends and earns nothing; it just makes the backend state its
            // balance.
            EXPECT_EQ(updates[0], json({{"uid", "fb-1"}, {"amount", 0}}));
        }
        EXPECT_EQ(app().getUserZirvo(), c.balanceAfter) << c.name;
        EXPECT_EQ(savedUser().zirvo, c.balanceAfter) << c.name;
        EXPECT_TRUE(app().lastUpdateUser) << c.name;
    }
}

// The larger score is kept on the device, and the backend hears of it only when the device's is
// strictly larger. With 500 here and 120 there, 500 stays and is sent; with 500 on both sides
// nothing is sent.
TEST_F(UserRecordTest, TheHigherBestScoreWinsOnBothSides) {
    struct Case {
        const char* name;
        // Empty means the song has no entry on the device at all, so the merge has to create one.
        std::optional<std::int64_t> local;
        json remote;
        std::int64_t stored;
        std::optional<std::int64_t> sentBack;  // what goes to the backend's updateScore
    };
    // A remote score that is not a number leaves the local best alone and is not answered with a
    // send, unlike a lower number such as 120.
    const Case cases[] = {
        {"backend above", 500, "900", 900, std::nullopt},
        {"equal", 500, 500, 500, std::nullopt},
        {"backend below", 500, 120, 500, 500},
        {"never played here", std::nullopt, 300, 300, std::nullopt},
        {"not a number", 500, "lots", 500, std::nullopt},
    };
    for (const auto& c : cases) {
        backend->calls.clear();
        // Without this the "never played here" case would start with the 500 left by the case
        // before it, and the remote 300 would lose.
        app().userData.playedSongs.clear();
        if (c.local) app().userData.playedSongs["song-a"].mediumScore = *c.local;
        // The balance equals the device's 100, so the refresh has no reason to ask for it and only
        // the score is at stake.
        backendUser({{"firebaseId", "fb-1"}, {"zirvo", 100}},
                    json::array({{{"songId", "song-a"}, {"mediumScore", c.remote}}}));

        bridge().getAllUserInfo();
        ASSERT_TRUE(app().userData.playedSongs.count("song-a")) << c.name;
        // Level 2 is the medium score; 1 is easy and 3 is hard, as the other score tests show.
        EXPECT_EQ(app().getUserScore("song-a", 2), c.stored) << c.name;
        EXPECT_EQ(savedUser().playedSongs["song-a"].mediumScore.value_or(0), c.stored) << c.name;
        auto sent = backend->argumentsOf(op::updateScore);
        if (c.sentBack) {
            ASSERT_EQ(sent.size(), 1u) << c.name;
            EXPECT_EQ(sent[0], json({{"score", *c.sentBack},
                                     {"uid", "fb-1"},
                                     {"songId", "song-a"},
                                     {"difficult", 2}}))
                << c.name;
        } else {
            EXPECT_TRUE(sent.empty()) << c.name;
        }
    }
}

// An anonymous player keeps the device's name, while a signed-in one takes the backend's, even
// when that means losing the local name because the backend has none. Unlocked songs are joined:
// local ones first in their order, then the remote ones not yet listed, so "both" appears once.
TEST_F(UserRecordTest, NameAndUnlockedSongsMerge) {
    struct Case {
        const char* provider;
        json remoteName;
        std::optional<std::string> nameAfter;
    };
    const Case cases[] = {
        {Application::anonymousProvider, "Somebody", "Guest"},
        {Application::googleProvider, "Ada", "Ada"},
        {Application::googleProvider, nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        signIn("fb-1", c.provider);
        app().userData.displayName = "Guest";
        app().userData.purchasedSongs = std::vector<std::string>{"local-only", "both"};
        json user = {{"firebaseId", "fb-1"},
                     {"zirvo", 100},
                     {"purchasedSongs", {"both", "remote-1", "remote-2"}}};
        // A null name is left out of the record, so this case covers a missing field and not a
        // null one.
        if (!c.remoteName.is_null()) user["displayName"] = c.remoteName;
        backendUser(user);
        bridge().getAllUserInfo();
        EXPECT_EQ(app().userData.displayName, c.nameAfter) << c.provider;
        EXPECT_EQ(app().userData.purchasedSongs,
                  (std::vector<std::string>{"local-only", "both", "remote-1", "remote-2"}));
    }
}

// An error, a result that is not an object and a result without a user all end the refresh early:
// the callback does not run and lastUpdateUser stays unset.
TEST_F(UserRecordTest, ARefreshWithoutAUserChangesNothing) {
    const json replies[] = {
        {{"isError", true}},
        {{"result", "nope"}},
        {{"result", {{"records", json::array()}}}},
    };
    for (const auto& reply : replies) {
        backend->answer(op::getUserInfoById, reply);
        bool completed = false;
        bridge().getAllUserInfo([&] { completed = true; });
        EXPECT_FALSE(completed) << reply;
        EXPECT_FALSE(app().lastUpdateUser) << reply;
    }
    // Signed out: not even a request.
    backend->calls.clear();
    // The missing firebaseId is what makes the player signed out here; the provider is left as it
    // was.
    app().userData.firebaseId.reset();
    bridge().getAllUserInfo([] {});
    EXPECT_TRUE(backend->calls.empty());
}

// The pending sign-in callbacks are dropped by a refresh that was given a completion callback. One
// called without a callback, such as a background refresh, has to leave both in place.
TEST_F(UserRecordTest, ARefreshThatCompletesClearsThePendingSignIn) {
    backendUser({{"firebaseId", "fb-1"}, {"zirvo", 100}});
    bridge().pendingSuccess = [] {};
    bridge().pendingDone = [] {};
    bridge().getAllUserInfo();
    EXPECT_TRUE(bridge().pendingSuccess && bridge().pendingDone);
    bridge().getAllUserInfo([] {});
    EXPECT_FALSE(bridge().pendingSuccess || bridge().pendingDone);
}

// The device's balance changes first and the backend's answer then replaces it. A spend that is
// refused or fails is given back, but a reward is kept even when its request fails: 100 + 20 stays
// 120 although the result is false.
TEST_F(UserRecordTest, GemUpdates) {
    struct Case {
        const char* name;
        bool signedIn;
        std::int64_t amount;
        std::optional<json> reply;  // of the backend; nothing: it is not asked
        bool showErrors;
        bool result;
        std::int64_t balanceAfter;
        std::optional<std::string> dialog;  // its message
    };
    // A spend the device cannot cover, 100 - 150, is turned down before any request and shows its
    // dialog even with showErrors false. Once the backend has been asked, showErrors decides: a
    // refusal, answered as -1, is then silent when it is false.
    const Case cases[] = {
        {"spend below 0", true, -150, std::nullopt, true, false, 100,
         FirebaseBridge::notEnoughZirvo},
        {"spend below 0, quiet", true, -150, std::nullopt, false, false, 100,
         FirebaseBridge::notEnoughZirvo},
        {"spend taken", true, -30, json{{"zirvo", 70}}, true, true, 70, std::nullopt},
        {"backend balance wins", true, 5, json{{"zirvo", "240"}}, false, true, 240, std::nullopt},
        {"spend refused", true, -30, json{{"zirvo", -1}}, true, false, 100,
         FirebaseBridge::notEnoughZirvo},
        {"spend refused, quiet", true, -30, json{{"zirvo", -1}}, false, false, 100, std::nullopt},
        {"spend failed", true, -30, json{{"isError", true}}, true, false, 100,
         FirebaseBridge::queryError},
        {"spend without a balance", true, -30, json::object(), false, false, 100, std::nullopt},
        {"reward failed", true, 20, json{{"isError", true}}, false, false, 120, std::nullopt},
        {"spend signed out", false, -30, std::nullopt, true, true, 70, std::nullopt},
        {"reward signed out", false, 20, std::nullopt, true, true, 120, std::nullopt},
    };
    for (const auto& c : cases) {
        backend->calls.clear();
        dialogs.clear();
        app().userData.zirvo = 100;
        // Saved as well, because a spend turned down at once may write nothing, and the saved
        // balance is compared with 100 afterwards.
        app().saveUserData();
        if (c.signedIn)
            signIn("fb-1", Application::googleProvider);
        else
            app().userData.firebaseId.reset();
        if (c.reply) backend->answer(op::updateZirvo, *c.reply);

        // Starts empty so that a callback that never ran is told apart from one that reported
        // false.
        std::optional<bool> result;
        bridge().updateZirvo(
            c.amount, [&](bool ok) { result = ok; }, c.showErrors);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(app().getUserZirvo(), c.balanceAfter) << c.name;
        EXPECT_EQ(savedUser().zirvo, c.balanceAfter) << c.name;
        EXPECT_EQ(backend->argumentsOf(op::updateZirvo).size(), c.reply ? 1u : 0u) << c.name;
        ASSERT_EQ(dialogs.size(), c.dialog ? 1u : 0u) << c.name;
        if (c.dialog) {
            EXPECT_EQ(dialogs[0].message, *c.dialog) << c.name;
        }
    }
}

// With no backend to ask, success depends on whether the record could be written. The hook picks
// out the rename step, so the save fails and the callback gets false.
TEST_F(UserRecordTest, ASpendSignedOutAnswersWithTheSave) {
    app().userData.firebaseId.reset();
    engine::Files::setWriteFaultHook(
        [](engine::Files::WriteStep step) { return step == engine::Files::WriteStep::Rename; });
    std::optional<bool> result;
    bridge().updateZirvo(-30, [&](bool ok) { result = ok; });
    EXPECT_EQ(result, false);
    EXPECT_EQ(app().getUserZirvo(), 70);  // the device's change stays for this run
}

// Two spends from 100, of 5 and 40: the backend answers 95 and 55. Each
// answer, in whatever order it comes, replaces the balance as it arrives.
TEST_F(UserRecordTest, OverlappingGemAnswersReplaceTheBalanceAsTheyArrive) {
    struct Case {
        const char* name;
        // Each number is a position among the replies still waiting, which close up after each
        // release. {0, 0} therefore releases the first and then the second, and {1, 0} the second
        // and then the first.
        std::vector<std::size_t> releases;  // which waiting reply goes next
        std::vector<std::int64_t> after;    // the balance after each
    };
    const Case cases[] = {
        {"in order", {0, 0}, {95, 55}},
        {"out of order", {1, 0}, {55, 95}},
    };
    backend->hold(op::updateZirvo);
    // The reply is chosen by the amount, so each spend keeps its own answer in whatever order the
    // two are released.
    backend->answerWith(op::updateZirvo, [](const json& arg) {
        return std::optional(json{{"zirvo", arg["amount"] == -5 ? 95 : 55}});
    });
    for (const auto& c : cases) {
        app().userData.zirvo = 100;
        std::vector<bool> results;
        bridge().updateZirvo(-5, [&](bool ok) { results.push_back(ok); });
        bridge().updateZirvo(-40, [&](bool ok) { results.push_back(ok); });
        EXPECT_EQ(app().getUserZirvo(), 55) << c.name;  // both changed the device at once
        ASSERT_EQ(backend->waiting(), 2u) << c.name;
        for (std::size_t i = 0; i < c.releases.size(); ++i) {
            backend->releaseOne(c.releases[i]);
            EXPECT_EQ(app().getUserZirvo(), c.after[i]) << c.name << ", reply " << i;
            // Each answer is also saved as it arrives, not just after the last one.
            EXPECT_EQ(savedUser().zirvo, c.after[i]) << c.name << ", reply " << i;
        }
        EXPECT_EQ(results, (std::vector<bool>{true, true})) << c.name;
    }
}

// A refused spend gives its gems back only while no answer has set the
// balance since the spend was asked for: such a balance already leaves it out.
TEST_F(UserRecordTest, ARefusedSpendGivesItsGemsBackOnlyOverTheDevicesOwnBalance) {
    struct Case {
        const char* name;
        std::int64_t firstAmount, secondAmount;
        json firstReply, secondReply;
        std::vector<std::size_t> releases;
        std::vector<std::int64_t> after;
    };
    // Both spends leave 60 on the device. If the refusal of 10 comes first, 60 + 10 gives 70, and
    // the answer of 70 agrees. If the 70 comes first, giving 10 back would make 80, so the refusal
    // must add nothing. The cases with 90 work alike: 60 + 30 before the answer, nothing after it.
    const Case cases[] = {
        // From 100: -10 refused, -30 taken (the backend holds 70).
        {"refusal first", -10, -30, {{"zirvo", -1}}, {{"zirvo", 70}}, {0, 0}, {70, 70}},
        {"refusal after the later answer",
         -10,
         -30,
         {{"zirvo", -1}},
         {{"zirvo", 70}},
         {1, 0},
         {70, 70}},
        {"error after the later answer",
         -10,
         -30,
         {{"isError", true}},
         {{"zirvo", 70}},
         {1, 0},
         {70, 70}},
        // From 100: -10 taken (90), -30 refused.
        {"refusal after the earlier answer",
         -10,
         -30,
         {{"zirvo", 90}},
         {{"zirvo", -1}},
         {0, 0},
         {90, 90}},
        {"refusal before the earlier answer",
         -10,
         -30,
         {{"zirvo", 90}},
         {{"zirvo", -1}},
         {1, 0},
         {90, 90}},
    };
    backend->hold(op::updateZirvo);
    for (const auto& c : cases) {
        app().userData.zirvo = 100;
        // The handler copies this pointer; the array element it points to lives until the test
        // ends, longer than the loop's own reference.
        const Case* current = &c;
        backend->answerWith(op::updateZirvo, [current](const json& arg) {
            // Telling the spends apart by amount works because the two amounts differ in every
            // case.
            return std::optional(arg["amount"] == current->firstAmount ? current->firstReply
                                                                       : current->secondReply);
        });
        bridge().updateZirvo(c.firstAmount);
        bridge().updateZirvo(c.secondAmount);
        ASSERT_EQ(backend->waiting(), 2u) << c.name;
        for (std::size_t i = 0; i < c.releases.size(); ++i) {
            backend->releaseOne(c.releases[i]);
            EXPECT_EQ(app().getUserZirvo(), c.after[i]) << c.name << ", reply " << i;
        }
    }
    // Alone, a refused spend is given back.
    app().userData.zirvo = 100;
    backend->answer(op::updateZirvo, {{"zirvo", -1}});
    bridge().updateZirvo(-10);
    // The operation is still on hold from above, so even this single reply needs a release. The
    // balance goes from 100 to 90 and back.
    backend->release();
    EXPECT_EQ(app().getUserZirvo(), 100);
}

// Replies that come back after a log-out or another sign-in belong to a
// player who has left: they change nothing of the one here now.
TEST_F(UserRecordTest, RepliesForAPlayerWhoLeftAreDropped) {
    // Every field differs from what the next player will have, so whichever part of the old reply
    // slipped through would show.
    backendUser({{"firebaseId", "fb-1"},
                 {"zirvo", 900},
                 {"displayName", "Old"},
                 {"purchasedSongs", {"old-song"}}},
                json::array({{{"songId", "old"}, {"hardScore", 5000}}}));
    backend->answer(op::updateZirvo, {{"zirvo", 900}});
    backend->answer(op::updateScore, json::object());
    backend->hold(op::getUserInfoById);
    backend->hold(op::updateZirvo);
    backend->hold(op::updateScore);
    app().userData.playedSongs["mine"].easyScore = 10;
    bool completed = false;
    bridge().getAllUserInfo([&] { completed = true; });
    bridge().updateZirvo(50);
    // 20 beats the stored easy score of 10; a lower score would send nothing and just two replies
    // would be waiting.
    bridge().updateScore({"mine", 1, 20});
    ASSERT_EQ(backend->waiting(), 3u);

    // The player changes: another account signs in with its own record.
    signIn("fb-2", Application::googleProvider);
    app().userData.zirvo = 100;
    app().userData.displayName = "New";
    app().userData.purchasedSongs.reset();
    app().userData.playedSongs.clear();
    // The new player's record must be on disk before the release, since the saved copy is checked
    // below along with the one in memory.
    app().saveUserData();
    backend->release();

    EXPECT_FALSE(completed);
    EXPECT_FALSE(app().lastUpdateUser);
    // Memory and disk are both checked, as a late reply could alter one without the other.
    for (const UserData& u : {app().userData, savedUser()}) {
        EXPECT_EQ(u.zirvo, 100);
        EXPECT_EQ(u.displayName, "New");
        EXPECT_FALSE(u.purchasedSongs);
        EXPECT_TRUE(u.playedSongs.empty());
    }
}

// A score has to be strictly higher than the stored best to be kept, saved and sent. The fields
// passed are the song, the level and the score.
TEST_F(UserRecordTest, ScoresPlayedHereAreSentWhenTheyAreNewBests) {
    app().userData.playedSongs["s"].hardScore = 400;
    bridge().updateScore({"s", 3, 300});  // lower: nothing
    bridge().updateScore({"s", 3, 400});  // equal: nothing
    EXPECT_TRUE(backend->calls.empty());
    bridge().updateScore({"s", 3, 650});
    EXPECT_EQ(app().getUserScore("s", 3), 650);
    EXPECT_EQ(savedUser().playedSongs["s"].hardScore, 650);
    ASSERT_EQ(backend->argumentsOf(op::updateScore).size(), 1u);
    EXPECT_EQ(backend->argumentsOf(op::updateScore)[0]["score"], 650);

    // Signed out the best is kept and nothing is sent.
    backend->calls.clear();
    app().userData.firebaseId.reset();
    bridge().updateScore({"s", 1, 10});
    EXPECT_EQ(app().getUserScore("s", 1), 10);
    EXPECT_TRUE(backend->calls.empty());
    // A level outside 1 to 3 must not leave a stray entry among the song's extra fields either.
    bridge().updateScore({"s", 4, 10});  // no such level
    EXPECT_EQ(app().userData.playedSongs["s"].extra, json::object());
}

// The dot in the song id becomes an underscore, in the stored list as well as in the request.
// Unlocking the same song twice lists it once but sends it twice, and a signed-out player goes out
// with a null uid.
TEST_F(UserRecordTest, UnlockingCleansTheIdAndTellsTheBackendEvenSignedOut) {
    app().userData.firebaseId.reset();
    app().userData.purchasedSongs.reset();
    bridge().addSongToUser("jazz.one");
    bridge().addSongToUser("jazz.one");
    EXPECT_EQ(app().userData.purchasedSongs, std::vector<std::string>{"jazz_one"});
    EXPECT_EQ(savedUser().purchasedSongs, std::vector<std::string>{"jazz_one"});
    auto sent = backend->argumentsOf(op::addSongToUser);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], json({{"uid", nullptr}, {"songId", "jazz_one"}}));
}

TEST_F(UserRecordTest, TheDeviceIsRegisteredOnlyForASignedInPlayer) {
    bridge().putDeviceId();
    auto sent = backend->argumentsOf(op::putDeviceId);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], json({{"deviceId", *zirvo::device().getDeviceId()}, {"uid", "fb-1"}}));

    backend->calls.clear();
    app().userData.firebaseId.reset();
    bridge().putDeviceId();
    EXPECT_TRUE(backend->calls.empty());
}

TEST_F(UserRecordTest, AnonymousMeansTheStoredProvider) {
    EXPECT_FALSE(bridge().isAnonymousUser());
    signIn("fb-1", Application::anonymousProvider);
    EXPECT_TRUE(bridge().isAnonymousUser());
    // The stored provider is still the anonymous one; without a firebaseId there is no user, so
    // the answer is no.
    app().userData.firebaseId.reset();
    EXPECT_FALSE(bridge().isAnonymousUser());
}

TEST_F(UserRecordTest, FriendsRecordsAreStoredUnderTheirSocialIds) {
    // The simulated social network lists one friend.
    const std::string friendId = DebugData::get().facebookFriends.at(0).id;
    // The reply repeats the id it was asked for as the friend's facebookId, which is the key the
    // entry is expected under. The score comes as text to show that it is read as a number.
    backend->answerWith(op::getFriendInfo, [](const json& arg) {
        return std::optional(
            json{{"result",
                  {{"user", {{"facebookId", arg["id"]}, {"displayName", "Dora"}}},
                   {"records", json::array({{{"songId", "s"}, {"easyScore", "700"}}})}}}});
    });
    bridge().fetchFriendRecords();
    ASSERT_TRUE(app().friendData);
    ASSERT_TRUE(app().friendData->count(friendId));
    const FriendEntry& f = app().friendData->at(friendId);
    ASSERT_TRUE(f.records && f.records->size() == 1);
    EXPECT_EQ(f.records->at(0).easyScore, 700);
    // Dropping the map before loading shows that the fetch also saved the friend, not just kept it
    // in memory.
    app().friendData.reset();
    app().loadFriendData();
    EXPECT_TRUE(app().friendData->count(friendId));

    // A reply without records stores nothing.
    app().friendData->clear();
    // The emptied map is saved too; otherwise the load below could bring back the friend stored
    // earlier and hide what the second fetch did.
    app().saveFriendData();
    backend->answer(op::getFriendInfo, {{"result", {{"user", json::object()}}}});
    bridge().fetchFriendRecords();
    app().loadFriendData();
    EXPECT_TRUE(app().friendData->empty());
}

// The device goes from 50 to 60, the backend answers 40, and the missing 20 is sent. The second
// answer is 40 again, but no third request follows, which keeps a backend that stays behind from
// being asked forever. The callback runs for both answers.
TEST_F(UserRecordTest, ExperienceIsSentAgainOnceWhenTheBackendStaysBehind) {
    app().userData.exp = 50;
    backend->answer(op::updateExp, {{"exp", 40}});
    int completions = 0;
    bridge().updateExp(10, [&] { ++completions; });
    auto sent = backend->argumentsOf(op::updateExp);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["amount"], 10);
    EXPECT_EQ(sent[1]["amount"], 20);  // 60 here, 40 there
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(app().getUserExp(), 60);

    backend->calls.clear();
    backend->answer(op::updateExp, {{"exp", 99}});
    bridge().updateExp(1);
    // An answer above the device's 61 is taken over as it is and needs no second request.
    EXPECT_EQ(app().getUserExp(), 99);
    EXPECT_EQ(backend->argumentsOf(op::updateExp).size(), 1u);
}

// The backend may answer with any whole number; sums with it stop at the
// ends of the range.
TEST_F(UserRecordTest, BalanceAndExperienceAtTheEndsOfTheRange) {
    constexpr auto top = std::numeric_limits<std::int64_t>::max();
    constexpr auto bottom = std::numeric_limits<std::int64_t>::min();
    // One below the top, so adding 5 has to stop at the top. A sum that wrapped round would turn
    // negative and look like a spend the player cannot afford.
    app().userData.zirvo = top - 1;
    backend->answer(op::updateZirvo, {{"zirvo", top}});
    std::optional<bool> result;
    bridge().updateZirvo(5, [&](bool ok) { result = ok; });
    EXPECT_EQ(result, true);  // a gain is never "not enough"
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(app().getUserZirvo(), top);

    app().userData.exp = 3;
    backend->answer(op::updateExp, {{"exp", bottom}});
    bridge().updateExp(1);
    auto sent = backend->argumentsOf(op::updateExp);
    ASSERT_EQ(sent.size(), 2u);
    // The device holds 3 + 1 = 4, and 4 minus the lowest value does not fit in 64 bits, so the
    // amount sent again is capped at the largest one.
    EXPECT_EQ(sent[1]["amount"], top);
    EXPECT_EQ(app().getUserExp(), 4);
}
