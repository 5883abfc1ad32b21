/*
 * Holds the game's shared state in one Application object and answers questions about it: scores,
 * stars, friends, ownership and avatars. The data lives in members such as userData and
 * songScoreData, which load methods fill from files and save methods write back. Most queries read
 * what is in memory, but getMaxSongScore loads its file itself and getFriendScore does so when no
 * friend data is there yet. A file must be loaded and saved with the same protection flag; the
 * category and top hit lists go without protection.
 */
#include "frame/Application.h"

#include <cmath>
#include <ctime>

#include "ZirvoUtils/ZirvoUtils.h"
#include "ZirvoUtils/environment.h"
#include "engine/core/Log.h"
#include "engine/platform/App.h"
#include "engine/system/Directories.h"
#include "engine/system/Files.h"
#include "engine/system/SafePath.h"
#include "engine/system/System.h"

#ifndef KEYLARK_SOCIAL_PICTURE_BASE
#error "KEYLARK_SOCIAL_PICTURE_BASE must be set by the build"
#endif

using nlohmann::json;
namespace utils = zirvo::utils;

namespace {

std::unique_ptr<Application>& slot() {
    static std::unique_ptr<Application> app;
    return app;
}

// Scans from left to right and does not look again at text it has put in. `from` must not be
// empty: an empty one is found at the same position again and again, and the loop would not end.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t pos = 0;
    for (std::size_t at; (at = text.find(from, pos)) != std::string_view::npos;
         pos = at + from.size())
        out.append(text.substr(pos, at - pos)).append(to);
    out.append(text.substr(pos));
    return out;
}

// The record of a protected file, or an empty one when it fails its check.
json protectedRecord(const char* file) {
    // A load that says nothing about modification counts as unmodified. Callers get an empty
    // object both for a changed file and for one without a record, and cannot tell the two apart.
    auto loaded = utils::loadData(file, true);
    if (loaded.modified.value_or(false) || !loaded.record) return json::object();
    return std::move(*loaded.record);
}

}  // namespace

Application::Config Application::visibleContentArea() {
    Config c;
    auto* app = engine::App::current();
    // Without a running app the Config keeps its default values.
    if (!app) return c;
    const engine::RectF area = app->graphics().visibleArea();
    c.contentWidth = area.w;
    c.contentHeight = area.h;
    c.originX = area.x;
    c.originY = area.y;
    return c;
}

Application& Application::get() {
    if (!slot()) slot().reset(new Application());
    return *slot();
}

// Assigns over the existing object instead of replacing it, so references taken earlier from get()
// stay valid.
void Application::reset() {
    if (slot())
        *slot() = Application();
    else
        get();
}

Application::Application() {
    universalFont = {zirvo::kSystemFont, zirvo::kSystemFontBold};
    appFont = {zirvo::getFont("Azo Sans"), zirvo::getFont("Azo Sans Md")};
    config = visibleContentArea();
    init();
}

// Resets just these two fields; the rest of userData keeps its values.
void Application::init() {
    userData.zirvo = 100;
    userData.playedSongs.clear();
}

std::optional<std::string> Application::getScoreKeyname(int level) {
    // Levels run from 1 to 3 while levelKeys is indexed from 0.
    if (level < 1 || level > 3) return std::nullopt;
    return std::string(levelKeys[static_cast<std::size_t>(level - 1)]) + "Score";
}

// Reading never adds an entry for the song: a score asked about is not a
// song played.
std::int64_t Application::getUserScore(const std::string& songId, int level) const {
    auto it = userData.playedSongs.find(songId);
    if (it == userData.playedSongs.end()) return 0;
    return it->second.score(level).value_or(0);
}

// Loads the file at each call and so replaces songScoreData in memory; iterators or references
// into the old map do not survive it.
std::optional<std::int64_t> Application::getMaxSongScore(const std::string& songId, int level) {
    loadSongScoreData();
    auto song = songScoreData->find(songId);
    if (song == songScoreData->end()) return std::nullopt;
    auto it = song->second.levels.find(level);
    if (it == song->second.levels.end()) return std::nullopt;
    return it->second;
}

