// The game booted in-process, as it starts: the sky, the sign-in (a first
// start: "No" to the account found on the device, so the tutorial's
// anonymous sign-in), the loading scene with the sound engine on the real
// synthesizer, the play screen. A scripted player presses and releases each
// star where it is on the water line.
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "engine/testing/Harness.h"
#include "play/EffectFirework.h"
#include "play/MusicNote.h"
#include "play/StarScore.h"

using nlohmann::json;

namespace {

// Declared ahead because the fixture's methods use it before its definition.
engine::Point centreOf(const engine::DisplayObject& o);

// Runs the whole game on a manual clock. Tests drive it by alternating play(), which touches the
// stars when the current step is due, with frame(), which moves time on; the scenes entered on the
// way collect in entries together with their parameters.
class GameEndToEnd : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        harness = std::make_unique<engine::testing::Harness>();
        // The hook set before is only known once setNewSceneHook returns, after the lambda has
        // been built. The lambda therefore shares a holder that is filled afterwards, and calls
        // the earlier hook first so that its work still happens.
        auto previous = std::make_shared<Storyboard::NewSceneHook>();
        *previous = Storyboard::get().setNewSceneHook([this, previous](StoryboardScene& s) {
            if (*previous) (*previous)(s);
            s.sceneEvents.connect([this](const StoryboardEvent& e) {
                if (e.name == "willEnterScene") entries.push_back({e.sceneName, e.params});
            });
        });
        // Created after the hook is in place, so that the scenes of the start-up are recorded too.
        game = std::make_unique<Main>(harness->app(), wireGame());
    }
    void TearDown() override {
        // The game was built on the harness's app, so it has to go before the harness does.
        game.reset();
        harness.reset();
        GameTest::TearDown();
    }

    std::shared_ptr<KeylarkScreen> screen() const {
        return std::dynamic_pointer_cast<KeylarkScreen>(
            Storyboard::get().getScene(KeylarkScreen::kName));
    }
    std::string current() const { return Storyboard::get().getCurrentSceneName(); }

    // One frame of the loop; every tenth is drawn (touches go in directly).
    void frame(double ms = 1000.0 / 60) {
        // Drawing is the part left out: the other nine frames move the clock and then update the
        // runtime, in that order, so that the update works with the new time.
        if (++frames_ % 10 == 0) {
            harness->step(ms);
        } else {
            harness->clock().step(ms);
            harness->runtime().update();
        }
    }
    void frames(double ms) {
        // Whole frames first, then a shorter one for any remainder. 100 ms makes six frames; the
        // 1e-9 keeps a rounding residue from adding a seventh.
        for (double left = ms; left > 1e-9; left -= 1000.0 / 60)
            frame(std::min(left, 1000.0 / 60));
    }

    // Plays the step on the line once it has waited `lateMs` there: every
    // finger down on its stars, then every finger up.
    void play(double lateMs = 0) {
        auto s = screen();
        // Callers use this on every frame, so it quietly does nothing while there is no song,
        // after the last step, or while the pause menu is up.
        if (!s || !s->lane->data || s->lane->isComplete() || s->pausedUI) return;
        auto& lane = *s->lane;
        MelodyStep& step = *lane.step(lane.currentStepIndex);
        if (!step.reachCheckPoint) return;
        // With a lateMs of 300 a step that reached the line at 10000 is left alone until the clock
        // shows 10300; with 0 it is played on the first call after its arrival.
        if (!step.reachedTime || harness->clock().now() - *step.reachedTime < lateMs) return;
        // All positions are taken before the first press, because pressing can complete the step
        // and set the lane moving.
        std::vector<engine::Point> points;
        for (auto i : NotesRhythm::starsOf(step))
            if (const auto& star = step.notes[i].object)
                points.push_back(lane.localToContent({star->x, star->y}));
        // Finger ids start at 1, and each release below repeats the id and place of its press, so
        // a step of three stars is a chord of fingers 1, 2 and 3.
        for (std::size_t k = 0; k < points.size(); ++k)
            harness->press(points[k].x, points[k].y, engine::TouchId(k + 1));
        for (std::size_t k = 0; k < points.size(); ++k)
            harness->release(points[k].x, points[k].y, engine::TouchId(k + 1));
    }

    // The tutorial begins: as the start-up goes, the player answering "No"
    // to the account found on the device once it has come up.
    void untilPlayScreen() {
        bool answered = false;
        int shownFrames = 0;
        for (int i = 0; i < 600 && current() != KeylarkScreen::kName; ++i) {
            frame();
            auto login = std::dynamic_pointer_cast<LoginScene>(
                Storyboard::get().getScene(LoginScene::kName));
            if (answered || !login || !login->view()) continue;
            for (std::size_t k = 0; k < login->view()->numChildren(); ++k) {
                auto found = std::dynamic_pointer_cast<LoginFound>(login->view()->child(k));
                // The first 29 frames that show the dialog are only counted and the tap comes on
                // the 30th, about half a second in. Its button is measured at that moment, so the
                // tap lands where the button then is.
                if (!found || ++shownFrames < 30) continue;
                const engine::Point no = centreOf(*found->btnNo);
                harness->tap(no.x, no.y);
                answered = true;
            }
        }
        ASSERT_TRUE(answered);
        ASSERT_EQ(current(), KeylarkScreen::kName);
    }

    // Into a song of the development catalogue, as the song-loading scene
    // would enter it after the download.
    void enterSong(const std::string& id, int difficult) {
        const SongEntry song = downloadedDevSong(docs.path(), id, difficult,
                                                 "We Wish You a Merry Christmas", "Traditional");
        Storyboard::get().gotoScene(KeylarkScreen::kName, {"fade", 600, PlayParams{song}});
        // 700 ms outlast the 600 ms fade, so the caller gets the play screen with the transition
        // behind it.
        frames(700);
        ASSERT_NE(screen(), nullptr);
    }

    struct Entry {
        std::string scene;
        json params;
    };
    std::vector<Entry> entries;
    std::unique_ptr<engine::testing::Harness> harness;
    std::unique_ptr<Main> game;

  private:
    long frames_ = 0;
};

