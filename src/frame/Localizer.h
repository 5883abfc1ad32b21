#pragma once
// User-visible texts by key. Screens ask with a key constant
// (Localizer::getString(Localizer::TITLE_ERROR)); the answer comes from the
// text table of the current language, lang/<code>.json, else from English,
// with its first ASCII letter upper-cased. A language file is a JSON object
// from key to text. The English table is read when the localizer is first
// used, and every key in it must have a constant here.
#include <array>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "frame/Application.h"

// Every key of the English file, as a constant whose value is its own name.
#define KEYLARK_LOCALIZER_KEYS(X) \
    X(TITLE_ERROR)                \
    X(TITLE_SUCCESS)              \
    X(TITLE_NOTICE)               \
    X(TITLE_WARNING)              \
    X(TITLE_CONFIRM)              \
    X(TITLE_COOL_APPS)            \
    X(TITLE_SONGBOOK)             \
    X(TITLE_SELECT_A_SONG)        \
    X(TITLE_SETTINGS)             \
    X(TITLE_SORRY)                \
    X(TITLE_SCALES)               \
    X(TITLE_QUIT)                 \
    X(OPTION_OK)                  \
    X(OPTION_YES)                 \
    X(OPTION_NO)                  \
    X(OPTION_OTHER_APPS)          \
    X(OPTION_RATE)                \
    X(OPTION_LATER)               \
    X(OPTION_NO_RATE)             \
    X(MESSAGE_DOWNLOAD_ERROR)     \
    X(MESSAGE_NETWORK_ERROR)      \
    X(LOAD_SOUNDFONT_ERROR)       \
    X(POPUP_BUTTON_GET_HELP)      \
    X(POPUP_BUTTON_SEND_FEEDBACK) \
    X(POPUP_BUTTON_POST_IDEA)     \
    X(POPUP_BUTTON_GOTO_REVIEW)   \
    X(POPUP_BUTTON_CREDIT)        \
    X(POPUP_BUTTON_LIKE_FACEBOOK) \
    X(POPUP_BUTTON_JOIN_TESTER)   \
    X(FLOAT_MENU_SEARCH)          \
    X(FLOAT_MENU_FAVOURITES)      \
    X(FLOAT_MENU_SETTINGS)        \
    X(FLOAT_MENU_MUTE)            \
    X(FLOAT_MENU_SONGBOOK)        \
    X(FLOAT_MENU_LEADERBOARD)     \
    X(FLOAT_MENU_ALL_PLAYERS)     \
    X(FLOAT_MENU_FRIENDS)         \
    X(FLOAT_MENU_RECORDS)         \
    X(FLOAT_MENU_PRACTICE_TIME)   \
    X(FLOAT_MENU_HEADPHONES)      \
    X(FLOAT_MENU_MELODY)

// A programming error: no key given, or an English key without a constant.
class LocalizerError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

class Localizer {
  public:
#define KEYLARK_LOCALIZER_CONSTANT(key) static constexpr const char* key = #key;
    KEYLARK_LOCALIZER_KEYS(KEYLARK_LOCALIZER_CONSTANT)
#undef KEYLARK_LOCALIZER_CONSTANT

    // The languages that have a file, in the order the tools visit them.
    static constexpr std::array<const char*, 29> fileCodes{
        "ar", "bg", "bs", "cs", "de", "en", "es", "fil", "fr", "id", "it", "ja", "km", "ko", "lo",
        "ms", "nl", "no", "pl", "pt", "ro", "ru", "sk",  "sv", "th", "tr", "uk", "vi", "zw"};
    static bool isFileCode(std::string_view code);
    // Every key constant.
    static const std::vector<std::string_view>& keyConstants();

    // Reads the English table and checks it against the constants; runs on
    // first use. Throws LocalizerError "MISSING KEY: <key>". An English file
    // that cannot be read is said in the log and leaves every text absent.
    static void load();

    // The key's text in the current language, else in English; nothing when
    // neither has it. Throws LocalizerError "String key missing" for no key.
    // A language file that cannot be read is said once; English answers.
    static std::optional<std::string> getString(std::string_view key);

    // The current language code ("en" unless changed); logged.
    static std::string getLanguage();
    // Makes the code current and stores it in the settings, saved when asked.
    static void setLanguage(const std::string& code, bool save = false);
    // The language of the settings, else the system's (stored, not saved).
    static void loadSetting();
    // A file code from the device's locale or interface language; "en" in
    // the simulator and when neither is a file code.
    static std::string getSystemLanguage();
    // The app's own fonts for a language they can show, else the system's.
    static Application::Fonts getFontConfig();

    // Developer tools. Logs every text that equals the English one and every
    // English key a language lacks.
    static void verifyLocalizedStrings();

    // One text of a language, for the translation community's store.
    struct TranslationRecord {
        std::string userLang, stringValue, keyName, valueText, email;
    };
    struct TranslationReply {
        bool valueTranslated = false;
    };
    // Stores a record and calls back once with the reply.
    using TranslationUpload =
        std::function<void(const TranslationRecord&, std::function<void(const TranslationReply&)>)>;
    // Sends every text of every language file, one record at a time: the
    // next only when the reply to the previous one has come.
    static void importLocalizedData(TranslationUpload upload, std::string contributorEmail);

    // Forgets the tables and the language (tests start clean).
    static void reset();
};
