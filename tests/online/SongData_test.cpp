#include <gtest/gtest.h>

#include <algorithm>

#include "OnlineFixture.h"

using nlohmann::json;

namespace {

class SongDataTest : public OnlineTest {
  protected:
    void catalogue(const json& songs) { app().songData = songList(songs); }
    static std::vector<std::string> ids(const std::string& category) {
        std::vector<std::string> out;
        const auto* map = SongData::getData();
        if (!map || !map->count(category)) return out;
        for (const auto& s : map->at(category))
            out.push_back(s->songId);
        return out;
    }
    static std::vector<std::string> defaults() {
        return {"All Songs",     "My Songs",        "Top Hits",
                "Popular Songs", "Classical Songs", "Christmas Carols"};
    }
};

}  // namespace

TEST_F(SongDataTest, TheCategoryListPutsTheBackendsCategoriesInIndexOrder) {
    struct Case {
        const char* name;
        std::optional<json> saved;  // "Categories.data"
        std::vector<std::string> list;
    };
    const Case cases[] = {
        {"indexes 3, 1, 2",
         json{{{"name", "C"}, {"index", 3}},
              {{"name", "A"}, {"index", 1}},
              {{"name", "B"}, {"index", "2"}}},
         {"All Songs", "My Songs", "Top Hits", "A", "B", "C"}},
        {"two categories", json{{{"name", "A"}, {"index", 1}}, {{"name", "B"}, {"index", 2}}},
         defaults()},
        {"no file", std::nullopt, defaults()},
        {"not a list", json{{"name", "A"}}, defaults()},
    };
    for (const auto& c : cases) {
        SongData::reset();
        if (c.saved)
            writeDoc(Application::catListFile, c.saved->dump());
        else
            ASSERT_TRUE(zirvo::utils::removeData(Application::catListFile).ok());
        EXPECT_EQ(SongData::getCatList(), c.list) << c.name;
    }
}

TEST_F(SongDataTest, TheCategoryListIsBuiltOnceARun) {
    const auto& first = SongData::getCatList();
    writeDoc(Application::catListFile,
             R"([{"name":"X","index":1},{"name":"Y","index":2},{"name":"Z","index":3}])");
    EXPECT_EQ(&SongData::getCatList(), &first);
    EXPECT_EQ(SongData::getCatList(), defaults());
    EXPECT_EQ(SongData::getCatList(true).back(), "Z");
}

TEST_F(SongDataTest, SongsAreListedByCategoryOwnershipAndTopHits) {
    app().userData.purchasedSongs = std::vector<std::string>{"owned50", "dot_ted"};
    app().topHitList = std::vector<std::string>{"hit", "not-in-catalogue"};
    app().saveTopHitList();
    catalogue(json::array({
        {{"songId", "owned50"}, {"price", "50"}, {"categories", {"Popular Songs"}}},
        {{"songId", "zero"}, {"price", 0}},
        {{"songId", "zeroText"}, {"price", "0"}},
        {{"songId", "free"}},
        {{"songId", "junk"}, {"price", "lots"}},
        {{"songId", "priced"}, {"price", 30}, {"categories", {"Remix", "Classical Songs"}}},
        {{"songId", "dot.ted"}, {"price", 10}},
        {{"songId", "hit"}, {"price", 5}, {"categories", {"Popular Songs"}}},
    }));
    SongData::buildSongData();

    EXPECT_EQ(ids("All Songs"), (std::vector<std::string>{"owned50", "zero", "zeroText", "free",
                                                          "junk", "priced", "dot.ted", "hit"}));
    EXPECT_EQ(ids("My Songs"),
              (std::vector<std::string>{"owned50", "zero", "zeroText", "free", "dot.ted"}));
    EXPECT_EQ(ids("Top Hits"), std::vector<std::string>{"hit"});
    EXPECT_EQ(ids("Popular Songs"), (std::vector<std::string>{"owned50", "hit"}));
    EXPECT_EQ(ids("Classical Songs"), std::vector<std::string>{"priced"});
    EXPECT_TRUE(ids("Christmas Carols").empty());
    // A category without a button still has its list.
    EXPECT_EQ(ids("Remix"), std::vector<std::string>{"priced"});

    const auto& songs = *app().songData;
    EXPECT_EQ(songs[0]->price, 50);
    EXPECT_EQ(songs[2]->price, 0);
    EXPECT_FALSE(songs[4]->price);  // plays free from now on
    EXPECT_FALSE(songs[4]->extra.contains("price"));

    // Without a purchased list nothing is owned.
    app().userData.purchasedSongs.reset();
    SongData::buildSongData();
    EXPECT_EQ(ids("My Songs"), (std::vector<std::string>{"zero", "zeroText", "free", "junk"}));
}

TEST_F(SongDataTest, ListsShareTheCataloguesRecords) {
    catalogue(json::array({{{"songId", "a"}, {"categories", {"Popular Songs"}}}}));
    SongData::buildSongData();
    const auto* map = SongData::getData();
    ASSERT_TRUE(map);
    map->at("Popular Songs").at(0)->requirePurchase = true;
    EXPECT_EQ(map->at("All Songs").at(0)->requirePurchase, true);
    EXPECT_EQ(app().songData->at(0)->requirePurchase, true);
}

TEST_F(SongDataTest, TheMapIsTheLastBuildsUntilTheNextBuild) {
    EXPECT_EQ(SongData::getData(), nullptr);  // no catalogue, no map

    catalogue(json::array({{{"songId", "a"}}, {{"songId", "b"}}}));
    EXPECT_EQ(ids("All Songs"), (std::vector<std::string>{"a", "b"}));  // the first build

    // A replaced catalogue shows only after the next build: reading the map
    // never builds it again on its own.
    catalogue(json::array({{{"songId", "c"}}, {{"songId", "d"}}}));
    EXPECT_EQ(ids("All Songs"), (std::vector<std::string>{"a", "b"}));
    SongData::buildSongData();
    EXPECT_EQ(ids("All Songs"), (std::vector<std::string>{"c", "d"}));

    // Without a catalogue a build keeps the map as it was.
    app().songData.reset();
    SongData::buildSongData();
    EXPECT_EQ(ids("All Songs"), (std::vector<std::string>{"c", "d"}));
}

// A song book left open while a query fails and "Songs.data" is loaded in
// place of the catalogue: the list it holds still reads its own records (the
// sanitizer build checks that nothing freed is read).
TEST_F(SongDataTest, AListOutlivesTheCatalogueItWasBuiltFrom) {
    catalogue(json::array({{{"songId", "held"}, {"title", "Held"}, {"categories", {"Pop"}}}}));
    SongData::buildSongData();
    const auto held = SongData::getData()->at("Pop");  // what a screen keeps showing

    app().songData = songList(json::array({{{"songId", "other"}}}));
    app().saveSongData();
    app().songData.reset();
    app().loadSongData();  // the fallback load replaces every record

    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0]->songId, "held");
    EXPECT_EQ(held[0]->title, "Held");
    held[0]->requirePurchase = true;  // still writable, and seen by nobody else now
    EXPECT_FALSE(app().songData->at(0)->requirePurchase);
}
