#pragma once
// A scene of the game screens that are not built yet: a rounded plate over
// the sky with a title and the lines of what the scene was entered with.
// The result screen and the song book stand in this way until they land.
#include <string>
#include <vector>

#include "frame/Storyboard.h"

class StandInScene : public StoryboardScene {
  public:
    void willEnterScene(const StoryboardEvent& e) override;
    void didExitScene(const StoryboardEvent& e) override;

    // The texts shown now, title first.
    const std::vector<std::string>& shownLines() const { return lines_; }

  protected:
    // The title and the lines for the entry's parameters.
    virtual std::vector<std::string> linesFor(const nlohmann::json& params) = 0;

  private:
    std::vector<std::string> lines_;
};
