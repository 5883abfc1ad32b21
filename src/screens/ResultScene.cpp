/*
 * Turns the parameters of a graded play into the text lines that the base scene draws. Without a
 * song the title stands alone, or with one line when the effect was skipped.
 */
#include "screens/ResultScene.h"

#include <cmath>

#include "frame/Application.h"
#include "play/SceneParams.h"

namespace {

// Rounds down, so 0.876 gives "87%" and a play just short of full marks does not show "100%".
std::string percent(double v) {
    return std::to_string(static_cast<int>(std::floor(100 * v))) + "%";
}

// A level outside 0 to 3 shows as its number, so 5 gives "5".
std::string levelName(int level) {
    static const char* names[] = {"Practice", "Easy", "Medium", "Hard"};
    return level >= 0 && level <= 3 ? names[level] : std::to_string(level);
}

}  // namespace

std::vector<std::string> ResultScene::linesFor(const nlohmann::json& json) {
    const auto params = readParams<ResultParams>(json);
    std::vector<std::string> lines{"Result"};
    if (!params.songData) {
        if (params.skipEffect) lines.push_back("Back from the leaderboard");
        return lines;
    }
    const SongEntry& song = *params.songData;
    // A missing difficulty counts as level 0, for the name and the maximum score alike.
    const int level = song.difficult.value_or(0);
    lines.push_back((song.title.empty() ? song.songId : song.title) + " - " + levelName(level));
    lines.push_back("Score " + std::to_string(params.score));
    lines.push_back("On time " + percent(params.onTime) + "   Notes hit " +
                    percent(params.noteHit));
    if (auto maximum = Application::get().getMaxSongScore(song.songId, level))
        lines.push_back("Maximum score " + std::to_string(*maximum));
    return lines;
}
