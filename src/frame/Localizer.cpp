/*
 * Answers text lookups from per-language tables kept in one process-wide state. Methods that
 * answer from that state go through ensureLoaded first, which reads and checks English; other
 * tables are read by tableOf at their first use and kept. The same tables feed a translation check
 * and an import that walks all file codes, carried from record to record by the upload's replies.
 * The state has no lock, so calls have to come from one thread.
 */
#include "frame/Localizer.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "ZirvoUtils/device.h"
#include "ZirvoUtils/utils.h"
#include "engine/core/Log.h"
#include "engine/system/Directories.h"
#include "engine/system/Files.h"
#include "engine/system/Json.h"
#include "engine/system/System.h"
#include "frame/Languages.h"

namespace {

using Table = std::map<std::string, std::string, std::less<>>;

struct State {
    bool loaded = false;
    std::map<std::string, Table, std::less<>> tables;  // "en" and every file read so far
    // This may be a code without a file, since setLanguage takes whatever it is given; getString
    // then answers from English.
    std::string language = "en";
};

State& state() {
    static State s;
    return s;
}

// A language file as a table; nothing, with a log line, when it cannot be
// read or is not an object. Entries that are not texts are left out.
std::optional<Table> readTable(const std::string& code) {
    const std::string path = "lang/" + code + ".json";
    auto text = engine::Files::read(engine::Directories::pathFor(path));
    if (!text) {
        engine::logWarning("Localizer: cannot read " + path + ": " + text.error());
        return std::nullopt;
    }
    auto decoded = engine::Json::parse(*text);
    if (!decoded || !decoded->is_object()) {
        engine::logWarning("Localizer: " + path + " is not a text table" +
                           (decoded ? std::string() : ": " + decoded.error()));
        return std::nullopt;
    }
    Table table;
    for (const auto& [key, value] : decoded->items()) {
        if (value.is_string())
            table[key] = value.get<std::string>();
        else
            engine::logWarning("Localizer: " + path + ": " + key + " is not a text, left out");
    }
    return table;
}

// When load throws, loaded stays false, so the next call reads the file and throws again.
void ensureLoaded() {
    if (!state().loaded) Localizer::load();
}

// The table of a file code, read at its first use and kept (an unreadable
// file is kept as an empty table, so English answers and it is read once).
const Table& tableOf(const std::string& code) {
    // Map insertions leave existing entries in place, so a returned table stays valid while others
    // are read. Only clearing the map, as load and reset do, ends it.
    auto& s = state();
    auto it = s.tables.find(code);
    if (it == s.tables.end()) it = s.tables.emplace(code, readTable(code).value_or(Table{})).first;
    return it->second;
}

// Needs ensureLoaded to have run: at() throws when there is no "en" entry.
const Table& english() {
    return state().tables.at("en");
}

// Changes only ASCII letters, so the result does not depend on the C locale.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

bool Localizer::isFileCode(std::string_view code) {
    return std::find(fileCodes.begin(), fileCodes.end(), code) != fileCodes.end();
}

const std::vector<std::string_view>& Localizer::keyConstants() {
// Each key expands to a view of the class constant of that name, so TITLE_ERROR gives
// "TITLE_ERROR". The views point at string literals and stay valid.
#define KEYLARK_LOCALIZER_NAME(key) std::string_view(key),
    static const std::vector<std::string_view> keys{KEYLARK_LOCALIZER_KEYS(KEYLARK_LOCALIZER_NAME)};
#undef KEYLARK_LOCALIZER_NAME
    return keys;
}

void Localizer::load() {
    auto& s = state();
    if (s.loaded) return;
    auto table = readTable("en");
    if (!table) engine::logError("Localizer: without lang/en.json every text is absent");
    const auto& keys = keyConstants();
    const std::set<std::string_view> known(keys.begin(), keys.end());
    // The check runs before the state is touched, so a throw leaves it as it was. It works one way
    // only: a constant without an English text passes here, and getString returns nothing for it
    // when the current language lacks it too.
    for (const auto& [key, text] : table.value_or(Table{})) {
        if (!known.count(key)) throw LocalizerError("MISSING KEY: " + key);
    }
    s.tables.clear();
    // An unreadable file still gets an empty "en" entry, because english() relies on it being
    // there.
    s.tables.emplace("en", table.value_or(Table{}));
    s.language = "en";
    s.loaded = true;
}

std::optional<std::string> Localizer::getString(std::string_view key) {
    if (key.empty()) throw LocalizerError("String key missing");
    ensureLoaded();
    const std::string& code = state().language;
    // A code without a file, such as "hu", goes straight to English, so no read is tried and no
    // warning is logged.
    const Table& table = isFileCode(code) ? tableOf(code) : english();
    auto it = table.find(key);
    // Only a missing key falls back to English; an empty text in the language's own table counts
    // as found.
    if (it == table.end()) {
        it = english().find(key);
        if (it == english().end()) return std::nullopt;
    }
    // Works on a copy, so the kept table holds the text as the file has it. "settings" becomes
    // "Settings"; a text starting with "é" stays as it is, since its first UTF-8 byte lies outside
    // a to z.
    std::string text = it->second;
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

std::string Localizer::getLanguage() {
    ensureLoaded();
    zirvo::print("Localizer.getLanguage=" + state().language);
    return state().language;
}

void Localizer::setLanguage(const std::string& code, bool save) {
    ensureLoaded();
    state().language = code;
    auto& app = Application::get();
    // The settings object takes the code even when save is false.
    app.settings.language = code;
    if (save) app.saveSettings();
}

void Localizer::loadSetting() {
    ensureLoaded();
    auto& settings = Application::get().settings;
    if (!settings.language) settings.language = getSystemLanguage();
    state().language = *settings.language;
    zirvo::print("Localizer load setting, language = " + state().language);
}

std::string Localizer::getSystemLanguage() {
    if (zirvo::device().environment == "simulator") return "en";
    const engine::SystemInfo info = engine::System::get().info();
    // "pt_BR" and "pt-BR" both give "pt". Without a separator the search returns npos and substr
    // keeps the whole locale.
    const std::string fromLocale = lower(info.locale.substr(0, info.locale.find_first_of("_-")));
    if (isFileCode(fromLocale)) return fromLocale;
    const std::string fromInterface = lower(info.language);
    if (isFileCode(fromInterface)) return fromInterface;
    return "en";
}

Application::Fonts Localizer::getFontConfig() {
    ensureLoaded();
    const auto& app = Application::get();
    // A code without a row in the language table is treated like one the app's font cannot show.
    const Language* row = Languages::getLanguageInfo(state().language);
    if (row && row->supportDefaultFont) return {app.appFont.regular, app.appFont.medium};
    return app.universalFont;
}

// Goes through the English keys, so a key that only the other language has is not reported. A text
// that is rightly the same in both languages is listed as not translated too. The output uses
// zirvo::print, which Main turns off unless debugMode is set.
void Localizer::verifyLocalizedStrings() {
    ensureLoaded();
    for (const char* code : fileCodes) {
        zirvo::print(std::string("----------------checking language:") + code);
        if (std::string_view(code) == "en") continue;
        const Table& table = tableOf(code);
        for (const auto& [key, text] : english()) {
            auto it = table.find(key);
            if (it == table.end())
                zirvo::print("\t\t\t\t\tmissing:\t" + key);
            else if (it->second == text)
                zirvo::print("\t\t\t\t\tnot translated:" + key + "=" + text);
        }
    }
}

namespace {

// The progress of one import. The reply callbacks share it, which keeps it alive between records
// after importLocalizedData has returned. language is an index into fileCodes, and next is the
// first record not yet sent.
struct ImportRun {
    Localizer::TranslationUpload upload;
    std::string email;
    std::size_t language = 0;
    std::vector<Localizer::TranslationRecord> records;
    std::size_t next = 0;
};

// Declared ahead because startLanguage and sendNext call each other.
void startLanguage(const std::shared_ptr<ImportRun>& run);

void sendNext(const std::shared_ptr<ImportRun>& run) {
    const std::string code = Localizer::fileCodes[run->language];
    // An empty table has no records, so its language completes at once. With 29 codes the import
    // ends when language is 28.
    if (run->next >= run->records.size()) {
        if (run->language + 1 >= Localizer::fileCodes.size()) {
            zirvo::print("IMPORT COMPLETED");
            return;
        }
        zirvo::print("-------------import for " + code + " is completed");
        ++run->language;
        startLanguage(run);
        return;
    }
    // The record is copied because the callback still needs it after startLanguage may have
    // cleared the list. next moves on before the upload, so a reply that comes inside the call
    // already finds the following record.
    const Localizer::TranslationRecord record = run->records[run->next++];
    zirvo::print("add string " + record.keyName + " for " + code);
    // Shared, so that every copy of the callback sees the same flag.
    auto answered = std::make_shared<bool>(false);
    run->upload(record, [run, record, answered](const Localizer::TranslationReply& reply) {
        if (*answered) return;  // one reply per record moves the import on
        *answered = true;
        if (reply.valueTranslated)
            zirvo::print("String " + record.valueText + " has been already translated to " +
                         record.stringValue);
        else
            zirvo::print("String " + record.valueText + " has been imported to database");
        sendNext(run);
    });
}

void startLanguage(const std::shared_ptr<ImportRun>& run) {
    const std::string code = Localizer::fileCodes[run->language];
    zirvo::print("---------------------start import for " + code);
    run->records.clear();
    run->next = 0;
    for (const auto& [key, text] : tableOf(code)) {
        auto en = english().find(key);
        // The values are positional and must follow the field order of TranslationRecord: the
        // language's text goes to stringValue, the English one to valueText, which stays empty
        // when English lacks the key.
        run->records.push_back(
            {code, text, key, en == english().end() ? std::string() : en->second, run->email});
    }
    sendNext(run);
}

}  // namespace

void Localizer::importLocalizedData(TranslationUpload upload, std::string contributorEmail) {
    ensureLoaded();
    if (!upload) {
        engine::logWarning("Localizer: no translation upload to import to");
        return;
    }
    auto run = std::make_shared<ImportRun>();
    run->upload = std::move(upload);
    run->email = std::move(contributorEmail);
    startLanguage(run);
}

// Clears loaded as well, so the next use reads and checks the English file again.
void Localizer::reset() {
    state() = State{};
}
