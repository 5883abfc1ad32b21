/*
 * Converts the records of the shared state to and from JSON, carrying along the fields it does not
 * know. Each from_json copies the incoming object into a Reader, takes the known fields out one by
 * one through a converter, and moves what is left into `extra`; that move has to come last. Every
 * to_json but FriendScore's does the reverse with a Writer, which lays down `extra` first and then
 * writes the known fields over it. A converter returns nothing for a value it refuses, and that is
 * what leaves the value in `extra`.
 */
#include "frame/Records.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "ZirvoUtils/utils.h"

using nlohmann::json;

namespace {

// No conversion to text: a title given as the number 12 is refused and stays in `extra`.
std::optional<std::string> asText(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    return std::nullopt;
}

// Strict as well: 0, 1 and "true" are not taken for flags.
std::optional<bool> asFlag(const json& v) {
    if (v.is_boolean()) return v.get<bool>();
    return std::nullopt;
}

// Takes a double only when it is finite, has no fraction and fits: 120.0 gives 120, while 1.5 and
// infinity give nothing. The tests must stand before the cast, since casting a double that does
// not fit is undefined in C++.
std::optional<std::int64_t> wholeOf(double d) {
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<std::int64_t>(d);
}

// A float and a numeric text both go through a double and then wholeOf, so 120.0 and "120" both
// give 120 and 1.5 gives nothing. Booleans, null, arrays and objects are refused.
std::optional<std::int64_t> asWhole(const json& v) {
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (v.is_number_float()) return wholeOf(v.get<double>());
    if (v.is_string()) {
        auto d = zirvo::utils::numberFromText(v.get_ref<const std::string&>());
        return d ? wholeOf(*d) : std::nullopt;
    }
    return std::nullopt;
}

// Compares in 64 bits before narrowing, so 3000000000 is refused instead of wrapping to another
// number where int has 32 bits.
std::optional<int> asInt(const json& v) {
    auto w = asWhole(v);
    if (!w || *w < std::numeric_limits<int>::min() || *w > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*w);
}

// One element that is no text is left out, not the whole list.
std::optional<std::vector<std::string>> asTextList(const json& v) {
    if (!v.is_array()) return std::nullopt;
    // An empty array gives an empty list, not nothing, so the field counts as present and is
    // written back as [].
    std::vector<std::string> out;
    for (const auto& e : v)
        if (e.is_string()) out.push_back(e.get<std::string>());
    return out;
}

// All or nothing, unlike asTextList: [1, "2", 3] gives 1, 2, 3, but [1, 2.5] is refused whole and
// the array stays in `extra`.
std::optional<std::vector<int>> asIntList(const json& v) {
    if (!v.is_array()) return std::nullopt;
    std::vector<int> out;
    for (const auto& e : v) {
        auto n = asInt(e);
        if (!n) return std::nullopt;
        out.push_back(*n);
    }
    return out;
}

// The match is exact and case-sensitive; any other name is refused and so kept in `extra`. The
// names must agree with those of baseDirName, which writes them.
std::optional<engine::BaseDir> asBaseDir(const json& v) {
    if (!v.is_string()) return std::nullopt;
    const auto& s = v.get_ref<const std::string&>();
    if (s == "resource") return engine::BaseDir::Resource;
    if (s == "documents") return engine::BaseDir::Documents;
    if (s == "temporary") return engine::BaseDir::Temporary;
    return std::nullopt;
}

const char* baseDirName(engine::BaseDir d) {
    switch (d) {
        case engine::BaseDir::Resource:
            return "resource";
        case engine::BaseDir::Documents:
            return "documents";
        case engine::BaseDir::Temporary:
            return "temporary";
    }
    // Reached only by a value outside the three cases above.
    return "resource";
}

// Reads a nested record through its own from_json, so it keeps an `extra` of its own. Anything but
// an object is refused and stays in the outer record's `extra`.
template <typename T>
std::optional<T> asRecord(const json& v) {
    if (!v.is_object()) return std::nullopt;
    return v.get<T>();
}

// Checks every element before converting, because recordList would silently skip those that are no
// object. One such element refuses the whole array, which then survives in `extra`.
template <typename T>
std::optional<std::vector<T>> asRecordList(const json& v) {
    if (!v.is_array()) return std::nullopt;
    for (const auto& e : v)
        if (!e.is_object()) return std::nullopt;
    return recordList<T>(v);
}

// Takes the known fields out of a record; what is left is its `extra`.
class Reader {
  public:
    // Works on a copy, so the caller's JSON is untouched while fields are erased. A value that is
    // no object reads as an empty one: every field comes out absent.
    explicit Reader(const json& j) : rest_(j.is_object() ? j : json::object()) {}

