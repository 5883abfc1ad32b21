#pragma once
// A fixed table of 26 note names: a letter, the octave digit and "S" for a
// sharp, sorted as text (A2, then every semitone from B2 to B4). Nothing
// reads it.
#include <array>
#include <string_view>

struct DrumNotes {
    static constexpr std::array<std::string_view, 26> names{
        "A2",  "A3", "A3S", "A4", "A4S", "B2", "B3",  "B4", "C3",  "C3S", "C4",  "C4S", "D3",
        "D3S", "D4", "D4S", "E3", "E4",  "F3", "F3S", "F4", "F4S", "G3",  "G3S", "G4",  "G4S"};
};
