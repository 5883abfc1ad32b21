/*
 * Checks Application, the game's shared state: stars and scores, sign-in and ownership, avatars,
 * friends' scores, and saving and loading its files. The cases fill its public records directly,
 * call one rule or a save and load pair, and compare. Protected files hold a check that depends on
 * their content and on the device id; if it fails, loading gives an empty record, and the next
 * save first sets the refused file aside. Plain lists carry no such check. Several getters read
 * from disk on their own, so some cases clear memory or remove files to tell the two sources
 * apart.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "frame/Application.h"

using nlohmann::json;

namespace {

class ApplicationTest : public GameTest {
  protected:
    // Asks for the instance anew on each call, so a test that calls Application::reset() goes on
    // with the new one and not with a stale reference.
    Application& app() { return Application::get(); }
};

// Goes through the JSON conversion, so a test can name just the fields it needs and leave the rest
// unset.
LeaderboardRecord record(json j) {
    return j.get<LeaderboardRecord>();
}
BackendUser user(json j) {
    return j.get<BackendUser>();
}

}  // namespace

TEST_F(ApplicationTest, StarsFromScoreAndMaximum) {
    struct Case {
        double score;
        std::optional<double> maximum;
        std::optional<double> stars;
    };
    // No stars and no result are different answers: 1 of 1000 gives 0 stars, while a score of 0 or
    // less, or a missing maximum, gives nullopt. A value right on a bound belongs to the lower
    // step, as 600 gives 2.5 and 601 gives 3. A score above the maximum stays at 3.
    const std::vector<Case> cases = {
        {100, 1000, 0},    // 10 % is not above 10 %
        {101, 1000, 0.5},  // just over 10 %
        {250, 1000, 1},
        {600, 1000, 2.5},
        {601, 1000, 3},
        {5000, 1000, 3},
        {1, 1000, 0},
        {0, 1000, std::nullopt},
        {-5, 1000, std::nullopt},
        {500, std::nullopt, std::nullopt},
        // A maximum of 0 or less is no maximum (it would give 3 stars for anything).
        {500, 0, std::nullopt},
        {500, -200, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.score) + " of " +
                     (c.maximum ? std::to_string(*c.maximum) : "none"));
        EXPECT_EQ(Application::getReachedStar(c.score, c.maximum), c.stars);
    }
}

TEST_F(ApplicationTest, TotalStarsCountWholeStarsOfTheThreeLevels) {
    // Stores 1000 as the maximum for level 2. Stars are a share of the maximum, so without it the
    // score below would earn none.
    app().saveSongScoreData("s1", 2, 1000);
    app().userData.playedSongs["s1"].mediumScore = 550;  // 2.5 stars
    EXPECT_EQ(app().getTotalStarOfSong("s1"), 2);

    app().saveSongScoreData("s1", 1, 1000);
    app().saveSongScoreData("s1", 3, 1000);
    app().userData.playedSongs["s1"].easyScore = 999;
    app().userData.playedSongs["s1"].hardScore = 150;  // 0.5: no whole star
    // Each level is rounded down before adding: 999 gives 3, 550 gives 2.5 and counts 2, 150 gives
    // 0.5 and counts 0, together 5. Rounding only the sum would give 6.
    EXPECT_EQ(app().getTotalStarOfSong("s1"), 5);
    EXPECT_EQ(app().getTotalStarOfSong("never"), 0);
}

TEST_F(ApplicationTest, ReadingAScoreAddsNoEntry) {
    EXPECT_EQ(app().getUserScore("unplayed", 1), 0);
    EXPECT_EQ(app().getTotalStarOfSong("unplayed"), 0);
    // Guards against lookups with the map's operator[], which would insert an entry for a song
    // that was merely asked about. Such entries would then be saved as played songs.
    EXPECT_TRUE(app().userData.playedSongs.empty());

    app().userData.playedSongs["s"].hardScore = 321;
    EXPECT_EQ(app().getUserScore("s", 3), 321);
    EXPECT_EQ(app().getUserScore("s", 1), 0);
    // Level 0 has no score field, so it reads as 0 and not as one of the real levels.
    EXPECT_EQ(app().getUserScore("s", 0), 0);
}

TEST_F(ApplicationTest, SmallRules) {
    EXPECT_EQ(Application::getScoreKeyname(1), "easyScore");
    EXPECT_EQ(Application::getScoreKeyname(3), "hardScore");
    EXPECT_FALSE(Application::getScoreKeyname(0).has_value());

    // Shortening starts at 10000 and cuts instead of rounding: 12345 shows as 12k, 9999 stays in
    // full.
    for (auto [balance, text] : std::vector<std::pair<std::int64_t, const char*>>{
             {12345, "12k"}, {9999, "9999"}, {10000, "10k"}, {0, "0"}}) {
        app().userData.zirvo = balance;
        EXPECT_EQ(app().getZirvoForDisplay(), text);
    }
    // An unset balance is a valid state, and the getter turns it into 0.
    app().userData.zirvo.reset();
    EXPECT_EQ(app().getUserZirvo(), 0);
    EXPECT_EQ(app().getUserExp(), 0);

    // Each digit names one level. Other characters are skipped without ending the scan, so "1a3"
    // still yields 3.
    EXPECT_EQ(Application::getAvailableLevel("123"), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Application::getAvailableLevel("1a3"), (std::vector<int>{1, 3}));
    // Dots, '#' and '$' become underscores, while the hyphen is kept.
    EXPECT_EQ(Application::removeInvalidSymbol("a.b#c$d-e"), "a_b_c_d-e");
    // Both places that hold the size are changed, not just the first.
    EXPECT_EQ(Application::replacePhotoURL("http://h/s96/p/s96-c"), "http://h/s200/p/s200-c");
    auto day = Application::getDayOfYear();
    EXPECT_TRUE(day >= 1 && day <= 366);
    EXPECT_EQ(Application::createFolderBridge("cache"), "/");
}

TEST_F(ApplicationTest, InitSetsTheBalanceAndForgetsPlayedSongsOnly) {
    app().userData.displayName = "Ann";
    app().userData.zirvo = 3;
    app().userData.playedSongs["s"].easyScore = 1;
    // Sets the balance whatever it was before, so the 3 is overwritten and not added to. The
    // display name shows that the user record is not wiped as a whole.
    app().init();
    EXPECT_EQ(app().userData.zirvo, 100);
    EXPECT_TRUE(app().userData.playedSongs.empty());
    EXPECT_EQ(app().userData.displayName, "Ann");
    EXPECT_EQ(app().appFont.regular, "Azo Sans");
    EXPECT_EQ(app().appFont.medium, "Azo Sans Md");
}

TEST_F(ApplicationTest, SignedInAndOwnership) {
    EXPECT_FALSE(app().checkSignedInUser().has_value());
    app().userData.idProvider = "Google";
    EXPECT_FALSE(app().checkSignedInUser().has_value()) << "no firebaseId: not signed in";
    app().userData.firebaseId = "me";
    // The provider name counts only together with a firebaseId, and is then returned as it stands.
    EXPECT_EQ(app().checkSignedInUser(), "Google");

    app().userData.googleId = "g1";
    struct Case {
        const char* name;
        json record;
        bool own;
    };
    // The signed-in user has googleId g1 and firebaseId "me", and no facebookId. A social id in
    // the record decides before uid does, so a matching g1 wins over a foreign uid. If the record
    // has a facebookId, that one is compared first: f9 does not match, and the matching googleId
    // beside it no longer helps.
    const std::vector<Case> cases = {
        {"social id first", {{"googleId", "g1"}, {"uid", "other"}}, true},
        {"uid", {{"uid", "me"}}, true},
        {"other uid", {{"googleId", "g2"}, {"uid", "other"}}, false},
        {"firebaseId", {{"firebaseId", "me"}}, true},
        {"facebook id before google id", {{"facebookId", "f9"}, {"googleId", "g1"}}, false},
        {"nothing to compare", {{"displayName", "x"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = record(c.record);
        EXPECT_EQ(app().checkOwnerById(&r), c.own);
    }
    // A missing record belongs to nobody; the null pointer is an accepted argument.
    EXPECT_FALSE(app().checkOwnerById(nullptr));
}

TEST_F(ApplicationTest, ProviderOfABackendUser) {
    struct Case {
        json user;
        std::optional<std::string> provider;
    };
    // A user with neither firebaseId nor uid has no provider. When both social ids are present, a
    // missing photoURL makes the user Anonymous, even if idProvider says Google. With a photoURL,
    // idProvider settles it, and Facebook is the choice if that is absent too, as the last case
    // shows.
    const std::vector<Case> cases = {
        {{{"firebaseId", "u"}, {"facebookId", "f"}, {"googleId", "g"}, {"idProvider", "Google"}},
         "Anonymous"},
        {{{"firebaseId", "u"}, {"facebookId", "f"}}, "Facebook"},
        {{{"firebaseId", "u"}, {"googleId", "g"}, {"photoURL", "p"}}, "Google"},
        {{{"firebaseId", "u"},
          {"facebookId", "f"},
          {"googleId", "g"},
          {"photoURL", "p"},
          {"idProvider", "Google"}},
         "Google"},
        {{{"facebookId", "f"}}, std::nullopt},
        // A user named by uid, as the device lookup gives it.
        {{{"uid", "u"}, {"googleId", "g"}, {"photoURL", "p"}}, "Google"},
        {{{"uid", "u"}, {"facebookId", "f"}, {"googleId", "g"}, {"photoURL", "p"}}, "Facebook"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user.dump());
        EXPECT_EQ(Application::checkProvider(user(c.user)), c.provider);
    }
}

TEST_F(ApplicationTest, AvatarsAndTheirIds) {
    auto social = Application::getAvatar(user({{"facebookId", "f1"},
                                               {"googleId", "g1"},
                                               {"photoURL", "p/s96"},
                                               {"idProvider", "Facebook"}}));
    ASSERT_TRUE(social.has_value());
    EXPECT_EQ(social->fileName, "f1_avatar.jpg");
    EXPECT_EQ(social->localPath, "avatars/f1_avatar.jpg");
    // For Facebook the address is built from the id, and the stored photoURL plays no part.
    EXPECT_EQ(social->url, "https://graph.facebook.com/f1/picture?type=large");

    // The same two ids as before; only idProvider switches the file name and the address over to
    // Google. The address is the user's photoURL with the size s96 raised to s200.
    auto google = Application::getAvatar(user({{"facebookId", "f1"},
                                               {"googleId", "g1"},
                                               {"photoURL", "https://x/s96/a.jpg"},
                                               {"idProvider", "Google"}}));
    ASSERT_TRUE(google.has_value());
    EXPECT_EQ(google->localPath, "avatars/g1_avatar.jpg");
    EXPECT_EQ(google->url, "https://x/s200/a.jpg");

    // Google's picture address comes from photoURL, so a Google id alone is not enough for an
    // avatar.
    EXPECT_FALSE(Application::getAvatar(user({{"googleId", "g1"}})).has_value());
    EXPECT_FALSE(Application::getAvatar(user({{"displayName", "x"}})).has_value());
    // Ids from outside never become a path unchecked.
    for (const char* bad : {"../../etc/x", "a/b", "id.with.dots", ""})
        EXPECT_FALSE(Application::getAvatar(user({{"facebookId", bad}})).has_value()) << bad;
}

TEST_F(ApplicationTest, FriendScoresOfASong) {
    // Three kinds of friend: f1 has the song on level 1, with the score stored as text, and
    // another song that must be ignored. f2 has the song on level 3 only, and f3 has no records at
    // all.
    app().friendData =
        json{
            {"f1",
             {{"user", {{"displayName", "Bo"}, {"facebookId", "f1"}}},
              {"records",
               {{{"songId", "s"}, {"easyScore", "40"}}, {{"songId", "t"}, {"easyScore", 9}}}}}},
            {"f2",
             {{"user", {{"displayName", "Cy"}}},
              {"records", {{{"songId", "s"}, {"hardScore", 7}}}}}},
            {"f3", {{"user", {{"displayName", "Di"}}}}},
        }
            .get<std::map<std::string, FriendEntry>>();
    auto scores = app().getFriendScore("s", 1);
    // Friends without a score on the asked level are left out, not listed with 0, so f1 alone
    // remains.
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].displayName, "Bo");
    EXPECT_EQ(scores[0].facebookId, "f1");
    // The text "40" was converted to the number 40 when the record was read.
    EXPECT_EQ(scores[0].score, 40);
    EXPECT_TRUE(app().getFriendScore("s", 2).empty());
}

TEST_F(ApplicationTest, FriendScoresLoadTheFriendsFirst) {
    app().friendData = json{{"f",
                             {{"user", {{"displayName", "Bo"}}},
                              {"records", {{{"songId", "s"}, {"mediumScore", 5}}}}}}}
                           .get<std::map<std::string, FriendEntry>>();
    app().saveFriendData();
    // With the list gone from memory but present on disk, getFriendScore has to load it before it
    // can answer.
    app().friendData.reset();
    ASSERT_EQ(app().getFriendScore("s", 2).size(), 1u);
}

// Every file of the shared state: saved, replaced in memory, loaded back.
TEST_F(ApplicationTest, EverySaveFileRoundTrips) {
    // One row per save file, with the steps that differ between them. The loop at the end runs
    // fill, save, clear and load in that order; protect tells whether the file on disk must carry
    // a "check" entry.
    struct Case {
        const char* file;
        bool protect;
        std::function<void(Application&)> fill, clear, load;
        // Turns the record into JSON, so one comparison serves records of quite different types.
        std::function<json(Application&)> content;
        std::function<void(Application&, Application::SaveCallback)> save;
    };
    const std::vector<Case> cases = {
        {Application::userDataFile, true,
         [](Application& a) {
             a.userData = json{
                 {"zirvo", 250},
                 {"firebaseId", "u1"},
                 {"idProvider", "Google"},
                 {"playedSongs", {{"s", {{"hardScore", 900}}}}},
                 {"purchasedSongs", {"s_1"}},
                 {"lastCategoryIndex", 2},
                 {"unknownFlag",
                  true}}.get<UserData>();
         },
         [](Application& a) { a.userData = {}; }, [](Application& a) { a.loadUserData(); },
         [](Application& a) { return json(a.userData); },
         [](Application& a, Application::SaveCallback cb) { a.saveUserData(cb); }},
        {Application::settingsFile, true,
         [](Application& a) {
             a.settings = json{{"passTutorial", true},
                               {"language", "en"},
                               {"soundfontFile", {{"name", "x"}, {"path", "y.sf2"}}}}
                              .get<Settings>();
         },
         [](Application& a) { a.settings = {}; }, [](Application& a) { a.loadSettings(); },
         [](Application& a) { return json(a.settings); },
         [](Application& a, Application::SaveCallback cb) { a.saveSettings(cb); }},
        {Application::songDataFile, true,
         [](Application& a) {
             a.songData = songList(json::array(
                 {{{"songId", "s1"}, {"title", "One"}, {"price", 20}, {"difficults", "12"}},
                  {{"songId", "s2"}, {"isReward", 1}, {"categories", {"Pop"}}}}));
         },
         [](Application& a) { a.songData.reset(); }, [](Application& a) { a.loadSongData(); },
         [](Application& a) { return songListJson(*a.songData); },
         [](Application& a, Application::SaveCallback cb) { a.saveSongData(cb); }},
        {Application::friendDataFile, true,
         [](Application& a) {
             a.friendData = json{{"f1",
                                  {{"user", {{"firebaseId", "u"}, {"zirvo", "12"}}},
                                   {"records", {{{"songId", "s"}, {"easyScore", 3}}}}}}}
                                .get<std::map<std::string, FriendEntry>>();
         },
         [](Application& a) { a.friendData.reset(); }, [](Application& a) { a.loadFriendData(); },
         [](Application& a) { return json(*a.friendData); },
         [](Application& a, Application::SaveCallback cb) { a.saveFriendData(cb); }},
        {Application::songScoreDataFile, true,
         [](Application& a) {
             // Unlike the other rows, this one's save step also changes the record: it adds song
             // "t" with a maximum of 77 on level 1.
             a.songScoreData = json{{"s", {{"level0", 10}, {"level3", 400}}}}
                                   .get<std::map<std::string, SongMaxScores>>();
         },
         [](Application& a) { a.songScoreData.reset(); },
         [](Application& a) { a.loadSongScoreData(); },
         [](Application& a) { return json(*a.songScoreData); },
         [](Application& a, Application::SaveCallback cb) { a.saveSongScoreData("t", 1, 77, cb); }},
        {Application::tempRecordsFile, true,
         [](Application& a) {
             a.tempRecords = std::map<std::string, std::vector<LeaderboardRecord>>{
                 {"s", recordList<LeaderboardRecord>(
                           json::array({{{"displayName", "A"}, {"uid", "u"}, {"easyScore", 5}}}))}};
         },
         [](Application& a) { a.tempRecords.reset(); }, [](Application& a) { a.loadTempRecords(); },
         [](Application& a) { return json(*a.tempRecords); },
         [](Application& a, Application::SaveCallback cb) { a.saveTempRecords(cb); }},
        {Application::catListFile, false,
         [](Application& a) {
             a.catList = recordList<CategoryEntry>(
                 json::array({{{"name", "Pop"}, {"index", 1}}, {{"name", "Rock"}, {"index", 2}}}));
         },
         [](Application& a) { a.catList.reset(); }, [](Application& a) { a.loadCategoryList(); },
         [](Application& a) { return json(*a.catList); },
         [](Application& a, Application::SaveCallback cb) { a.saveCategoryList(cb); }},
        {Application::topHitListFile, false,
         [](Application& a) {
             // Not in alphabetical order, so a load that sorted the list would be noticed.
             a.topHitList = std::vector<std::string>{"s2", "s1"};
         },
         [](Application& a) { a.topHitList.reset(); }, [](Application& a) { a.loadTopHitList(); },
         [](Application& a) { return json(*a.topHitList); },
         [](Application& a, Application::SaveCallback cb) { a.saveTopHitList(cb); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto& a = app();
        c.fill(a);
        // Starts unset, so a callback that was never called differs from one that reported
        // failure. It is checked straight away, which requires the save to report before it
        // returns.
        std::optional<bool> saved;
        c.save(a, [&](bool ok) { saved = ok; });
        EXPECT_EQ(saved, true);
        // Taken after the save because saving the song scores adds an entry. A snapshot from
        // before it would not match the loaded record.
        const json before = c.content(a);

        auto text = json::parse(readDoc(c.file));
        EXPECT_EQ(text.contains("check"), c.protect);

        // Without this step a load that did nothing would pass, since the old record would still
        // be in memory.
        c.clear(a);
        c.load(a);
        EXPECT_EQ(c.content(a), before);
    }
}

TEST_F(ApplicationTest, ProtectedFilesThatFailTheirCheckLoadEmpty) {
    app().userData.zirvo = 999;
    app().userData.firebaseId = "u";
    app().saveUserData();
    app().songData = songList(json::array({{{"songId", "s"}}}));
    app().saveSongData();
    const std::string user = readDoc(Application::userDataFile);
    const std::string songs = readDoc(Application::songDataFile);

    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const std::vector<Case> cases = {
        {"edited",
         [&] {
             // Swaps 999 for 998 at the same length, so the file still parses and only the check
             // can tell that the balance was changed.
             auto u = user;
             u.replace(u.find("999"), 3, "998");
             writeDoc(Application::userDataFile, u);
             auto s = songs;
             // The record sits in the file as JSON text inside a JSON string, so its quotes are
             // escaped. The pattern is five characters long: backslash, quote, s, backslash,
             // quote.
             s.replace(s.find("\\\"s\\\""), 5, "\\\"t\\\"");
             writeDoc(Application::songDataFile, s);
         }},
        {"truncated",
         [&] {
             writeDoc(Application::userDataFile, user.substr(0, user.size() - 10));
             writeDoc(Application::songDataFile, songs.substr(0, 20));
         }},
        {"from another device", [&] { zirvo::utils::setDeviceId("device-B"); }},
        {"unprotected",
         [&] {
             // Well-formed JSON with no check around it. Taken at face value it would grant the
             // player 100000 and a sign-in.
             writeDoc(Application::userDataFile, R"({"zirvo": 100000, "firebaseId": "x"})");
             writeDoc(Application::songDataFile, R"([{"songId": "free"}])");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the intact files and from device-A, so the damage of one does not
        // carry over into the next.
        writeDoc(Application::userDataFile, user);
        writeDoc(Application::songDataFile, songs);
        zirvo::utils::setDeviceId("device-A");
        c.damage();
        app().loadUserData();
        app().loadSongData();
        // On the first pass memory still holds 999, so this also shows that a refused file empties
        // the record and does not leave the old values standing.
        EXPECT_FALSE(app().userData.zirvo.has_value());
        EXPECT_FALSE(app().checkSignedInUser().has_value());
        // Refused song data becomes a list that is present but empty, not nullopt.
        ASSERT_TRUE(app().songData.has_value());
        EXPECT_TRUE(app().songData->empty());
    }
    // The next save keeps what was there aside.
    const std::string damaged = readDoc(Application::userDataFile);
    app().saveUserData();
    EXPECT_EQ(readDoc(std::string(Application::userDataFile) + ".rejected"), damaged);
}

TEST_F(ApplicationTest, MissingFilesGiveEmptyRecords) {
    app().loadUserData();
    EXPECT_FALSE(app().userData.zirvo.has_value()) << "init does not run on load";
    EXPECT_EQ(app().getUserZirvo(), 0);
    app().loadTempRecords();
    // A missing file counts as loaded and empty, so the optional holds a value. Code that tests
    // only has_value() cannot tell this from a file with an empty list.
    ASSERT_TRUE(app().tempRecords.has_value());
    EXPECT_TRUE(app().tempRecords->empty());
    app().loadCategoryList();
    ASSERT_TRUE(app().catList.has_value());
    EXPECT_TRUE(app().catList->empty());
    EXPECT_FALSE(app().getMaxSongScore("s", 1).has_value());

    // The file exists but does not parse, and here the outcome differs from a missing one: the
    // optional is left without a value, even though the load above had just given it an empty
    // list.
    writeDoc(Application::catListFile, "{not json");
    app().loadCategoryList();
    EXPECT_FALSE(app().catList.has_value()) << "a plain file that is not JSON gives no record";
}

TEST_F(ApplicationTest, MaximumScoresJoinTheSongsOtherLevelsAndSongs) {
    app().saveSongScoreData("a", 1, 500);
    Application::reset();  // a new run: the scores are not loaded
    // The new instance knows nothing of song "a". Saving "b" must therefore read the file and add
    // to it; writing only what is in memory would lose the 500.
    app().saveSongScoreData("b", 0, 80);
    app().saveSongScoreData("b", 3, 900);

    EXPECT_EQ(app().getMaxSongScore("a", 1), 500) << "an earlier song's maximum is kept";
    // Level 0 is a valid level for maximum scores, though it has no score field among the user's
    // own scores.
    EXPECT_EQ(app().getMaxSongScore("b", 0), 80);
    EXPECT_EQ(app().getMaxSongScore("b", 3), 900);
    EXPECT_FALSE(app().getMaxSongScore("b", 2).has_value());

    // Reads the file without going through Application, to see the stored form. Both saves for "b"
    // ended up in one entry, with keys made of "level" and the number, and levels never saved are
    // absent.
    auto stored = zirvo::utils::loadData(Application::songScoreDataFile, true).record;
    EXPECT_EQ((*stored)["b"], (json{{"level0", 80}, {"level3", 900}}));

    // Application may still hold these scores from the saves above, so removing the file shows
    // which source the getter trusts.
    engine::Files::remove(docs / Application::songScoreDataFile);
    EXPECT_FALSE(app().getMaxSongScore("a", 1).has_value()) << "read from the file each time";
}
