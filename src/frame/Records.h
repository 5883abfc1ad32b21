#pragma once
// The records of the shared state, as they are saved and passed between
// scenes. Each converts to and from JSON; fields a record does not know, and
// known fields whose value has an unexpected type, ride along in `extra` and
// are written back unchanged. Whole numbers given as numeric text ("120") are
// read as numbers.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/system/Directories.h"

// Best scores of one song, by difficulty 1 (easy) to 3 (hard).
struct LevelScores {
    std::optional<std::int64_t> easyScore, mediumScore, hardScore;

    // The score of a level 1 to 3; nothing for another level.
    std::optional<std::int64_t> score(int level) const;
    // False for a level other than 1 to 3.
    bool setScore(int level, std::int64_t value);
};

struct PlayedSong : LevelScores {
    nlohmann::json extra = nlohmann::json::object();
};

struct SoundfontFile {
    std::optional<std::string> name, path;
    nlohmann::json extra = nlohmann::json::object();
};

// "Settings".
struct Settings {
    std::optional<bool> passTutorial;
    std::optional<std::string> language;
    std::optional<SoundfontFile> soundfontFile;
    nlohmann::json extra = nlohmann::json::object();
};

// "User.data": the player.
struct UserData {
    std::optional<std::int64_t> zirvo;  // gem balance
    std::optional<std::int64_t> exp;
    std::map<std::string, PlayedSong> playedSongs;           // song id to best scores
    std::optional<std::vector<std::string>> purchasedSongs;  // cleaned song ids
    std::optional<std::string> firebaseId;                   // present exactly while signed in
    std::optional<std::string> idProvider;                   // "Google", "Facebook" or "Anonymous"
    std::optional<std::string> displayName, email, googleId, facebookId, photoURL, userLang;
    std::optional<bool> rewardShare;
    std::optional<std::int64_t> lastCategoryIndex;  // counted from 1
    nlohmann::json extra = nlohmann::json::object();
};

// A user as the backend gives it.
struct BackendUser {
    std::optional<std::string> firebaseId, uid;
    std::optional<std::string> displayName, email, googleId, facebookId, photoURL, idProvider;
    std::optional<std::int64_t> zirvo;
    std::optional<std::vector<std::string>> purchasedSongs;
    nlohmann::json extra = nlohmann::json::object();
};

// One song of the catalogue, and the song that scenes pass on.
struct SongEntry {
    std::string songId, title, artist;      // omitted from the JSON when empty
    std::optional<std::int64_t> price;      // gems; absent or 0: free
    std::optional<std::string> difficults;  // one digit per level offered ("123")
    std::optional<std::vector<int>> availableLevels;
    std::optional<std::string> filePath, fileURL, coverPath, coverURL;
    bool isReward = false;  // a reward song of the tutorial
    std::optional<std::vector<std::string>> categories;
    // Set at run time.
    std::optional<int> difficult;  // 0 (practice) to 3
    std::optional<bool> requirePurchase;
    // The built-in tutorial song instead of storage paths.
    std::optional<std::string> fileName;
    std::optional<engine::BaseDir> baseDir;  // "resource", "documents" or "temporary"
    std::optional<bool> tutorial;
    nlohmann::json extra = nlohmann::json::object();
};

// The catalogue. Its records are shared with the song book's lists, so a
// catalogue replaced by a query or a reload never frees a record that a list
// still shows.
using SongList = std::vector<std::shared_ptr<SongEntry>>;

struct CategoryEntry {
    std::string name;
    std::optional<std::int64_t> index;  // display order
    nlohmann::json extra = nlohmann::json::object();
};

// One player's scores of a song on a leaderboard.
struct LeaderboardRecord : LevelScores {
    std::optional<std::string> displayName, facebookId, googleId, photoURL;
    std::optional<std::string> uid, firebaseId;  // the backend's user id
    std::optional<std::string> songId;
    nlohmann::json extra = nlohmann::json::object();
};

// A friend's scores of one song.
struct FriendRecord : LevelScores {
    std::optional<std::string> songId;
    nlohmann::json extra = nlohmann::json::object();
};

// A social-network friend's backend data.
struct FriendEntry {
    std::optional<BackendUser> user;
    std::optional<std::vector<FriendRecord>> records;
    nlohmann::json extra = nlohmann::json::object();
};

// The maximum scores of one song, by difficulty 0 to 3 (saved as "level0"...).
struct SongMaxScores {
    std::map<int, std::int64_t> levels;
    nlohmann::json extra = nlohmann::json::object();
};

// One friend's score as the leaderboard shows it.
struct FriendScore {
    std::optional<std::string> googleId, photoURL, facebookId, displayName;
    std::int64_t score = 0;
};

void to_json(nlohmann::json& j, const PlayedSong& r);
void from_json(const nlohmann::json& j, PlayedSong& r);
void to_json(nlohmann::json& j, const SoundfontFile& r);
void from_json(const nlohmann::json& j, SoundfontFile& r);
void to_json(nlohmann::json& j, const Settings& r);
void from_json(const nlohmann::json& j, Settings& r);
void to_json(nlohmann::json& j, const UserData& r);
void from_json(const nlohmann::json& j, UserData& r);
void to_json(nlohmann::json& j, const BackendUser& r);
void from_json(const nlohmann::json& j, BackendUser& r);
void to_json(nlohmann::json& j, const SongEntry& r);
void from_json(const nlohmann::json& j, SongEntry& r);
void to_json(nlohmann::json& j, const CategoryEntry& r);
void from_json(const nlohmann::json& j, CategoryEntry& r);
void to_json(nlohmann::json& j, const LeaderboardRecord& r);
void from_json(const nlohmann::json& j, LeaderboardRecord& r);
void to_json(nlohmann::json& j, const FriendRecord& r);
void from_json(const nlohmann::json& j, FriendRecord& r);
void to_json(nlohmann::json& j, const FriendEntry& r);
void from_json(const nlohmann::json& j, FriendEntry& r);
void to_json(nlohmann::json& j, const SongMaxScores& r);
void from_json(const nlohmann::json& j, SongMaxScores& r);
void to_json(nlohmann::json& j, const FriendScore& r);

// Lists and maps of records from JSON that may not have the expected shape:
// a value of another shape gives an empty list or map, and entries that are
// no record are left out.
template <typename T>
std::vector<T> recordList(const nlohmann::json& j) {
    std::vector<T> out;
    if (!j.is_array()) return out;
    for (const auto& e : j)
        if (e.is_object()) out.push_back(e.get<T>());
    return out;
}

template <typename T>
std::map<std::string, T> recordMap(const nlohmann::json& j) {
    std::map<std::string, T> out;
    if (!j.is_object()) return out;
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it->is_object()) out.emplace(it.key(), it->template get<T>());
    return out;
}

// The catalogue of a JSON list (entries that are no record are left out), and back.
SongList songList(const nlohmann::json& j);
nlohmann::json songListJson(const SongList& songs);
