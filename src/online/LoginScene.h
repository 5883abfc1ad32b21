#pragma once
// The first scene of a normal start, a stop-gap until the sign-in road is
// built. It takes the road of a first sign-in straight into the tutorial:
// sets `inTutorial`, loads the four texture atlases, starts the sound
// engine, then pans the sky down and fades into the play screen with the
// tutorial song. It draws nothing of its own, so the sky shows. A sound
// engine that does not start ends the game after the alert "Sorry".
#include "frame/Records.h"
#include "frame/Storyboard.h"

class LoginScene : public StoryboardScene {
  public:
    static constexpr const char* kName = "LoginScene";
    static constexpr const char* atlases[] = {"compressable1", "compressable2", "non_compressable1",
                                              "non_compressable2"};

    LoginScene();
    void enterScene(const StoryboardEvent& e) override;
    void didExitScene(const StoryboardEvent& e) override;

    // The built-in tutorial song as the play screen gets it.
    static SongEntry tutorialSong();

    // The atlases, one every 10 ms; then done.
    void loadTextures(std::function<void()> done);
    // The synthesizer and its SoundFont (the piano samples in the
    // simulator); done once ready, the alert and the exit on a failure.
    void initSoundEngine(std::function<void()> done);
    // Into the tutorial.
    void gotoPlay();

  private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