    // Moves one field from the JSON into `out`. The key is erased only after a successful
    // conversion; a refused value stays behind and `out` stays empty. For example, "price": true
    // leaves price absent and the pair in `extra`.
    template <typename T, typename Convert>
    void take(const char* key, std::optional<T>& out, Convert convert) {
        // Cleared first, so a record that is read into a second time keeps no old value.
        out.reset();
        auto it = rest_.find(key);
        if (it == rest_.end()) return;
        if (auto v = convert(*it)) {
            out = std::move(*v);
            rest_.erase(it);
        }
    }
    void text(const char* key, std::optional<std::string>& out) { take(key, out, asText); }
    // For fields that are plain strings: a missing key, a refused value and "" all give an empty
    // string.
    void text(const char* key, std::string& out) {
        std::optional<std::string> v;
        take(key, v, asText);
        out = v.value_or("");
    }
    void flag(const char* key, std::optional<bool>& out) { take(key, out, asFlag); }
    void whole(const char* key, std::optional<std::int64_t>& out) { take(key, out, asWhole); }
    // Fills the LevelScores base that several records share, so the three keys are named once for
    // reading.
    void scores(LevelScores& s) {
        whole("easyScore", s.easyScore);
        whole("mediumScore", s.mediumScore);
        whole("hardScore", s.hardScore);
    }
    // What has not been taken so far. The from_json functions move from it, so nothing may be
    // taken afterwards.
    json& rest() { return rest_; }

  private:
    json rest_;
};

// Writes the known fields over the record's `extra`.
class Writer {
  public:
    // Replaces whatever `out` held. Starting from `extra` is what lets a known field win over a
    // kept value of the same name.
    Writer(json& out, const json& extra) : out_(out) {
        out_ = extra.is_object() ? extra : json::object();
    }
    // An absent value writes nothing and removes nothing, so a refused value kept in `extra` goes
    // out again: "price": true is written back until price is set, say to 50, which then replaces
    // it.
    template <typename T>
    void put(const char* key, const std::optional<T>& v) {
        if (v) out_[key] = *v;
    }
    // Empty means absent here, the counterpart of Reader's text for plain strings.
    void put(const char* key, const std::string& v) {
        if (!v.empty()) out_[key] = v;
    }
    void scores(const LevelScores& s) {
        put("easyScore", s.easyScore);
        put("mediumScore", s.mediumScore);
        put("hardScore", s.hardScore);
    }
    // Direct access for fields that put cannot express, such as those written under a condition.
    json& out() { return out_; }

  private:
    // Refers to the caller's JSON, so a Writer must not outlive it.
    json& out_;
};

}  // namespace

// Level 0 (practice) has no score here and gives nothing, just as a level never scored does.
std::optional<std::int64_t> LevelScores::score(int level) const {
    switch (level) {
        case 1:
            return easyScore;
        case 2:
            return mediumScore;
        case 3:
            return hardScore;
        default:
            return std::nullopt;
    }
}

// Overwrites without comparing: keeping the better of two scores is up to the caller.
bool LevelScores::setScore(int level, std::int64_t value) {
    switch (level) {
        case 1:
            easyScore = value;
            return true;
        case 2:
            mediumScore = value;
            return true;
        case 3:
            hardScore = value;
            return true;
        default:
            return false;
    }
}

void to_json(json& j, const PlayedSong& r) {
    Writer w(j, r.extra);
    w.scores(r);
}

void from_json(const json& j, PlayedSong& r) {
    Reader in(j);
    in.scores(r);
    r.extra = std::move(in.rest());
}

void to_json(json& j, const SoundfontFile& r) {
    Writer w(j, r.extra);
    w.put("name", r.name);
    w.put("path", r.path);
}

void from_json(const json& j, SoundfontFile& r) {
    Reader in(j);
    in.text("name", r.name);
    in.text("path", r.path);
    r.extra = std::move(in.rest());
}

void to_json(json& j, const Settings& r) {
    Writer w(j, r.extra);
    w.put("passTutorial", r.passTutorial);
    w.put("language", r.language);
    // The nested record is written by its own to_json, its `extra` included.
    w.put("soundfontFile", r.soundfontFile);
}

void from_json(const json& j, Settings& r) {
    Reader in(j);
    in.flag("passTutorial", r.passTutorial);
    in.text("language", r.language);
    in.take("soundfontFile", r.soundfontFile, asRecord<SoundfontFile>);
    r.extra = std::move(in.rest());
}