// Walks the rows from last to first and takes the first one whose percent lies strictly below the
// score's, so songScoreGain has to be in ascending order to give the best star. A score of 450 out
// of 600 is 75 percent: a row at 70 is reached, a row at 75 is not. Below all rows there is no
// star.
std::optional<double> Application::getReachedStar(double score, std::optional<double> maximum) {
    // A maximum of 0 or less is no maximum: every score would be above it.
    if (!maximum || !(*maximum > 0)) return std::nullopt;
    const double p = 100 * score / *maximum;
    for (auto row = songScoreGain.rbegin(); row != songScoreGain.rend(); ++row)
        if (row->percent < p) return row->star;
    return std::nullopt;
}

int Application::getTotalStarOfSong(const std::string& songId) {
    int total = 0;
    for (int level = 1; level <= 3; ++level) {
        auto maximum = getMaxSongScore(songId, level);
        std::optional<double> max;
        if (maximum) max = static_cast<double>(*maximum);
        auto star =
            getReachedStar(static_cast<double>(getUserScore(songId, level)), max).value_or(0);
        // Rounded down per level before adding, so 2.5 and 1.5 stars make 3, not 4. A level
        // without a maximum or a reached row adds 0.
        total += static_cast<int>(std::floor(star));
    }
    return total;
}

// Friends without a user or records are skipped, as are records without a score for the level. A
// friend with several matching records appears once for each, and the order is that of friendData,
// not of the scores.
std::vector<FriendScore> Application::getFriendScore(const std::string& songId, int level) {
    if (!friendData) loadFriendData();
    std::vector<FriendScore> out;
    for (const auto& [socialId, entry] : *friendData) {
        if (!entry.user || !entry.records || entry.records->empty()) continue;
        for (const auto& record : *entry.records) {
            if (record.songId != songId) continue;
            auto score = record.score(level);
            if (!score) continue;
            out.push_back({entry.user->googleId, entry.user->photoURL, entry.user->facebookId,
                           entry.user->displayName, *score});
        }
    }
    return out;
}

std::string Application::getZirvoForDisplay() const {
    const std::int64_t balance = getUserZirvo();
    // Integer division cuts off the rest: 12999 shows as "12k", while 9999 is still written in
    // full.
    if (balance >= 10000) return std::to_string(balance / 1000) + "k";
    return std::to_string(balance);
}

std::optional<std::string> Application::checkSignedInUser() const {
    if (!userData.firebaseId) return std::nullopt;
    return userData.idProvider;
}

bool Application::checkOwnerById(const LeaderboardRecord* record) const {
    if (!record) return false;
    // Each side picks its own id, Facebook before Google. If one side has a Facebook id and the
    // other just a Google id, the two are compared, do not match, and the decision falls to the
    // ids below.
    const auto& mine = userData.facebookId ? userData.facebookId : userData.googleId;
    const auto& theirs = record->facebookId ? record->facebookId : record->googleId;
    if (mine && theirs && *mine == *theirs) return true;
    // A uid on the record decides alone; its firebaseId is consulted only when there is no uid.
    if (record->uid) return userData.firebaseId && *record->uid == *userData.firebaseId;
    if (record->firebaseId)
        return userData.firebaseId && *record->firebaseId == *userData.firebaseId;
    return false;
}

std::optional<std::string> Application::checkProvider(const BackendUser& user) {
    // The backend names a user by firebaseId or by uid.
    if (!user.firebaseId && !user.uid) return std::nullopt;
    // A missing idProvider is not equal to Google's, so a Facebook id then wins. A user with both
    // ids who signed in through Google passes on to the next test.
    if (user.facebookId && user.idProvider != std::optional<std::string>(googleProvider))
        return std::string(facebookProvider);
    if (user.googleId && user.photoURL) return std::string(googleProvider);
    return std::string(anonymousProvider);
}

