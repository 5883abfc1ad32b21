#pragma once
// Stands in for the song book, the scene "SongBookScene": it shows what it
// was entered with (SongBookParams of play/SceneParams.h).
#include "screens/StandInScene.h"

class SongBookScene : public StandInScene {
  public:
    static constexpr const char* kName = "SongBookScene";

  protected:
    std::vector<std::string> linesFor(const nlohmann::json& params) override;
};
