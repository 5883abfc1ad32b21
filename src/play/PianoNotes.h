#pragma once
// The names of the 88 piano keys, index 1 ("A0", MIDI 21) to 88 ("C8", MIDI
// 108); a sharp is the natural's name followed by "S" ("C1S").
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class PianoNotes {
  public:
    PianoNotes() = delete;

    static const std::vector<std::string>& names();

    // A B or E name longer than two characters loses what follows its octave
    // ("E1S" is "E1", there being no E sharp); the flag marks a B or E name.
    // Nothing for no name.
    static std::optional<std::pair<std::string, bool>> fixID(std::optional<std::string_view> name);
    // The index of the name after fixID; nothing when it is not a key.
    static std::optional<int> getIndex(std::optional<std::string_view> name);
    // The names from the first to the second, inclusive. A missing or unknown
    // first name counts as index 1, an unknown second one as 88 and a missing
    // second one as 1.
    static std::vector<std::string> getNotes(std::optional<std::string_view> from,
                                             std::optional<std::string_view> to);
    static std::optional<std::string> getNote(int index);
};
