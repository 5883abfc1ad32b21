#include "screens/SongBookScene.h"

#include "play/SceneParams.h"

// Names the song to focus on under a prompt for its difficulty, or gives one notice when the entry
// brought no song.
std::vector<std::string> SongBookScene::linesFor(const nlohmann::json& json) {
    const auto params = readParams<SongBookParams>(json);
    std::vector<std::string> lines{"Song book"};
    if (params.focusToSong) {
        const SongEntry& song = *params.focusToSong;
        lines.push_back("Choose a difficulty for");
        // An untitled song shows its id.
        lines.push_back(song.title.empty() ? song.songId : song.title);
    } else {
        lines.push_back("No songs to pick here yet");
    }
    return lines;
}
