/*
 * Tests how songs, categories, top hits, leaderboards, storage addresses and the update check get
 * from the backend into the game. A typical test scripts a reply, makes the bridge call and then
 * looks at the Application's lists or at the arguments the backend recorded. The scripted backend
 * answers inside the call, so results can be checked as soon as it returns. Data is held both in
 * memory and in storage, and tests clear or change one copy to show which of them an answer came
 * from.
 */
#include <gtest/gtest.h>

#include <optional>

#include "OnlineFixture.h"

using nlohmann::json;
namespace op = backendop;

namespace {

class CatalogueTest : public OnlineTest {
  protected:
    void SetUp() override {
        OnlineTest::SetUp();
        backend = useScriptedBackend();
    }
    static json song(const std::string& id, json fields = json::object()) {
        // The id and title are set last, so they win over the same names in fields.
        fields["songId"] = id;
        fields["title"] = "Title " + id;
        return fields;
    }
    // Songs under "All Songs" as the song book would read them.
    static std::vector<std::string> allSongIds() {
        std::vector<std::string> ids;
        // No data at all reads as an empty list here, so the tests do not tell the two apart.
        if (auto* map = SongData::getData())
            for (const auto& s : map->at(SongData::allSongs))
                ids.push_back(s->songId);
        return ids;
    }
    std::optional<bool> getSongList() {
        // Stays empty if the bridge never calls back, which is neither true (a new list arrived)
        // nor false (an older list was kept or reloaded). The callback writes to this local, so it
        // must run before the function returns.
        std::optional<bool> fresh;
        bridge().getSongList([&](bool ok) { fresh = ok; });
        return fresh;
    }
    std::shared_ptr<ScriptedBackend> backend;
};

}  // namespace

TEST_F(CatalogueTest, TheCatalogueIsQueriedAtMostEveryThirtyMinutes) {
    backend->answer(op::getSongList,
                    {{"result", json::array({song("a", {{"difficults", "13"}}), song("b")})}});
    EXPECT_EQ(getSongList(), true);
    EXPECT_EQ(allSongIds(), (std::vector<std::string>{"a", "b"}));
    ASSERT_TRUE(app().songData);
    // The text "13" is read digit by digit as levels 1 and 3, not as thirteen. A song without the
    // field has no level list at all.
    EXPECT_EQ(app().songData->at(0)->availableLevels, (std::vector<int>{1, 3}));
    EXPECT_FALSE(app().songData->at(1)->availableLevels);

    // Within 1800 s: no query and the lists stay as they were built.
    backend->answer(op::getSongList, {{"result", json::array({song("c")})}});
    clock->step(1799 * 1000.0);
    EXPECT_EQ(getSongList(), false);
    EXPECT_EQ(backend->argumentsOf(op::getSongList).size(), 1u);
    EXPECT_EQ(allSongIds(), (std::vector<std::string>{"a", "b"}));

    // 1799 s was still too early; this last second makes exactly 1800 s, which already allows a
    // new query.
    clock->step(1000.0);
    EXPECT_EQ(getSongList(), true);
    EXPECT_EQ(allSongIds(), (std::vector<std::string>{"c"}));

    // What arrived was saved.
    app().songData.reset();
    app().loadSongData();
    ASSERT_EQ(app().songData->size(), 1u);
    EXPECT_EQ(app().songData->at(0)->songId, "c");
}

TEST_F(CatalogueTest, AFailedQueryFallsBackToTheSavedCatalogueAndStillWaits) {
    // Two kinds of failure: a reply flagged as an error, and one whose result has the wrong type.
    const json failures[] = {{{"isError", true}}, {{"result", "not a list"}}};
    for (const auto& failure : failures) {
        // The saved list and the one in memory differ, so the ids show that a failure replaces
        // what was in memory with what was saved.
        app().songData = songList(json::array({song("saved")}));
        app().saveSongData();
        app().songData = songList(json::array({song("in memory")}));
        // A failed query starts the waiting time too, so without this reset the second failure
        // would never be asked for.
        app().lastUpdateSongs.reset();
        backend->answer(op::getSongList, failure);

        EXPECT_EQ(getSongList(), false) << failure;
        EXPECT_EQ(allSongIds(), std::vector<std::string>{"saved"}) << failure;
        EXPECT_TRUE(app().lastUpdateSongs) << failure;
        backend->calls.clear();
        EXPECT_EQ(getSongList(), false);
        EXPECT_TRUE(backend->calls.empty()) << failure;
    }
    // Nothing saved: empty lists.
    ASSERT_TRUE(zirvo::utils::removeData(Application::songDataFile).ok());
    app().lastUpdateSongs.reset();
    EXPECT_EQ(getSongList(), false);
    EXPECT_TRUE(allSongIds().empty());
}

