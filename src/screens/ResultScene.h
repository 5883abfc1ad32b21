#pragma once
// Stands in for the result screen, the scene "ResultScene": it shows what a
// graded play hands it (ResultParams of play/SceneParams.h) and the maximum
// score its stars are judged against.
#include "screens/StandInScene.h"

class ResultScene : public StandInScene {
  public:
    static constexpr const char* kName = "ResultScene";

  protected:
    std::vector<std::string> linesFor(const nlohmann::json& params) override;
};