// Picks the picture source by the same tests as checkProvider, but a user who fits neither gets no
// avatar. For id "123" the file is named "123_avatar.jpg".
std::optional<Application::Avatar> Application::getAvatar(const AvatarIds& user) {
    std::string id, url;
    if (user.facebookId && user.idProvider != std::optional<std::string>(googleProvider)) {
        id = *user.facebookId;
        const SocialPictures source = socialPictures();
        url = source.base + id + "/picture" + source.query;
    } else if (user.googleId && user.photoURL) {
        id = *user.googleId;
        url = replacePhotoURL(*user.photoURL);
    } else {
        return std::nullopt;
    }
    // The id becomes a file name: only a plain id may.
    auto localPath = utils::idFileName("avatars/", id, "_avatar.jpg");
    if (!localPath) {
        engine::logWarning("avatar: refusing an id that is not a plain id");
        return std::nullopt;
    }
    return Avatar{id + "_avatar.jpg", *localPath, url};
}

namespace {
std::optional<Application::SocialPictures>& socialPicturesSlot() {
    static std::optional<Application::SocialPictures> source;
    return source;
}
}  // namespace

// Passing nullopt drops the override, and socialPictures() returns the build's base again.
void Application::setSocialPictures(std::optional<SocialPictures> source) {
    socialPicturesSlot() = std::move(source);
}

Application::SocialPictures Application::socialPictures() {
    if (const auto& source = socialPicturesSlot()) return *source;
    return {KEYLARK_SOCIAL_PICTURE_BASE, "?type=large"};
}

std::optional<Application::Avatar> Application::getAvatar(const UserData& u) {
    return getAvatar(AvatarIds{u.facebookId, u.googleId, u.photoURL, u.idProvider});
}

std::optional<Application::Avatar> Application::getAvatar(const BackendUser& u) {
    return getAvatar(AvatarIds{u.facebookId, u.googleId, u.photoURL, u.idProvider});
}

// These records are passed on without a provider, so a Facebook id is preferred whenever there is
// one.
std::optional<Application::Avatar> Application::getAvatar(const LeaderboardRecord& r) {
    return getAvatar(AvatarIds{r.facebookId, r.googleId, r.photoURL, std::nullopt});
}

std::optional<Application::Avatar> Application::getAvatar(const FriendScore& f) {
    return getAvatar(AvatarIds{f.facebookId, f.googleId, f.photoURL, std::nullopt});
}

// Each digit is a level of its own: "1,3" gives 1 and 3, and "12" gives 1 and 2. Neither range nor
// duplicates are checked, and the order is that of the text.
std::vector<int> Application::getAvailableLevel(std::string_view text) {
    std::vector<int> levels;
    for (char c : text)
        if (c >= '0' && c <= '9') levels.push_back(c - '0');
    return levels;
}

// Replaces one character by one, so the length stays. Different ids can end up alike: "a.b" and
// "a#b" both become "a_b".
std::string Application::removeInvalidSymbol(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '.' || c == '#' || c == '$') c = '_';
    return out;
}

// The check sees the replaced name, so a dot in the id does not by itself refuse it. Callers must
// handle nullopt for ids that are still not plain.
std::optional<std::string> Application::songFileName(std::string_view songId) {
    std::string name = removeInvalidSymbol(songId);
    if (!engine::isSafeId(name)) return std::nullopt;
    return name;
}

std::optional<std::string> Application::coverFileName(std::string_view songId) {
    auto name = songFileName(songId);
    if (!name) return std::nullopt;
    return *name + "_cover.jpg";
}

// Asks for a larger picture by changing the size part of the URL; a URL without "/s96" comes back
// unchanged.
std::string Application::replacePhotoURL(std::string_view url) {
    return replaceAll(url, "/s96", "/s200");
}

int Application::getDayOfYear() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_yday counts from 0, so 1 January gives 1 and 31 December of a leap year 366.
    return local.tm_yday + 1;
}

