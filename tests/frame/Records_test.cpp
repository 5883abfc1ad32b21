/*
 * Checks how the saved and received records turn from JSON into typed fields and back. The common
 * rule is that nothing is lost: a value that a field cannot take leaves the field empty but is
 * kept beside it and written out again. Lists and maps behave differently, as elements of the
 * wrong kind are left out of them.
 */
#include <gtest/gtest.h>

#include "frame/Records.h"

using nlohmann::json;

// The rule holds inside nested records too: combo in the entry of s1 has no checked field of its
// own, yet the output must equal the input as a whole.
TEST(Records, UnknownAndIllTypedFieldsSurviveARoundTrip) {
    const json saved = {{"zirvo", 120},
                        {"displayName", "Ann"},
                        {"firebaseId", 42},  // not a text: kept as it was
                        {"playedSongs", {{"s1", {{"easyScore", 10}, {"combo", 3}}}}},
                        {"futureField", {{"nested", true}}}};
    auto user = saved.get<UserData>();
    EXPECT_EQ(user.zirvo, 120);
    EXPECT_EQ(user.displayName, "Ann");
    EXPECT_FALSE(user.firebaseId.has_value());
    EXPECT_EQ(user.playedSongs.at("s1").easyScore, 10);
    EXPECT_EQ(json(user), saved);
}

TEST(Records, NumbersGivenAsTextAreReadAsNumbers) {
    struct Case {
        json value;
        std::optional<std::int64_t> expected;
    };
    // Whole numbers are accepted as number or text, even as 150.0 or with a leading space. Text
    // with a fraction, other text, empty text and a boolean are refused, and so is 1e300, which
    // does not fit into 64 bits.
    for (const auto& c : std::vector<Case>{{"150", 150},
                                           {150.0, 150},
                                           {" 7", 7},
                                           {"12.5", std::nullopt},
                                           {"abc", std::nullopt},
                                           {"", std::nullopt},
                                           {1e300, std::nullopt},
                                           {true, std::nullopt}}) {
        SCOPED_TRACE(c.value.dump());
        auto record = json{{"songId", "s"}, {"easyScore", c.value}}.get<LeaderboardRecord>();
        EXPECT_EQ(record.easyScore, c.expected);
        if (!c.expected) {
            EXPECT_EQ(record.extra["easyScore"], c.value) << "kept, not lost";
        }
    }
}

// The price comes in as the text "30" and goes out as the number 30. The reward mark goes out in
// the form it came in, "yes", as long as it is set; cleared, it disappears, and set on a new entry
// it becomes true.
TEST(Records, SongEntriesKeepTheirRewardMarkAndTutorialFields) {
    const json saved = {{"songId", "tw"},    {"title", "T"},        {"price", "30"},
                        {"isReward", "yes"}, {"difficults", "123"}, {"baseDir", "resource"},
                        {"tutorial", true},  {"difficult", 3}};
    auto song = saved.get<SongEntry>();
    EXPECT_EQ(song.price, 30);
    EXPECT_TRUE(song.isReward);
    EXPECT_EQ(song.baseDir, engine::BaseDir::Resource);
    auto back = json(song);
    EXPECT_EQ(back["isReward"], "yes");
    EXPECT_EQ(back["price"], 30);
    EXPECT_EQ(back["baseDir"], "resource");

    song.isReward = false;
    EXPECT_FALSE(json(song).contains("isReward"));
    SongEntry fresh;
    fresh.isReward = true;
    EXPECT_EQ(json(fresh)["isReward"], true);
}

TEST(Records, ListsAndMapsOfTheWrongShapeAreEmpty) {
    EXPECT_TRUE(recordList<SongEntry>(json{{"a", 1}}).empty());
    // The 5 is no record and is skipped, while its neighbour is kept, so one bad element does not
    // cost the list.
    EXPECT_EQ(recordList<SongEntry>(json::array({json{{"songId", "a"}}, 5})).size(), 1u);
    EXPECT_TRUE(recordMap<FriendEntry>(json::array()).empty());
    auto entry = json{{"records", "none"}}.get<FriendEntry>();
    EXPECT_FALSE(entry.records.has_value());
    EXPECT_EQ(json(entry), (json{{"records", "none"}}));
}

// A backend list with one element that is no text keeps its other ids.
TEST(Records, TextListsLeaveOutWhatIsNoText) {
    const json ids = json::array({"a", 7, nullptr, "b", json::object()});
    const std::vector<std::string> kept{"a", "b"};
    const json owned = {{"purchasedSongs", ids}}, listed = {{"categories", ids}};
    EXPECT_EQ(owned.get<UserData>().purchasedSongs, kept);
    EXPECT_EQ(owned.get<BackendUser>().purchasedSongs, kept);
    EXPECT_EQ(listed.get<SongEntry>().categories, kept);
    // A single text is not taken for a list of one: the field stays empty.
    const json notAList = {{"categories", "Pop"}};
    EXPECT_FALSE(notAList.get<SongEntry>().categories.has_value());
}
