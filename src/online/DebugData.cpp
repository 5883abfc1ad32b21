/*
 * Builds one set of made-up users, friend data, leaderboard rows, songs and categories and keeps
 * it for get(). build() reads the catalogue first, because the song ids in the purchases and score
 * records are taken from it, and it copies the balance the Application holds at that moment. The
 * finished set stays in one slot that get() fills when empty and reset() empties, so a later
 * change of balance or base address shows only after a reset.
 */
#include "online/DebugData.h"

#include <memory>

#include "ZirvoUtils/utils.h"
#include "engine/system/Directories.h"
#include "engine/system/Json.h"
#include "frame/Application.h"
#include "online/OnlineSettings.h"

using nlohmann::json;

namespace {

std::unique_ptr<DebugData>& slot() {
    static std::unique_ptr<DebugData> d;
    return d;
}

// The catalogue of the development data; empty (with a log line) when it
// cannot be read.
std::vector<SongEntry> readCatalogue(const std::string& base) {
    std::vector<SongEntry> songs;
    auto path = engine::Directories::resource() / "devdata" / "catalogue.json";
    auto list = engine::Json::readFile(path);
    if (!list || !list->is_array()) {
        zirvo::print("DebugData: no development catalogue at " + path.string());
        return songs;
    }
    for (const json& e : *list) {
        if (!e.is_object()) continue;
        // The entry is copied because its keys are rewritten before the conversion. With base "B/"
        // and file "songs/a.mid", filePath becomes "songs/a.mid" and fileURL "B/songs/a.mid"; the
        // two are simply joined, so the base has to bring its own separator.
        json entry = e;
        if (auto file = entry.find("file"); file != entry.end()) {
            if (file->is_string()) {
                std::string p = file->get<std::string>();
                entry["filePath"] = p;
                entry["fileURL"] = base + p;
            }
            // The iterator still holds after the two insertions because a json object is a
            // std::map underneath. A file value that is not a string is dropped too and leaves no
            // path or address.
            entry.erase(file);
        }
        if (auto cover = entry.find("cover"); cover != entry.end()) {
            if (cover->is_string()) {
                std::string p = cover->get<std::string>();
                entry["coverPath"] = p;
                entry["coverURL"] = base + p;
            }
            entry.erase(cover);
        }
        songs.push_back(entry.get<SongEntry>());
    }
    return songs;
}

LeaderboardRecord record(const json& j) {
    return j.get<LeaderboardRecord>();
}

}  // namespace

json toJson(const SocialFriend& f) {
    return json{{"id", f.id}, {"name", f.name}};
}

DebugData DebugData::build() {
    const std::string base = OnlineSettings::get().developmentDataBase();
    const std::int64_t balance = Application::get().getUserZirvo();
    DebugData d;
    d.songData = readCatalogue(base);
    const std::string firstSong = d.songData.empty() ? "Twinkle" : d.songData.front().songId;
    // Starts as the first song so that the purchase below is filled even when nothing has a price.
    // With prices absent, 0 and 50, the third song is taken.
    std::string pricedSong = firstSong;
    for (const auto& s : d.songData)
        if (s.price.value_or(0) > 0) {
            pricedSong = s.songId;
            break;
        }

    d.googleUser.email = "ada.piano@example.com";
    d.googleUser.firebaseId = "dev-google-7Hq2";
    d.googleUser.googleId = "104729000000000000001";
    d.googleUser.photoURL = base + "avatars/s96/ada.jpg";
    d.googleUser.zirvo = balance;
    d.googleUser.displayName = "Ada Keys";
    d.googleUser.purchasedSongs = std::vector<std::string>{pricedSong};

    d.linkedGoogleUser.photoURL = base + "avatars/s96/ben.jpg";
    d.linkedGoogleUser.googleId = "104729000000000000002";
    d.linkedGoogleUser.uid = "dev-google-owner-9Lk4";
    d.linkedGoogleUser.email = "ben.notes@example.com";
    d.linkedGoogleUser.displayName = "Ben Notes";

    d.facebookUser.displayName = "Cleo Chords";
    d.facebookUser.firebaseId = "dev-social-3Vb8";
    d.facebookUser.facebookId = "5550100000001";
    d.facebookUser.zirvo = balance;

    // Shares its googleId with linkedGoogleUser and its facebookId with facebookUser, so one owner
    // appears behind both accounts.
    d.linkedFacebookUser.googleId = d.linkedGoogleUser.googleId;
    d.linkedFacebookUser.displayName = "Ben Notes";
    d.linkedFacebookUser.photoURL = base + "avatars/s96/ben.jpg";
    // A fixed balance, unlike the users above that take the device's.
    d.linkedFacebookUser.zirvo = 250;
    d.linkedFacebookUser.facebookId = d.facebookUser.facebookId;
    d.linkedFacebookUser.uid = "dev-social-owner-2Mn6";
    d.linkedFacebookUser.email = "ben.notes@example.com";

    d.anonymousUser.firebaseId = "dev-guest-5Tr1";
    d.anonymousUser.zirvo = balance;
    d.anonymousUser.purchasedSongs = std::vector<std::string>{firstSong};

    d.facebookFriends = {{"5550100000002", "Dora Dolce"}};
    d.friendUser.displayName = "Dora Dolce";
    d.friendUser.facebookId = "5550100000002";
    d.friendUser.firebaseId = "dev-friend-8Pq3";

    d.friendRecord = json{
        {"songId", firstSong},
        {"easyScore", "4200"},
        {"mediumScore", "3900"},
        {"hardScore",
         "1500"}}.get<FriendRecord>();

    // The value() calls throw on an empty optional, so the users must be filled in before these
    // rows. The first row has no easyScore, the second has all three scores.
    d.songRecords = {
        record({{"facebookId", d.friendUser.facebookId.value()},
                {"displayName", "Dora Dolce"},
                {"songId", firstSong},
                {"mediumScore", "3900"},
                {"hardScore", "1500"}}),
        record({{"googleId", d.googleUser.googleId.value()},
                {"photoURL", d.googleUser.photoURL.value()},
                {"displayName", "Ada Keys"},
                {"songId", firstSong},
                {"easyScore", "5100"},
                {"mediumScore", "4400"},
                {"hardScore", "2700"}}),
    };

    // Listed out of display order on purpose: the song book sorts them.
    d.categoryList = {
        {"Classical Songs", 2},
        {"Christmas Carols", 3},
        {"Popular Songs", 1},
        {"Remix", 4},
    };
    return d;
}

const DebugData& DebugData::get() {
    // build() finishes before the slot is assigned, so if it throws the slot stays empty and the
    // next call tries again.
    if (!slot()) slot() = std::make_unique<DebugData>(build());
    return *slot();
}

// References handed out by get() dangle after this; fetch the data anew instead of keeping them.
void DebugData::reset() {
    slot().reset();
}