engine::Point centreOf(const engine::DisplayObject& o) {
    const auto b = o.contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

float peak(double seconds) {
    // Two floats for each audio frame: 0.3 seconds need 26460 floats, and render() is given half
    // that number, 13230 frames.
    std::vector<float> buffer(std::size_t(2 * 44100 * seconds));
    engine::Audio::get().render(buffer.data(), int(buffer.size() / 2));
    float p = 0;
    for (float v : buffer)
        p = std::max(p, std::fabs(v));
    return p;
}

}  // namespace

TEST_F(GameEndToEnd, TheTutorialFromStartUpToItsResult) {
    untilPlayScreen();
    auto s = screen();
    ASSERT_TRUE(s->tutorial);
    ASSERT_TRUE(KSFluidSynth::get().inited) << "the sound engine started on the way in";
    std::vector<std::string> texts;
    bool fireworks = false, sounded = false;
    // The loop normally ends with the change of scene; the count only keeps a stuck song from
    // running forever.
    for (int i = 0; i < 20000 && current() == KeylarkScreen::kName; ++i) {
        // Read before play(), so that a higher index afterwards proves that this very call played
        // a step.
        const int step = s->lane->currentStepIndex;
        play();
        if (!sounded && s->lane->currentStepIndex > step) {
            // The first star played sounds through the synthesizer.
            EXPECT_GT(peak(0.3), 1e-3f);
            sounded = true;
        }
        frame();
        // A text is added only when it differs from the last one, so a message that stays up for
        // many frames counts once and the list can be compared with the whole tutorial in order.
        if (s->tutorialText && !s->tutorialText->isDestroyed() &&
            (texts.empty() || texts.back() != s->tutorialText->text()))
            texts.push_back(s->tutorialText->text());
        fireworks = fireworks || EffectFirework::get().running();
    }
    EXPECT_EQ(current(), "ResultScene");
    EXPECT_TRUE(sounded);
    EXPECT_EQ(texts, std::vector<std::string>(KeylarkScreen::tutorialMessages.begin(),
                                              KeylarkScreen::tutorialMessages.end()));
    EXPECT_FALSE(fireworks);
    EXPECT_EQ(tutorialBegins, 1);
    EXPECT_EQ(tutorialCompletes, 1);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().scene, "ResultScene");
    const auto result = readParams<ResultParams>(entries.back().params);
    ASSERT_TRUE(result.songData);
    EXPECT_EQ(result.songData->songId, "Twinkle_tutorial");
    EXPECT_EQ(result.songData->difficult, 3);
    EXPECT_GT(result.score, 0);
    EXPECT_GT(result.onTime, 0.9);
    EXPECT_LE(result.noteHit, 1);
    frames(1100);
    EXPECT_EQ(Application::get().sky->bgGroup->y, 640) << "the sky went up";
    auto shown = std::dynamic_pointer_cast<ResultScene>(Storyboard::get().getScene("ResultScene"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->shownLines().at(1), "Twinkle Twinkle Little Star - Hard");
}