// Returns the separator to put after the folder. On Mac OS X it also creates a missing folder
// under the documents directory; a folder that safeJoin refuses is not created, yet "/" is still
// returned.
std::string Application::createFolderBridge(std::string_view folder) {
    const auto& platform = engine::System::get().platformName();
    if (platform == "Win") return "\\";
    if (platform == "Mac OS X" && !utils::fileExists(folder)) {
        if (auto path = engine::safeJoin(engine::Directories::documents(), folder))
            engine::Files::makeDirectories(*path);
    }
    return "/";
}

void Application::saveUserData(SaveCallback done) {
    utils::saveData(userData, userDataFile, true, std::move(done));
}

void Application::saveSettings(SaveCallback done) {
    utils::saveData(settings, settingsFile, true, std::move(done));
}

void Application::saveSongData(SaveCallback done) {
    // An unset list is written as an empty array, which replaces what the file held.
    utils::saveData(songData ? songListJson(*songData) : json::array(), songDataFile, true,
                    std::move(done));
}

void Application::saveFriendData(SaveCallback done) {
    utils::saveData(friendData ? json(*friendData) : json::object(), friendDataFile, true,
                    std::move(done));
}

void Application::saveTempRecords(SaveCallback done) {
    utils::saveData(tempRecords ? json(*tempRecords) : json::object(), tempRecordsFile, true,
                    std::move(done));
}

void Application::saveCategoryList(SaveCallback done) {
    utils::saveData(catList ? json(*catList) : json::array(), catListFile, false, std::move(done));
}

void Application::saveTopHitList(SaveCallback done) {
    utils::saveData(topHitList ? json(*topHitList) : json::array(), topHitListFile, false,
                    std::move(done));
}

// Overwrites the level's maximum even when the new one is lower, then writes the whole map, not
// just this song.
void Application::saveSongScoreData(const std::string& songId, int level, std::int64_t maximum,
                                    SaveCallback done) {
    // Starting from an empty map would drop every other song's maximum from
    // the file.
    if (!songScoreData) loadSongScoreData();
    (*songScoreData)[songId].levels[level] = maximum;
    utils::saveData(*songScoreData, songScoreDataFile, true, std::move(done));
}

void Application::loadUserData() {
    // Replaces userData as a whole, so unsaved changes are lost; after a failed check it is read
    // from an empty object.
    userData = protectedRecord(userDataFile).get<UserData>();
}

void Application::loadSettings() {
    settings = protectedRecord(settingsFile).get<Settings>();
}

void Application::loadSongData() {
    songData = songList(protectedRecord(songDataFile));
}

void Application::loadFriendData() {
    friendData = recordMap<FriendEntry>(protectedRecord(friendDataFile));
}

void Application::loadSongScoreData() {
    songScoreData = recordMap<SongMaxScores>(protectedRecord(songScoreDataFile));
}

// Keys whose value is not an array are left out. tempRecords is set in any case, at least to an
// empty map, so afterwards it no longer counts as unset.
void Application::loadTempRecords() {
    json record = protectedRecord(tempRecordsFile);
    std::map<std::string, std::vector<LeaderboardRecord>> boards;
    if (record.is_object())
        for (auto it = record.begin(); it != record.end(); ++it)
            if (it->is_array()) boards.emplace(it.key(), recordList<LeaderboardRecord>(*it));
    tempRecords = std::move(boards);
}

// Unlike the protected loads, a missing record leaves the list unset instead of empty, so callers
// can tell "no file data" from "no categories".
void Application::loadCategoryList() {
    auto loaded = utils::loadData(catListFile, false);
    if (!loaded.record)
        catList.reset();
    else
        catList = recordList<CategoryEntry>(*loaded.record);
}

void Application::loadTopHitList() {
    auto loaded = utils::loadData(topHitListFile, false);
    if (!loaded.record) {
        topHitList.reset();
        return;
    }
    // A record that is not an array gives an empty list, and entries that are not strings are
    // skipped.
    std::vector<std::string> ids;
    if (loaded.record->is_array())
        for (const auto& id : *loaded.record)
            if (id.is_string()) ids.push_back(id.get<std::string>());
    topHitList = std::move(ids);
}
