#pragma once
// The canned records of the development backend and of the social network's
// stand-in: users, a friend, leaderboard records, the categories, and the
// catalogue of the development data shipped with the game
// ("devdata/catalogue.json" in the resource folder). Built on first use; the
// users' balances are the device balance at that moment.
//
// A catalogue entry of the development data: songId, title, artist, price,
// difficults, isReward, categories, and `file` (and optionally `cover`), paths
// under the development data. They become the storage paths `filePath` and
// `coverPath`, and, under the base address of OnlineSettings, the direct
// addresses `fileURL` and `coverURL`.
#include <string>
#include <vector>

#include "frame/Records.h"

struct SocialFriend {
    std::string id, name;
};

struct DebugData {
    BackendUser googleUser;
    BackendUser linkedGoogleUser;
    BackendUser facebookUser;
    BackendUser linkedFacebookUser;
    BackendUser anonymousUser;
    std::vector<SocialFriend> facebookFriends;
    BackendUser friendUser;
    FriendRecord friendRecord;
    std::vector<LeaderboardRecord> songRecords;
    std::vector<SongEntry> songData;
    std::vector<CategoryEntry> categoryList;

    static const DebugData& get();
    // Built again on next use (tests start clean).
    static void reset();

    // The data as it is built now.
    static DebugData build();
};

// {"id", "name"}
nlohmann::json toJson(const SocialFriend& f);
