/*
 * Converts between piano key names and their 1-based indexes. All lookups go through the one list
 * that names builds on first use; getIndex normalises a name with fixID before searching it, and
 * getNotes turns both its ends into indexes that way.
 */
#include "play/PianoNotes.h"

#include <algorithm>
#include <cctype>

const std::vector<std::string>& PianoNotes::names() {
    static const std::vector<std::string> list = [] {
        static const char* kClasses[] = {"C",  "CS", "D",  "DS", "E",  "F",
                                         "FS", "G",  "GS", "A",  "AS", "B"};
        std::vector<std::string> out;
        for (int key = 21; key <= 108; ++key) {
            // Key 61 gives class 1, "CS", and octave 61 / 12 - 1 = 4; the octave goes in after the
            // letter, making "C4S".
            const std::string pc = kClasses[key % 12];
            const std::string octave = std::to_string(key / 12 - 1);
            out.push_back(pc.substr(0, 1) + octave + pc.substr(1));
        }
        return out;
    }();
    return list;
}

std::optional<std::pair<std::string, bool>> PianoNotes::fixID(
    std::optional<std::string_view> name) {
    if (!name) return std::nullopt;
    std::string text(*name);
    if (text.empty()) return std::make_pair(text, false);
    // toupper is undefined for negative values, hence the cast to unsigned char.
    const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (first != 'B' && first != 'E') return std::make_pair(text, false);
    if (text.size() > 2) text = std::string(1, first) + text[1];
    return std::make_pair(text, true);
}

std::optional<int> PianoNotes::getIndex(std::optional<std::string_view> name) {
    const auto fixed = fixID(name);
    if (!fixed) return std::nullopt;
    const auto& list = names();
    const auto it = std::find(list.begin(), list.end(), fixed->first);
    if (it == list.end()) return std::nullopt;
    // "C4" is MIDI key 60, found at position 39, so its index is 40.
    return static_cast<int>(it - list.begin()) + 1;
}

std::vector<std::string> PianoNotes::getNotes(std::optional<std::string_view> from,
                                              std::optional<std::string_view> to) {
    const int first = getIndex(from).value_or(1);
    // Both ends lie within 1 to 88, so the list access stays in range. A first note above the last
    // gives an empty list.
    const int last = to ? getIndex(to).value_or(88) : 1;
    std::vector<std::string> out;
    for (int i = first; i <= last; ++i)
        out.push_back(names()[i - 1]);
    return out;
}

std::optional<std::string> PianoNotes::getNote(int index) {
    if (index < 1 || index > 88) return std::nullopt;
    return names()[index - 1];
}
