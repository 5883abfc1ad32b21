#pragma once
// The first scene of a normal start. Until sign-in exists it shows the
// game's name over the night sky colour.
#include "frame/Storyboard.h"

class LoginScene : public StoryboardScene {
  public:
    static constexpr const char* kName = "LoginScene";
    void createScene(const StoryboardEvent& event) override;
};
