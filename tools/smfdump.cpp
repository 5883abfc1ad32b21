// smfdump FILE: prints a Standard MIDI File as the engine reads it, as JSON.
// Exit 0 with the JSON on standard output, or 1 with one line on standard error.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>
#include <variant>
#include <vector>

#include "engine/midi/MidiReader.h"

namespace {

// Checks the file's size, loads it whole into memory, has the engine parse the bytes and turns the
// resulting song into a single line of JSON. main stops at the first failure through refuse, whose
// return value becomes the exit status, so standard output stays empty unless the song was read.
// trackJson converts one track at a time. The reader's warnings go to standard error and leave the
// exit status alone.
int refuse(const char* path, const std::string& why) {
    std::cerr << "smfdump: " << path << ": " << why << "\n";
    return 1;
}

// Sorts the events by variant type into three arrays, each in event order; other kinds are
// dropped. Rows are positional: a note at tick 480 lasting 240 on channel 0, pitch 60, velocity
// 100 becomes [480,240,0,60,100].
nlohmann::ordered_json trackJson(const engine::MidiTrack& track) {
    auto notes = nlohmann::ordered_json::array();
    auto tempos = nlohmann::ordered_json::array();
    auto controllers = nlohmann::ordered_json::array();
    for (const engine::MidiEvent& e : track.events) {
        if (auto* n = std::get_if<engine::MidiNote>(&e))
            notes.push_back({n->tick, n->duration, n->channel, n->pitch, n->velocity});
        else if (auto* t = std::get_if<engine::MidiTempo>(&e))
            tempos.push_back({t->tick, t->microsecondsPerQuarter});
        else if (auto* c = std::get_if<engine::MidiControlChange>(&e))
            controllers.push_back({c->tick, c->channel, c->controller, c->value});
    }
    // An unnamed track gives null, which keeps it distinct from one whose name is empty.
    std::optional<std::string> name = track.name();
    return {{"name", name ? nlohmann::ordered_json(*name) : nlohmann::ordered_json(nullptr)},
            {"notes", std::move(notes)},
            {"tempos", std::move(tempos)},
            {"controllers", std::move(controllers)}};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: smfdump FILE\n";
        return 2;
    }
    const char* path = argv[1];
    std::error_code ec;
    // Measured before reading, so an oversized file is refused without being loaded; a size equal
    // to the limit passes.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return refuse(path, "cannot read the file (" + ec.message() + ")");
    if (size > engine::kMaxMidiFileBytes)
        return refuse(path,
                      "the file is too large for a song (" + std::to_string(size) + " bytes)");
    std::ifstream in(path, std::ios::binary);
    if (!in) return refuse(path, "cannot open the file");
    // The extra parentheses keep this from parsing as a function declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad()) return refuse(path, "cannot read the file");

    engine::MidiResult<engine::MidiSong> song = engine::readMidi(bytes);
    if (!song) return refuse(path, song.error());
    for (const std::string& w : song->warnings)
        std::cerr << "smfdump: warning: " << w << "\n";

    nlohmann::ordered_json out;
    out["ticksPerQuarter"] = song->ticksPerQuarter;
    // Set before the loop so that a song without tracks still prints [].
    out["tracks"] = nlohmann::ordered_json::array();
    for (const engine::MidiTrack& track : song->tracks)
        out["tracks"].push_back(trackJson(track));
    // Track names are bytes as stored, often not UTF-8: replace what JSON cannot hold.
    std::cout << out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    return std::cout.good() ? 0 : 1;
}
