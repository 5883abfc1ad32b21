// Language files come from translators: every byte string must give a table
// of texts or be refused with English answering, and a text the file gives is
// the text the game shows.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Scratch.h"
#include "ZirvoUtils/utils.h"
#include "engine/system/Directories.h"
#include "engine/system/Json.h"
#include "frame/Localizer.h"

using nlohmann::json;

namespace {

void require(bool ok) {
    if (!ok) __builtin_trap();
}

// `translated` holds the game's English file beside the input as German;
// `english` holds the input as the English file.
// `answers` are the game's English texts.
struct Folders {
    Scratch translated, english;
    std::map<std::string_view, std::optional<std::string>> answers;
    Folders() {
        silenceLog();
        zirvo::setPrintEnabled(false);
        const auto shipped =
            engine::Files::read(std::filesystem::path(KEYLARK_RESOURCE_DIR) / "lang/en.json");
        require(shipped.ok() && translated.write("lang/en.json", *shipped));
        engine::Directories::setResource(translated.path());
        Localizer::reset();
        for (std::string_view key : Localizer::keyConstants())
            answers[key] = Localizer::getString(key);
    }
};

const Folders& folders() {
    static const Folders f;
    return f;
}

// The text the game shows for a text of a file.
std::string shown(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 'a' + 'A');
    return text;
}

// The text of a key in a parsed file, when the file is a table that has one.
std::optional<std::string> textIn(const engine::Result<json>& file, std::string_view key) {
    if (!file || !file->is_object()) return std::nullopt;
    auto it = file->find(key);
    if (it == file->end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Folders& f = folders();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto parsed = engine::Json::parse(bytes);

    // The bytes as a translation: its texts where it has them, else English.
    require(f.translated.write("lang/de.json", bytes));
    engine::Directories::setResource(f.translated.path());
    Localizer::reset();
    Localizer::setLanguage("de");
    for (std::string_view key : Localizer::keyConstants()) {
        const std::optional<std::string> got = Localizer::getString(key);
        const auto mine = textIn(parsed, key);
        require(got == (mine ? std::optional(shown(*mine)) : f.answers.at(key)));
    }

    // The bytes as the English file: a key the game has no constant for is
    // a programming error; otherwise its texts answer.
    require(f.english.write("lang/en.json", bytes));
    engine::Directories::setResource(f.english.path());
    Localizer::reset();
    bool unknownKey = false;
    if (parsed && parsed->is_object()) {
        for (const auto& [key, value] : parsed->items()) {
            if (!value.is_string()) continue;
            bool known = false;
            for (std::string_view k : Localizer::keyConstants())
                known = known || k == key;
            unknownKey = unknownKey || !known;
        }
    }
    try {
        Localizer::load();
    } catch (const LocalizerError&) {
        require(unknownKey);
        return 0;
    }
    require(!unknownKey);
    for (std::string_view key : Localizer::keyConstants()) {
        const auto mine = textIn(parsed, key);
        require(Localizer::getString(key) == (mine ? std::optional(shown(*mine)) : std::nullopt));
    }
    return 0;
}