void to_json(json& j, const UserData& r) {
    Writer w(j, r.extra);
    w.put("zirvo", r.zirvo);
    w.put("exp", r.exp);
    // Always written, even as an empty object, unlike the optional fields around it.
    w.out()["playedSongs"] = r.playedSongs;
    w.put("purchasedSongs", r.purchasedSongs);
    w.put("firebaseId", r.firebaseId);
    w.put("idProvider", r.idProvider);
    w.put("displayName", r.displayName);
    w.put("email", r.email);
    w.put("googleId", r.googleId);
    w.put("facebookId", r.facebookId);
    w.put("photoURL", r.photoURL);
    w.put("userLang", r.userLang);
    w.put("rewardShare", r.rewardShare);
    w.put("lastCategoryIndex", r.lastCategoryIndex);
}

void from_json(const json& j, UserData& r) {
    Reader in(j);
    in.whole("zirvo", r.zirvo);
    in.whole("exp", r.exp);
    // The field itself is a plain map, so an optional stands in for the take; a missing or refused
    // value becomes an empty map.
    std::optional<std::map<std::string, PlayedSong>> played;
    in.take("playedSongs", played,
            [](const json& v) -> std::optional<std::map<std::string, PlayedSong>> {
                if (!v.is_object()) return std::nullopt;
                return recordMap<PlayedSong>(v);
            });
    r.playedSongs = played.value_or(std::map<std::string, PlayedSong>{});
    in.take("purchasedSongs", r.purchasedSongs, asTextList);
    in.text("firebaseId", r.firebaseId);
    in.text("idProvider", r.idProvider);
    in.text("displayName", r.displayName);
    in.text("email", r.email);
    in.text("googleId", r.googleId);
    in.text("facebookId", r.facebookId);
    in.text("photoURL", r.photoURL);
    in.text("userLang", r.userLang);
    in.flag("rewardShare", r.rewardShare);
    in.whole("lastCategoryIndex", r.lastCategoryIndex);
    r.extra = std::move(in.rest());
}

void to_json(json& j, const BackendUser& r) {
    Writer w(j, r.extra);
    w.put("firebaseId", r.firebaseId);
    w.put("uid", r.uid);
    w.put("displayName", r.displayName);
    w.put("email", r.email);
    w.put("googleId", r.googleId);
    w.put("facebookId", r.facebookId);
    w.put("photoURL", r.photoURL);
    w.put("idProvider", r.idProvider);
    // Absent and 0 stay distinct: a balance of 0 is written, an absent one leaves no key.
    w.put("zirvo", r.zirvo);
    w.put("purchasedSongs", r.purchasedSongs);
}

void from_json(const json& j, BackendUser& r) {
    Reader in(j);
    in.text("firebaseId", r.firebaseId);
    in.text("uid", r.uid);
    in.text("displayName", r.displayName);
    in.text("email", r.email);
    in.text("googleId", r.googleId);
    in.text("facebookId", r.facebookId);
    in.text("photoURL", r.photoURL);
    in.text("idProvider", r.idProvider);
    in.whole("zirvo", r.zirvo);
    in.take("purchasedSongs", r.purchasedSongs, asTextList);
    r.extra = std::move(in.rest());
}

void to_json(json& j, const SongEntry& r) {
    Writer w(j, r.extra);
    w.put("songId", r.songId);
    w.put("title", r.title);
    w.put("artist", r.artist);
    w.put("price", r.price);
    w.put("difficults", r.difficults);
    w.put("availableLevels", r.availableLevels);
    w.put("filePath", r.filePath);
    w.put("fileURL", r.fileURL);
    w.put("coverPath", r.coverPath);
    w.put("coverURL", r.coverURL);
    // A value that was read is still in `extra` and goes out as it came, so 1 stays 1; true is
    // added only when there is no such key.
    if (r.isReward && !w.out().contains("isReward")) w.out()["isReward"] = true;
    // Clearing the flag at run time must also drop the kept value, or the song would be read as a
    // reward again.
    if (!r.isReward) w.out().erase("isReward");
    w.put("categories", r.categories);
    w.put("difficult", r.difficult);
    w.put("requirePurchase", r.requirePurchase);
    w.put("fileName", r.fileName);
    // Written by name, the form asBaseDir reads.
    if (r.baseDir) w.out()["baseDir"] = baseDirName(*r.baseDir);
    w.put("tutorial", r.tutorial);
}

