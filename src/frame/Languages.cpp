/*
 * Turns a constant table of languages into shared Language objects and answers lookups from them.
 * The rows are built once, on the first call, and are not changed afterwards. Lookups scan that
 * one vector, and the offered list holds pointers into it, so a pointer from either stays valid
 * until the program's statics are destroyed.
 */
#include "frame/Languages.h"

namespace {

// id, name, native, flag (empty: id + ".png"), the app's font shows it.
struct Row {
    const char* id;
    const char* name;
    const char* native;
    const char* flag;
    bool font;
};

// The order here is the order getAllLanguages returns. Ids have to be unique, since a lookup stops
// at the first match. A row without its own flag needs "" and not a null pointer, because the
// builder reads the first character.
constexpr Row kRows[] = {
    {"ar", "Arabic", "العربية", "", false},
    {"bg", "Bulgarian", "български", "", false},
    {"bs", "Bosnian", "Bosanski", "flag_of_bs.png", true},
    {"ca", "Catalan", "Català", "", false},
    {"zw", "Chinese", "中文", "", false},
    {"cs", "Czech", "Čeština", "", true},
    {"da", "Danish", "Dansk", "", false},
    {"nl", "Dutch", "Nederlands", "", true},
    {"en", "English", "English", "", true},
    {"et", "Estonian", "Eesti keel", "", false},
    {"fi", "Finnish", "Suomen kieli", "", false},
    {"fr", "French", "Français", "", true},
    {"de", "German", "Deutsch", "", true},
    {"el", "Greek", "ελληνικά", "", false},
    {"ht", "Haitian Creole", "Kreyòl ayisyen", "", false},
    {"iw", "Hebrew", "עִבְרִית ", "", false},
    {"hi", "Hindi", "हिन्दी", "", false},
    {"hu", "Hungarian", "Magyar", "", false},
    {"id", "Indonesian", "Bahasa Indonesia", "", true},
    {"it", "Italian", "Italiano", "", true},
    {"ja", "Japanese", "日本語", "", false},
    {"km", "Cambodia", "ប្រទេសកម្ពុជា", "", false},
    {"ko", "Korean", "한국어", "", false},
    {"lo", "Laos", "ສປປລາວ", "", false},
    {"lv", "Latvian", "latviešu valoda", "", false},
    {"lt", "Lithuanian", "Lietuvių kalba", "", false},
    {"ms", "Malay", "Bahasa melayu", "", true},
    {"no", "Norwegian", "Norsk", "", true},
    {"fa", "Persian", "فارسی", "", false},
    {"fil", "Filipino", "Pilipino", "flag_of_fil.png", true},
    {"pl", "Polish", "Polski", "", true},
    {"pt", "Portuguese", "Português", "", true},
    {"ro", "Romanian", "Limba Română", "", true},
    {"ru", "Russia", "Русский язык", "", false},
    {"sk", "Slovak", "Slovenčina", "", true},
    {"sl", "Slovenian", "Slovenščina", "", false},
    {"es", "Spanish", "Español", "", true},
    {"sv", "Swedish", "Svenska", "", true},
    {"th", "Thai", "ภาษาไทย", "", false},
    {"tr", "Turkish", "Türkçe", "", true},
    {"uk", "Ukrainian", "Українська", "", false},
    {"vi", "Vietnamese", "Tiếng Việt", "", false},
};

// Each code needs a row in kRows; one without a row would be left out of the offered list without
// a message. The order is kept in the result.
constexpr const char* kOffered[] = {"en", "es", "fr", "id", "it", "ko",
                                    "lo", "pt", "ro", "ru", "vi"};

}  // namespace

const std::vector<Language>& Languages::getAllLanguages() {
    static const std::vector<Language> all = [] {
        std::vector<Language> v;
        for (const Row& r : kRows) {
            // "ar" has an empty flag and gets "ar.png", while "bs" keeps its own "flag_of_bs.png".
            std::string flag = *r.flag ? r.flag : std::string(r.id) + ".png";
            v.push_back({r.id, r.name, r.native, std::move(flag), r.font});
        }
        return v;
    }();
    return all;
}

const Language* Languages::getLanguageInfo(std::string_view code) {
    for (const Language& l : getAllLanguages()) {
        // The match is exact, so "EN" or "en-US" finds nothing. The address stays good because the
        // vector is static and does not grow after it is built.
        if (l.id == code) return &l;
    }
    return nullptr;
}

std::vector<const Language*> Languages::getSupportedLanguages() {
    static const std::vector<const Language*> offered = [] {
        std::vector<const Language*> v;
        for (const char* code : kOffered) {
            if (const Language* l = getLanguageInfo(code)) v.push_back(l);
        }
        return v;
    }();
    // The caller gets a copy of the pointer list and may sort or cut it without touching the
    // static one.
    return offered;
}