TEST_F(GameEndToEnd, ASongPausedResumedRestartedAndPlayedToTheFireworks) {
    untilPlayScreen();
    Application::get().inTutorial = false;  // as the tutorial's reward screen leaves it
    Storyboard::get().gotoScene(SongBookScene::kName);
    frames(100);

    struct Run {
        double lateMs;
        int stars = 0;
        std::int64_t score = 0;
    };
    // Only the delay is given here; stars and score are filled in when the fireworks start, for
    // the comparison of the two runs at the end.
    Run runs[] = {{0}, {300}};
    for (Run& r : runs) {
        SCOPED_TRACE(r.lateMs);
        // Otherwise the first run's result entry could pass for the second's.
        entries.clear();
        enterSong("WeWishYouAMerryChristmas", 2);
        auto s = screen();
        const engine::Point pause = centreOf(*s->pauseButton);
        auto untilStep = [&](int index) {
            for (int i = 0; i < 3000 && s->lane->currentStepIndex < index; ++i) {
                play(r.lateMs);
                frame();
            }
        };
        // Pause and Resume, then pause and Restart.
        untilStep(6);
        harness->tap(pause.x, pause.y);
        // Long enough for the menu to finish its entrance, so that the tap that follows meets a
        // button at rest.
        frames(1700);
        ASSERT_NE(s->pausedUI, nullptr);
        harness->tap(720, 320);  // Resume
        frames(1200);
        EXPECT_EQ(s->pausedUI, nullptr);
        // No step was played while the menu was up or leaving, so the lane still waits at the
        // sixth.
        EXPECT_EQ(s->lane->currentStepIndex, 6);
        untilStep(10);
        // The late run may have earned nothing by now, so its bound of -1 admits a score of 0.
        EXPECT_GT(s->totalScore, r.lateMs ? -1 : 0);
        harness->tap(pause.x, pause.y);
        frames(1700);
        harness->tap(480, 320);  // Restart
        frames(1200);
        EXPECT_EQ(s->totalScore, 0);
        EXPECT_EQ(s->lane->currentStepIndex, 1);

        bool fireworks = false;
        for (int i = 0; i < 12000 && current() == KeylarkScreen::kName; ++i) {
            play(r.lateMs);
            frame();
            // Score and stars are taken on the first frame of the fireworks, while the play screen
            // is still current, and the score is later held against the one handed to the result
            // scene.
            if (EffectFirework::get().running() && !fireworks) {
                fireworks = true;
                r.stars = s->scoreInStar;
                r.score = s->totalScore;
                int lit = 0;
                for (const auto& star : s->stars)
                    lit += star->active->isVisible ? 1 : 0;
                EXPECT_EQ(lit, r.stars);
            }
        }
        EXPECT_TRUE(fireworks);
        EXPECT_EQ(current(), "ResultScene");
        ASSERT_FALSE(entries.empty());
        const auto result = readParams<ResultParams>(entries.back().params);
        ASSERT_TRUE(result.songData);
        EXPECT_EQ(result.songData->songId, "WeWishYouAMerryChristmas");
        EXPECT_EQ(result.songData->difficult, 2);
        EXPECT_EQ(result.score, r.score);
        frames(1100);
    }
    EXPECT_EQ(runs[0].stars, 3) << "played well";
    EXPECT_LT(runs[1].stars, runs[0].stars) << "played badly";
    EXPECT_LT(runs[1].score, runs[0].score);
    // Both runs began by way of the tutorial, but it was left before its end.
    EXPECT_EQ(tutorialCompletes, 0);
}
