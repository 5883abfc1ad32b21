#pragma once
// "LoadingScene", between the sign-in and the game: "Turning up your Piano"
// over the sky while the catalogue is fetched (categories, top hits and the
// device's registration go out beside it, awaited by nobody) and the sound
// engine starts. Once both are ready it leaves, exactly once: during the
// first-run tutorial (`inTutorial`) the sky moves down and "KeylarkScreen"
// fades in with the built-in tutorial song; otherwise "SongBookScene" slides
// in with {"start": true}.
//
// The sound set-up follows the sound layer's mode (the synthesizer
// capability): with the synthesizer, its start and the SoundFont; without
// it, the piano samples. A synthesizer that fails shows "Sorry", whose only
// way on is "Ok": the synthesizer is shut down and the game ends. After a
// restart (`skipLoading`) a sound engine already running is not started
// again.
//
// The sign-in scene enters it; it removes itself when left.
#include <functional>
#include <memory>

#include "frame/Records.h"
#include "frame/Storyboard.h"

namespace engine {
class Text;
}

class LoadingScene : public StoryboardScene {
  public:
    static constexpr const char* kName = "LoadingScene";
    static constexpr const char* playScene = "KeylarkScreen";  // with PlayParams
    static constexpr const char* songBookScene = "SongBookScene";
    static constexpr const char* loadingText = "Turning up your Piano";
    static constexpr const char* sorryTitle = "Sorry";

    LoadingScene();
    ~LoadingScene() override;

    // The built-in tutorial song, as the play screen gets it.
    static SongEntry tutorialSong();
    // Whether the sound engine is ready to sound notes: the synthesizer
    // started with a SoundFont, or the piano samples loaded.
    static bool soundEngineRuns();

    void createScene(const StoryboardEvent& event) override;
    void enterScene(const StoryboardEvent& event) override;
    void didExitScene(const StoryboardEvent& event) override;

    // The catalogue request (gotSongList when it answers, whatever it says)
    // and the three requests nobody waits for.
    void getSongList();
    // done once the sound engine is ready; "Sorry" when it fails.
    void initSoundEngine(std::function<void()> done);
    // Leaves once both are set.
    void gotoSongbook();

    std::shared_ptr<engine::Text> textLoading;
    bool gotSongList = false;
    bool loadedSound = false;

  private:
    void showSoundError();
    template <typename F>
    auto guarded(F fn) {
        return [weak = std::weak_ptr<LoadingScene*>(self_), fn = std::move(fn)](auto&&... args) {
            if (auto self = weak.lock()) fn(**self, args...);
        };
    }

    bool left_ = false;
    std::shared_ptr<LoadingScene*> self_ = std::make_shared<LoadingScene*>(this);
};
