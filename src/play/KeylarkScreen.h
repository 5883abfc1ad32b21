#pragma once
// The play screen, the scene "KeylarkScreen": one play of one song. It builds
// the scenery, the water, the touch surface, the lane and the HUD; turns the
// lane's judgements into points, a combo chain with its multiplier, and lit
// HUD stars; shows the tutorial texts for the tutorial song; runs the pause
// menu; and at the end shows fireworks and leaves for the result screen (a
// graded play) or the song book (practice or a preview). Entered with
// PlayParams (SceneParams.h); it removes itself once left, so every entry
// builds it anew.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZirvoUtils/ActionZoomButton.h"
#include "engine/runtime/Timers.h"
#include "engine/runtime/Tweens.h"
#include "frame/Records.h"
#include "frame/Storyboard.h"
#include "play/NotesRhythm.h"
#include "play/PausedUI.h"
#include "play/SceneParams.h"
#include "play/TouchReceiver.h"

class BeatEffect;
class CircleProgress;
class EffectComet;
class IngameBackground;
class SongProgress;
class StarScore;
class WaterWave;

class KeylarkScreen : public StoryboardScene {
  public:
    static constexpr const char* kName = scenes::play;
    static constexpr std::array<const char*, 10> tutorialMessages{
        "Welcome to Keylark",
        "Tap the Star when it reaches water surface",
        "Good job",
        "Now use two fingers to tap Red Stars",
        "Great",
        "Tap three fingers at the same time to play chords",
        "Weldone",
        "Sometimes it's harder with four Yellow Stars",
        "Way to go",
        "Let's perform Twinkle Twinkle Little Star song!"};

    // Where the tutorial's begin and end are reported; the game wires the
    // analytics in (the play folder does not reach the online one).
    struct TutorialReport {
        std::function<void()> begin, complete;
    };
    static void setTutorialReport(TutorialReport report);

    KeylarkScreen();
    ~KeylarkScreen() override;

    void createScene(const StoryboardEvent& e) override;
    void willEnterScene(const StoryboardEvent& e) override;
    void enterScene(const StoryboardEvent& e) override;
    void exitScene(const StoryboardEvent& e) override;
    void didExitScene(const StoryboardEvent& e) override;

    // ---- what the screen listens to
    void onScore(const ScoreEvent& e);
    void onMiss(const MissEvent& e);
    void progressChange(const ProgressEvent& e);
    void playComplete();
    void fingerPress(const FingerPressEvent& e);
    void onSelect(const PauseSelectEvent& e);
    // The pause button.
    void pause();

    // ---- the play
    std::optional<SongEntry> songData;
    bool inPreview = false;
    bool tutorial = false;  // the tutorial texts run
    std::optional<std::int64_t> maxScore;
    std::int64_t totalScore = 0;
    int scoreGain = 1;    // the multiplier, 1 to 4
    int chain = 0;        // scored steps since the start, a restart or the last miss
    int scoreInStar = 0;  // the highest HUD star lit, 0 to 3
    int tutorialMessageIndex = 1;
    bool tutorialCompleted = false;
    bool finished = false;  // the lane sent playComplete

    // ---- the view
    std::shared_ptr<IngameBackground> scenery;
    std::shared_ptr<BeatEffect> beat;
    std::shared_ptr<WaterWave> water;
    std::shared_ptr<TouchReceiver> touch;
    std::shared_ptr<NotesRhythm> lane;
    engine::GroupPtr songBox;
    std::shared_ptr<zirvo::ActionZoomButton> pauseButton;
    std::shared_ptr<engine::Text> titleText, artistText;
    std::shared_ptr<EffectComet> comet;  // in the sky, not in the view
    engine::GroupPtr comboGroup;
    std::shared_ptr<CircleProgress> comboRing;
    std::shared_ptr<engine::Text> multiplierText;
    engine::GroupPtr scoreGroup;
    std::shared_ptr<engine::Text> scoreText;
    std::array<std::shared_ptr<StarScore>, 3> stars;
    std::shared_ptr<SongProgress> progressBar;
    std::shared_ptr<PausedUI> pausedUI;  // while paused
    std::shared_ptr<engine::Text> tutorialText;
    bool fireworksStarted = false;

    // The multiplier and the ring level of a chain.
    static std::pair<int, double> comboOf(int chain);

  private:
    void buildSongBox();
    void buildCombo();
    void buildScore();
    void addPoints(std::int64_t points);
    void lightStar(int k);
    void zoomMultiplier();
    void tutorialCall();
    void showTutorialText();
    void closeTutorial();
    void slideBack(std::function<void()> then);
    // The touch blocker, raised while the view slides.
    void block(bool on);
    void restart();
    void leaveForSongBook(double ms, nlohmann::json params = nullptr);
    void endOfSong();
    engine::TimerHandle after(double ms, std::function<void()> fn);
    // fn, unless the scene has been left meanwhile.
    std::function<void()> guarded(std::function<void()> fn);

    bool noSong_ = false;
    bool ended_ = false;
    bool blocking_ = false;
    float textEdge_ = 0;  // the title's and artist's left edge
    std::vector<engine::TimerHandle> timers_;
    engine::TweenHandle slide_, tutorialTween_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
