// playdata FILE [--difficulty N]: prints the play data of a song file as JSON,
// with the maximum score at difficulty N (0 to 3) when one is given.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "frame/Application.h"
#include "play/NotesRhythm.h"
#include "play/SongLoader.h"

namespace {

int usage() {
    std::cerr << "usage: playdata FILE [--difficulty N]   (N from 0 to 3)\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::string> file;
    std::optional<int> difficulty;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--difficulty") {
            if (i + 1 >= argc) return usage();
            const std::string value = argv[++i];
            if (value.size() != 1 || value[0] < '0' || value[0] > '3') return usage();
            difficulty = value[0] - '0';
        } else if (!file && !arg.empty() && arg[0] != '-') {
            file = arg;
        } else {
            return usage();
        }
    }
    if (!file) return usage();

    SongEntry song;
    song.songId = "playdata";
    song.extra["test"] = true;
    song.extra["path"] = *file;
    auto loaded = SongLoader::loadSongFromMIDI(song);
    if (!loaded) {
        std::cerr << "playdata: " << *file << ": " << loaded.error() << "\n";
        return 1;
    }
    nlohmann::json out = toJson(*loaded);
    if (difficulty) out["maxScore"] = NotesRhythm::computeMaxScore(*loaded, *difficulty);
    // Track names are bytes as stored, often not UTF-8: replace what JSON
    // cannot hold, as smfdump does.
    std::cout << out.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return 0;
}