TEST_F(CatalogueTest, CategoriesAndTopHitsRefreshOrFallBack) {
    app().catList = std::vector<CategoryEntry>{{"Saved", 1}};
    app().saveCategoryList();
    app().topHitList = std::vector<std::string>{"saved-hit"};
    app().saveTopHitList();

    int completions = 0;
    auto done = [&] { ++completions; };
    backend->answer(op::getCategoryList, {{"isError", true}});
    backend->answer(op::getTopHitSonglist, {{"isError", true}});
    // With the lists in memory cleared, "Saved" and "saved-hit" below can only come from storage.
    app().catList.reset();
    app().topHitList.reset();
    bridge().getCategoryList(done);
    bridge().getTopHitSonglist(done);
    // The callbacks have to run after an error as well, or a caller waiting for the lists would
    // never go on.
    EXPECT_EQ(completions, 2);
    ASSERT_TRUE(app().catList && app().topHitList);
    EXPECT_EQ(app().catList->at(0).name, "Saved");
    EXPECT_EQ(*app().topHitList, std::vector<std::string>{"saved-hit"});

    // Counts as numbers, not as text; ids as given.
    backend->answer(op::getCategoryList, {{"result", {{{"name", "Jazz"}, {"index", 1}}}}});
    backend->answer(op::getTopHitSonglist, {{"result",
                                             {{{"songId", "twelve"}, {"playCount", "12"}},
                                              {{"songId", "three"}, {"playCount", "3"}},
                                              {{"songId", "big.one"}, {"playCount", "250"}},
                                              {{"playCount", 999}}}}});
    bridge().getCategoryList(done);
    bridge().getTopHitSonglist(done);
    EXPECT_EQ(completions, 4);
    EXPECT_EQ(app().catList->at(0).name, "Jazz");
    // As numbers 250, 12 and 3 fall in this order; as text "3" would come first. The entry without
    // a songId is dropped despite its count of 999, and the dot in "big.one" is kept.
    EXPECT_EQ(*app().topHitList, (std::vector<std::string>{"big.one", "twelve", "three"}));
    // Reading storage again shows that the good replies replaced the older saved lists.
    app().loadCategoryList();
    app().loadTopHitList();
    EXPECT_EQ(app().catList->at(0).name, "Jazz");
    EXPECT_EQ(app().topHitList->at(0), "big.one");
}

TEST_F(CatalogueTest, LeaderboardRecordsAreCachedPerSong) {
    // The reply is built from the argument, so the name in a record tells which difficulty was
    // asked for.
    backend->answerWith(op::getSongRecords, [](const json& arg) {
        return std::optional(
            json{{"result",
                  {{{"displayName", "Level " + std::to_string(arg["difficult"].get<int>())},
                    {"googleId", "g1"},
                    {"photoURL", "https://pictures.example/a/s96/p.jpg"},
                    {"easyScore", "120"},
                    {"hardScore", 80}}}}});
    });
    int completions = 0;
    bridge().getSongRecords("s1", 1, [&] { ++completions; });
    bridge().getSongRecords("s1", 3, [&] { ++completions; });
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(backend->argumentsOf(op::getSongRecords)[1],
              json({{"songId", "s1"}, {"difficult", 3}}));
    ASSERT_TRUE(app().tempRecords);
    const auto& board = app().tempRecords->at("s1");
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0].displayName, "Level 3");  // Hard replaced Easy
    // The score came as the text "120" and is held as a number; a score that was not sent stays
    // empty and does not become 0.
    EXPECT_EQ(board[0].easyScore, 120);
    EXPECT_FALSE(board[0].mediumScore);
    // The size part of the picture's path is changed from s96 to s200, and the rest of the address
    // stays.
    EXPECT_EQ(board[0].photoURL, "https://pictures.example/a/s200/p.jpg");

    // An error reloads the saved boards and completes.
    backend->answer(op::getSongRecords, {{"isError", true}});
    // Only the copy in memory is emptied. The query below asks for difficulty 2 yet ends with
    // "Level 3", because boards are kept by song and that was the last one saved.
    app().tempRecords->clear();
    bridge().getSongRecords("s1", 2, [&] { ++completions; });
    EXPECT_EQ(completions, 3);
    EXPECT_EQ(app().tempRecords->at("s1").at(0).displayName, "Level 3");
}

TEST_F(CatalogueTest, AStorageLookupAlwaysAnswers) {
    struct Case {
        json reply;
        std::optional<std::string> url;
    };
    // The last case has an address as well as the error flag; the flag wins and the caller gets no
    // address.
    const Case cases[] = {
        {{{"url", "https://storage.example/s1?token=x"}}, "https://storage.example/s1?token=x"},
        {json::object(), std::nullopt},
        {{{"isError", true}, {"url", "ignored"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        backend->answer(op::getFileURLByPath, c.reply);
        int answers = 0;
        // Starts with a text that no case expects, so that an empty answer differs from no answer.
        std::optional<std::string> url = "unset";
        bridge().getFileURLByPath("songs/s1", [&](std::optional<std::string> u) {
            url = u;
            ++answers;
        });
        EXPECT_EQ(answers, 1) << c.reply;
        EXPECT_EQ(url, c.url) << c.reply;
    }
}

TEST_F(CatalogueTest, TheUpdateCheckSendsTheVersionAndPassesTheReplyOn) {
    backend->answer(op::checkUpdate, {{"result", {{"update", true}}}});
    std::optional<BackendReply> reply;
    bridge().checkUpdate([&](const BackendReply& r) { reply = r; });
    // The version goes out as a number; the text "1" would not compare equal.
    EXPECT_EQ(backend->argumentsOf(op::checkUpdate).at(0), json({{"currentVersion", 1}}));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result["update"], true);
}
