#pragma once
// The shared state of the game: the player's records for the whole run, the
// score and star rules, fonts and provider names, and the loads and saves of
// its eight files in the documents folder. Every module reaches it through
// Application::get() at each use: loads and the log-out replace its records
// whole, so nobody keeps one of them.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZirvoUtils/utils.h"
#include "frame/Records.h"

class Sky;  // the sky backdrop, made at start-up

class Application {
  public:
    static Application& get();
    // A fresh state (tests start clean); references from get() stay good.
    static void reset();

    // ---- constants
    static constexpr const char* googleProvider = "Google";
    static constexpr const char* facebookProvider = "Facebook";
    static constexpr const char* anonymousProvider = "Anonymous";
    // Difficulties 1, 2, 3.
    static constexpr std::array<const char*, 3> levelKeys{"easy", "medium", "hard"};

    struct ScoreGain {
        double percent;
        int rewardExp;
        double star;
    };
    // Percent of the maximum score to stars, in ascending order.
    static constexpr std::array<ScoreGain, 7> songScoreGain{{{0, 10, 0},
                                                             {10, 50, 0.5},
                                                             {20, 50, 1},
                                                             {30, 50, 1.5},
                                                             {40, 100, 2},
                                                             {50, 100, 2.5},
                                                             {60, 200, 3}}};

    // The save files, all in the documents folder.
    static constexpr const char* userDataFile = "User.data";
    static constexpr const char* settingsFile = "Settings";
    static constexpr const char* songDataFile = "Songs.data";
    static constexpr const char* friendDataFile = "Friends.data";
    static constexpr const char* songScoreDataFile = "SongScore.data";
    static constexpr const char* tempRecordsFile = "TempRecords.data";
    static constexpr const char* catListFile = "Categories.data";
    static constexpr const char* topHitListFile = "TopSongs.data";
    // The download folders in the documents folder.
    static constexpr std::array<const char*, 3> downloadFolders{"songs", "cover", "avatars"};

    struct Fonts {
        std::string regular, bold;
    };
    struct AppFonts {
        std::string regular, medium;
    };
    // The system fonts.
    Fonts universalFont;
    // "Azo Sans" and "Azo Sans Md" as the platform names them.
    AppFonts appFont;

    // The visible content area, refreshed on every resize.
    struct Config {
        float contentWidth = 0, contentHeight = 0;
        float originX = 0, originY = 0;
    };
    Config config;
    // The visible area of the engine's window now (all 0 without one).
    static Config visibleContentArea();

    // ---- saved records
    UserData userData;
    Settings settings;
    // Absent until their first load or query.
    std::optional<SongList> songData;
    std::optional<std::map<std::string, FriendEntry>> friendData;       // by social id
    std::optional<std::map<std::string, SongMaxScores>> songScoreData;  // by song id
    std::optional<std::map<std::string, std::vector<LeaderboardRecord>>> tempRecords;
    std::optional<std::vector<CategoryEntry>> catList;
    std::optional<std::vector<std::string>> topHitList;

    // ---- run-time fields, never saved
    std::shared_ptr<Sky> sky;
    std::optional<std::string> focusToSong;  // a song id from a push notification
    bool inTutorial = false;
    bool suggestConnectAccount = false;
    bool skipLoading = false;
    std::optional<double> lastUpdateSongs, lastUpdateUser;  // seconds
    std::optional<int> melodyId;
    bool successAuthFirebase = false;
    // A social log-in waiting to be attached to the next Google sign-in, set
    // when the player agreed to join a social profile to the Google account
    // that owns its e-mail. For this run only: never saved, and the token is
    // a secret that is never logged.
    struct WaitingSocialLogin {
        std::optional<std::string> token;
        std::string facebookId, displayName;
    };
    std::optional<WaitingSocialLogin> waitForSignInGoogle;
    bool loggedInFacebook = false;
    double noteSize = 100, noteSpace = 100, noteRadius = 100;  // percent
    bool gamePlayByStep = false;
    // Of the older backend client; nothing in the game sets them.
    struct UserInfo {
        std::optional<std::string> userId, loginType;
        std::optional<std::int64_t> zirvo;
    };
    std::optional<std::string> sessionToken;
    std::optional<UserInfo> userInfo;

    // ---- operations
    // zirvo = 100 and no played songs; other fields stay.
    void init();