void from_json(const json& j, SongEntry& r) {
    Reader in(j);
    in.text("songId", r.songId);
    in.text("title", r.title);
    in.text("artist", r.artist);
    in.whole("price", r.price);
    in.text("difficults", r.difficults);
    in.take("availableLevels", r.availableLevels, asIntList);
    in.text("filePath", r.filePath);
    in.text("fileURL", r.fileURL);
    in.text("coverPath", r.coverPath);
    in.text("coverURL", r.coverURL);
    // Any value marks a reward song; it is kept as it was given.
    auto reward = in.rest().find("isReward");
    // A JSON null counts as no mark. The key is only looked up, not taken, because to_json relies
    // on finding it in `extra`.
    r.isReward = reward != in.rest().end() && !reward->is_null();
    in.take("categories", r.categories, asTextList);
    in.take("difficult", r.difficult, asInt);
    in.flag("requirePurchase", r.requirePurchase);
    in.text("fileName", r.fileName);
    in.take("baseDir", r.baseDir, asBaseDir);
    in.flag("tutorial", r.tutorial);
    r.extra = std::move(in.rest());
}

void to_json(json& j, const CategoryEntry& r) {
    Writer w(j, r.extra);
    w.put("name", r.name);
    w.put("index", r.index);
}

void from_json(const json& j, CategoryEntry& r) {
    Reader in(j);
    in.text("name", r.name);
    in.whole("index", r.index);
    r.extra = std::move(in.rest());
}

void to_json(json& j, const LeaderboardRecord& r) {
    Writer w(j, r.extra);
    w.put("displayName", r.displayName);
    w.put("facebookId", r.facebookId);
    w.put("googleId", r.googleId);
    w.put("photoURL", r.photoURL);
    w.put("uid", r.uid);
    w.put("firebaseId", r.firebaseId);
    w.put("songId", r.songId);
    w.scores(r);
}

void from_json(const json& j, LeaderboardRecord& r) {
    Reader in(j);
    in.text("displayName", r.displayName);
    in.text("facebookId", r.facebookId);
    in.text("googleId", r.googleId);
    in.text("photoURL", r.photoURL);
    in.text("uid", r.uid);
    in.text("firebaseId", r.firebaseId);
    in.text("songId", r.songId);
    in.scores(r);
    r.extra = std::move(in.rest());
}

void to_json(json& j, const FriendRecord& r) {
    Writer w(j, r.extra);
    w.put("songId", r.songId);
    w.scores(r);
}

void from_json(const json& j, FriendRecord& r) {
    Reader in(j);
    in.text("songId", r.songId);
    in.scores(r);
    r.extra = std::move(in.rest());
}

void to_json(json& j, const FriendEntry& r) {
    Writer w(j, r.extra);
    w.put("user", r.user);
    w.put("records", r.records);
}

void from_json(const json& j, FriendEntry& r) {
    Reader in(j);
    in.take("user", r.user, asRecord<BackendUser>);
    // One element that is no object leaves `records` absent, not shortened.
    in.take("records", r.records, asRecordList<FriendRecord>);
    r.extra = std::move(in.rest());
}

void to_json(json& j, const SongMaxScores& r) {
    Writer w(j, r.extra);
    for (const auto& [level, score] : r.levels)
        w.out()["level" + std::to_string(level)] = score;
}

void from_json(const json& j, SongMaxScores& r) {
    Reader in(j);
    // The loop only adds levels that are found, so old ones must go first.
    r.levels.clear();
    // Only level0 to level3 are taken; a "level4" would stay in `extra`.
    for (int level = 0; level <= 3; ++level) {
        std::optional<std::int64_t> score;
        in.whole(("level" + std::to_string(level)).c_str(), score);
        if (score) r.levels[level] = *score;
    }
    r.extra = std::move(in.rest());
}

// For output only: there is no `extra`, so it starts from a fresh object. The score is written
// even when it is 0.
void to_json(json& j, const FriendScore& r) {
    j = json::object();
    if (r.googleId) j["googleId"] = *r.googleId;
    if (r.photoURL) j["photoURL"] = *r.photoURL;
    if (r.facebookId) j["facebookId"] = *r.facebookId;
    if (r.displayName) j["displayName"] = *r.displayName;
    j["score"] = r.score;
}

// Every record is newly made, so a second call on the same JSON shares nothing with the first
// list.
SongList songList(const json& j) {
    SongList out;
    if (!j.is_array()) return out;
    for (const auto& e : j)
        if (e.is_object()) out.push_back(std::make_shared<SongEntry>(e.get<SongEntry>()));
    return out;
}

json songListJson(const SongList& songs) {
    // Starts as an array so that an empty catalogue gives [] and not null.
    json out = json::array();
    for (const auto& song : songs)
        if (song) out.push_back(*song);
    return out;
}