    // "easyScore", "mediumScore" or "hardScore"; nothing for other levels.
    static std::optional<std::string> getScoreKeyname(int level);
    // The player's best score of a song at a level 1 to 3; 0 when none.
    std::int64_t getUserScore(const std::string& songId, int level) const;
    // The maximum score stored for the song at a difficulty 0 to 3, read
    // from its file on every call; nothing when none is stored.
    std::optional<std::int64_t> getMaxSongScore(const std::string& songId, int level);
    // The stars a score earns (0 to 3 in half steps); nothing without a
    // maximum above 0, or for a score at or below 0 % of it.
    static std::optional<double> getReachedStar(double score, std::optional<double> maximum);
    // The whole stars of the three difficulties, 0 to 9.
    int getTotalStarOfSong(const std::string& songId);
    // The friends' scores of a song at a level 1 to 3.
    std::vector<FriendScore> getFriendScore(const std::string& songId, int level);

    std::int64_t getUserZirvo() const { return userData.zirvo.value_or(0); }
    std::int64_t getUserExp() const { return userData.exp.value_or(0); }
    // "12k" from 10000 on, else the number.
    std::string getZirvoForDisplay() const;

    // The provider while signed in (a firebaseId is stored), else nothing.
    std::optional<std::string> checkSignedInUser() const;
    // Whether a leaderboard record is the player's own; false for none.
    bool checkOwnerById(const LeaderboardRecord* record) const;
    // The provider of a backend user; nothing without its id (firebaseId or
    // uid).
    static std::optional<std::string> checkProvider(const BackendUser& user);

    struct Avatar {
        std::string fileName;   // "<id>_avatar.jpg"
        std::string localPath;  // "avatars/<id>_avatar.jpg" in the documents folder
        std::string url;
    };
    // The user's picture, or nothing for a user with neither id. An id that
    // is not a plain id (letters, digits, "_", "-") is refused: nothing.
    struct AvatarIds {
        std::optional<std::string> facebookId, googleId, photoURL, idProvider;
    };
    static std::optional<Avatar> getAvatar(const AvatarIds& user);
    static std::optional<Avatar> getAvatar(const UserData& u);
    static std::optional<Avatar> getAvatar(const BackendUser& u);
    static std::optional<Avatar> getAvatar(const LeaderboardRecord& r);
    static std::optional<Avatar> getAvatar(const FriendScore& f);
    // Where getAvatar finds the picture of a social id: "<base><id>/picture"
    // followed by the query. By default the build's host
    // (KEYLARK_SOCIAL_PICTURE_BASE) with "?type=large"; the online layer points
    // it elsewhere while no real social network answers, so that no made-up
    // id is sent to the host; nothing given brings the default back.
    struct SocialPictures {
        std::string base, query;
    };
    static void setSocialPictures(std::optional<SocialPictures> source);
    static SocialPictures socialPictures();

    // "123" -> 1, 2, 3; characters that are no digits are left out.
    static std::vector<int> getAvailableLevel(std::string_view text);
    // ".", "#" and "$" become "_".
    static std::string removeInvalidSymbol(std::string_view text);
    // The name of a song's downloaded file in "songs/" and of its cover in
    // "cover/": the song id cleaned by removeInvalidSymbol, then only when it
    // is a plain id (letters, digits, "_", "-"); nothing otherwise.
    static std::optional<std::string> songFileName(std::string_view songId);
    static std::optional<std::string> coverFileName(std::string_view songId);
    // "/s96" becomes "/s200".
    static std::string replacePhotoURL(std::string_view url);
    // Day of the year of the local date, 1 to 366.
    static int getDayOfYear();
    // The path separator of the platform; on "Mac OS X" the folder is made in
    // the documents folder first.
    static std::string createFolderBridge(std::string_view folder);

    // ---- saves (queued; written at once when the queue is idle)
    using SaveCallback = zirvo::utils::SaveCallback;
    void saveUserData(SaveCallback done = {});
    void saveSettings(SaveCallback done = {});
    void saveSongData(SaveCallback done = {});
    void saveFriendData(SaveCallback done = {});
    void saveTempRecords(SaveCallback done = {});
    void saveCategoryList(SaveCallback done = {});
    void saveTopHitList(SaveCallback done = {});
    // Stores the maximum under the song and difficulty (reading the file
    // first when the scores are not loaded), then saves them all.
    void saveSongScoreData(const std::string& songId, int level, std::int64_t maximum,
                           SaveCallback done = {});

    // ---- loads (each replaces its field; a missing file, or a protected one
    // that fails its check, gives an empty record)
    void loadUserData();
    void loadSettings();
    void loadSongData();
    void loadFriendData();
    void loadSongScoreData();
    void loadTempRecords();
    // Plain files: a file that is not JSON leaves the field absent.
    void loadCategoryList();
    void loadTopHitList();

  private:
    Application();
};
