// The play screen with the lane's events fed in, on the manual clock.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "PlayFixture.h"
#include "ScreenFixture.h"
#include "play/BeatEffect.h"
#include "play/CircleProgress.h"
#include "play/EffectComet.h"
#include "play/StarScore.h"

using nlohmann::json;

namespace {

// Fixture that puts the play screen on the storyboard and records the scenes about to be entered.
// Tests mostly speak to the screen through the lane's events, so scores and misses arrive without
// any star being pressed.
class PlayScreenTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        makeSky(Sky::lowerView);
        // The new hook must call the one it replaces, but that one is known only once
        // setNewSceneHook returns. The lambda therefore captures a shared slot, which the
        // assignment fills afterwards.
        auto previous = std::make_shared<Storyboard::NewSceneHook>();
        *previous = Storyboard::get().setNewSceneHook([this, previous](StoryboardScene& s) {
            if (*previous) (*previous)(s);
            s.sceneEvents.connect([this](const StoryboardEvent& e) {
                // Name and parameters are kept, so a test can see both where the screen went and
                // what it handed over.
                if (e.name == "willEnterScene") entries.push_back({e.sceneName, e.params});
            });
        });
    }

    // Forty one-note steps a quarter note apart from 2.5 s on, as a
    // downloaded song.
    SongEntry song(int difficult = 2, const std::string& id = "tune") {
        playtest::MidiWriter midi;
        auto& melody = midi.track("melody");
        // At 480 ticks a quarter the first step at 2400 leaves 2.5 s in which no step waits on the
        // line and disturbs a test.
        for (int i = 0; i < 40; ++i)
            melody.note(2400 + 480 * i, 400, 60 + i % 12);
        midi.track("piano").note(0, 400, 48);
        // The file goes under songs/ by its id, which is how an entry without a fileName is found.
        midi.save(docs / "songs" / id);
        SongEntry s;
        s.songId = id;
        s.title = "A Tune";
        s.artist = "Nobody";
        s.difficult = difficult;
        return s;
    }

    // Enters the screen and runs one frame. The cast yields null if the storyboard holds no such
    // scene after that frame.
    std::shared_ptr<KeylarkScreen> enter(PlayParams params) {
        Storyboard::get().gotoScene(KeylarkScreen::kName, {"", 0, params});
        tick(16);
        return std::dynamic_pointer_cast<KeylarkScreen>(
            Storyboard::get().getScene(KeylarkScreen::kName));
    }

    // Reports a judged step as the lane would, without moving the lane. Score, chain and HUD stars
    // react inside this call, so they can be checked without a further frame.
    void score(KeylarkScreen& s, int accuracy, int size = 1) {
        s.lane->events.onScore.emit({accuracy, "Great", size});
    }
    void scoreSteps(KeylarkScreen& s, int n) {
        for (int i = 0; i < n; ++i)
            score(s, 100);
    }
    // Stars are numbered from 1 here and stored from 0.
    static bool lit(const KeylarkScreen& s, int i) {
        return s.stars[std::size_t(i - 1)]->active->isVisible;
    }

    struct Entry {
        std::string scene;
        json params;
    };
    std::vector<Entry> entries;
};

// Middle of the object in screen coordinates, which is what a tap needs whatever groups the object
// sits in.
engine::Point centreOf(const engine::DisplayObject& o) {
    const auto b = o.contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

}  // namespace

TEST_F(PlayScreenTest, BuildsTheViewAndStartsTheSong) {
    auto s = enter({song()});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->titleText->text(), "A Tune");
    EXPECT_EQ(s->artistText->text(), "Nobody");
    EXPECT_TRUE(s->lane->data);
    EXPECT_TRUE(s->lane->isPlaying());
    EXPECT_FALSE(s->lane->autoPlay);
    // 40 points a note is what full accuracy earns at x4, 1 * 100 * 4 / 10. Less the fixed 600
    // this gives 1000 for the forty notes.
    EXPECT_EQ(s->maxScore, 40 * 40 - 600);
    EXPECT_EQ(Application::get().getMaxSongScore("tune", 2), 40 * 40 - 600) << "stored";
    EXPECT_TRUE(harness->input().isMultitouch());
    EXPECT_FLOAT_EQ(s->lane->y, 640 - 150);
    // The comet flies in the sky between its background and its stars.
    EXPECT_EQ(Application::get().sky->child(1).get(), s->comet.get());
    // The HUD in its corners; the ring over the end of the score's plate.
    const auto pause = s->pauseButton->contentBounds();
    EXPECT_FLOAT_EQ(pause.xMin, 20);
    EXPECT_FLOAT_EQ(pause.yMin, 10);
    const auto combo = s->comboGroup->contentBounds();
    EXPECT_FLOAT_EQ(combo.xMax, 950);
    EXPECT_FLOAT_EQ(combo.yMin, 10);
    // Later children are drawn over earlier ones, so the order in the view is what keeps the ring
    // on top of the plate.
    EXPECT_GT(*s->view()->indexOf(s->comboGroup.get()), *s->view()->indexOf(s->scoreGroup.get()));
    EXPECT_NEAR(s->scoreText->contentBounds().xMax, s->comboRing->contentBounds().xMin - 16, 0.5);

    // Reporting the key as handled keeps the platform from acting on it; the song simply plays on.
    EXPECT_TRUE(harness->key("back", engine::KeyPhase::Up)) << "the back key is taken";
    EXPECT_EQ(Storyboard::get().getCurrentSceneName(), KeylarkScreen::kName);
    EXPECT_TRUE(s->lane->isPlaying());
}

TEST_F(PlayScreenTest, PointsAreSizeTimesAccuracyTimesTheMultiplierOverTen) {
    struct Case {
        int gain, size, accuracy;
        std::int64_t points;
    };
    // The result carries no fraction: 2 * 3 * 87 / 10 = 52.2 gives 52, and 4 * 4 * 99 / 10 = 158.4
    // gives 158.
    const Case cases[] = {{2, 3, 87, 52}, {2, 3, 0, 0}, {1, 1, 100, 10}, {4, 4, 99, 158}};
    auto s = enter({song()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.accuracy);
        // The gain set by hand holds for this one step, since the step then works out a new one
        // from the chain. Chain 0 at the start keeps the cases independent of each other.
        s->scoreGain = c.gain;
        s->chain = 0;
        const auto before = s->totalScore;
        score(*s, c.accuracy, c.size);
        EXPECT_EQ(s->totalScore - before, c.points);
        EXPECT_EQ(s->chain, 1) << "every judged step raises the chain";
        EXPECT_EQ(s->scoreText->text(), std::to_string(s->totalScore));
    }
}

TEST_F(PlayScreenTest, TheChainSetsTheMultiplierAndTheRing) {
    struct Case {
        int chain, gain;
        double level;
        std::int64_t lastPoints;
    };
    // The multiplier rises at chains of 10, 30 and 60, and the ring shows the way to the next
    // rise: 9 of 10 is 0.9, and 11 is one of the 20 steps up to 30, so 0.05. At 60 there is no
    // further rise and the ring is full.
    const Case cases[] = {
        {9, 1, 0.9, 10}, {10, 2, 0, 10}, {11, 2, 0.05, 20}, {30, 3, 0, 20}, {60, 4, 1, 30}};
    auto s = enter({song()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chain);
        std::int64_t last = 0;
        // The chain carries on from the case before, so the cases must stand in rising order.
        while (s->chain < c.chain) {
            const auto before = s->totalScore;
            score(*s, 100);
            last = s->totalScore - before;
            tick(20);
        }
        // The ring moves to its level over time, so it is read only after it has settled.
        run(450);
        EXPECT_EQ(s->scoreGain, c.gain);
        EXPECT_EQ(s->multiplierText->text(), "x" + std::to_string(c.gain));
        EXPECT_NEAR(s->comboRing->shownLevel(), c.level, 1e-9);
        EXPECT_EQ(last, c.lastPoints) << "scored at the multiplier from before the step";
    }

    // A miss at x4: back to x1, the ring empties in 200 ms and refills from 0.
    run(100);  // the zoom copy of x4 has gone
    // Counted once the old copy is gone, otherwise its going could hide the copy that the miss
    // adds.
    const std::size_t children = s->comboGroup->numChildren();
    s->lane->events.onMiss.emit({"Too Far Left"});
    EXPECT_EQ(s->chain, 0);
    EXPECT_EQ(s->scoreGain, 1);
    EXPECT_EQ(s->multiplierText->text(), "x1");
    EXPECT_EQ(s->comboGroup->numChildren(), children + 1) << "the text's zoom copy";
    EXPECT_EQ(s->beat->textStatus->text(), "Too Far Left");
    run(100);
    // Half of the 200 ms has run, so about half of the ring is left; the wide tolerance allows for
    // the length of a frame.
    EXPECT_NEAR(s->comboRing->shownLevel(), 0.5, 0.1);
    run(120);
    EXPECT_EQ(s->comboRing->shownLevel(), 0);
    run(300);
    EXPECT_EQ(s->comboGroup->numChildren(), children) << "the copy went";
    const auto before = s->totalScore;
    score(*s, 100);
    EXPECT_EQ(s->totalScore - before, 10);
    run(450);
    EXPECT_NEAR(s->comboRing->shownLevel(), 0.1, 1e-9);
}

TEST_F(PlayScreenTest, HudStarsLightByTheStarValueOfTheScore) {
    // Two star values passed in one step: only the higher one lights.
    auto s = enter({song()});
    s->maxScore = 300;
    // The forced x4 lasts for one step because the chain is still short: that step gives 4 * 4 *
    // 100 / 10 = 160, and the next, back at x1, adds 40.
    s->scoreGain = 4;
    score(*s, 100, 4);  // 160 of 300: 2.5 stars
    EXPECT_EQ(s->scoreInStar, 2);
    EXPECT_FALSE(lit(*s, 1));
    EXPECT_TRUE(lit(*s, 2));
    EXPECT_FALSE(lit(*s, 3));
    // Lets the landing copy of the first star go, so that the child count below is steady.
    run(600);
    const std::size_t children = s->scoreGroup->numChildren();
    score(*s, 100, 4);  // at x1 again: 200 of 300, 3 stars
    EXPECT_TRUE(lit(*s, 3));
    EXPECT_EQ(s->scoreGroup->numChildren(), children + 1) << "the landing copy";
    run(550);
    EXPECT_EQ(s->scoreGroup->numChildren(), children);

    // Practice: points count, no star lights; no maximum: none either.
    for (std::optional<std::int64_t> maximum : {std::optional<std::int64_t>(300), {}}) {
        // Leaving first makes the next enter build a fresh screen, with score and stars at zero.
        Storyboard::get().gotoScene(SongBookScene::kName);
        tick(16);
        // With a maximum the song is entered as practice, difficulty 0, and without one it is
        // graded, so each run has a single reason for its dark stars.
        auto p = enter({song(maximum ? 0 : 2)});
        p->maxScore = maximum;
        p->scoreGain = 4;
        score(*p, 100, 4);
        score(*p, 100, 4);
        EXPECT_EQ(p->totalScore, 200);
        EXPECT_EQ(p->scoreInStar, 0);
        for (int i = 1; i <= 3; ++i)
            EXPECT_FALSE(lit(*p, i));
    }
}

TEST_F(PlayScreenTest, TheTutorialTextsComeTwoAtATime) {
    Application::get().inTutorial = true;
    // Taken before entering, because the texts are timed from then and enter already runs a frame
    // of 16 ms.
    const double start = now();
    auto s = enter({LoadingScene::tutorialSong()});
    ASSERT_TRUE(s->tutorial);
    EXPECT_FLOAT_EQ(s->songBox->alpha, 0);
    EXPECT_FALSE(s->beat->isVisible);
    EXPECT_FALSE(s->pauseButton->isEnabled);
    EXPECT_EQ(tutorialBegins, 1);
    // Moves to an absolute time since entering, so the checks read as a timeline and small
    // overshoots do not add up.
    auto at = [&](double ms) {
        while (now() - start < ms)
            tick(10);
    };
    // Empty when no text is up, so the comparison fails instead of reading through a null pointer.
    auto shown = [&] { return s->tutorialText ? s->tutorialText->text() : std::string(); };
    EXPECT_EQ(shown(), "Welcome to Keylark");
    EXPECT_LT(s->tutorialText->alpha, 0.05f) << "rising in";
    at(500);
    EXPECT_FLOAT_EQ(s->tutorialText->alpha, 1);
    EXPECT_FLOAT_EQ(s->tutorialText->y, 320);
    at(990);
    EXPECT_FALSE(s->lane->isPlaying());
    at(1020);
    EXPECT_TRUE(s->lane->isPlaying()) << "the lane starts after 1000 ms";
    at(1490);
    EXPECT_EQ(shown(), "Welcome to Keylark");
    at(1510);
    EXPECT_EQ(shown(), KeylarkScreen::tutorialMessages[1]);
    // A scored step brings one text, and the next follows by itself 1500 ms later. Counted from 0,
    // round k shows texts 2 + 2k and 3 + 2k, so after the two opening texts the last round brings
    // 8 at 12000 ms and 9 at 13500.
    for (int k = 0; k < 4; ++k) {
        const double t = 3000.0 * (k + 1);
        at(t);
        score(*s, 100);
        EXPECT_EQ(shown(), KeylarkScreen::tutorialMessages[std::size_t(2 + 2 * k)]);
        at(t + 1510);
        EXPECT_EQ(shown(), KeylarkScreen::tutorialMessages[std::size_t(3 + 2 * k)]);
    }
    EXPECT_FALSE(s->tutorialCompleted);
    // The tenth text arrives at 13500 and takes 500 ms to become opaque, so completion falls at
    // 14000.
    at(13500 + 510);
    EXPECT_TRUE(s->tutorialCompleted) << "once the tenth text is opaque";
    score(*s, 100);  // a scored step after the tenth text brings nothing
    at(15900);
    EXPECT_EQ(shown(), KeylarkScreen::tutorialMessages[9]);
    EXPECT_FLOAT_EQ(s->tutorialText->alpha, 1);
    EXPECT_FALSE(s->beat->isVisible);
    // The HUD comes 2000 ms after completion. The text is gone 500 ms later, while the song box
    // takes 1000 to fade in, so it is past 0.4 at 16520 and full at 17020.
    at(16020);
    EXPECT_TRUE(s->beat->isVisible);
    at(16520);
    EXPECT_TRUE(s->tutorialText->isDestroyed());
    EXPECT_GT(s->songBox->alpha, 0.4f);
    at(17020);
    EXPECT_FLOAT_EQ(s->songBox->alpha, 1);
    EXPECT_FALSE(s->pauseButton->isEnabled) << "the pause button stays off";
}

TEST_F(PlayScreenTest, LeavingCancelsTheScreensTimers) {
    Application::get().inTutorial = true;
    // The count from before entering is the base, so timers that do not belong to the screen do
    // not upset the test.
    const std::size_t pending = zirvo::ManagedTimers::get().managedCount();
    auto s = enter({LoadingScene::tutorialSong()});
    run(300);
    // The two are the lane start due at 1000 ms and the second text due at 1500; at 300 neither
    // has fired.
    EXPECT_EQ(zirvo::ManagedTimers::get().managedCount(), pending + 2);
    Storyboard::get().gotoScene(SongBookScene::kName);
    // No frame runs between leaving and this check, so cancelling has to be part of leaving
    // itself.
    EXPECT_EQ(zirvo::ManagedTimers::get().managedCount(), pending) << "cancelled";
    EXPECT_EQ(Storyboard::get().getScene(KeylarkScreen::kName), nullptr) << "removed";
    EXPECT_FALSE(harness->input().isMultitouch());
    run(3000);
    // The pointer s keeps the screen object alive after the storyboard has dropped it, which is
    // what allows these reads.
    EXPECT_FALSE(s->lane->isPlaying()) << "the 1000 ms start never came";
    // Counted from 1, the index names the text due next, so 2 means that just the first was shown.
    EXPECT_EQ(s->tutorialMessageIndex, 2) << "nor the second text";
    EXPECT_EQ(s->comet->parent(), nullptr);
}

TEST_F(PlayScreenTest, TheEndLeavesByDifficultyPreviewAndTutorial) {
    struct Case {
        const char* name;
        int difficult;
        bool preview, inTutorial;
        int points;  // fed in before the end, of a maximum of 100
        std::vector<double> rockets;
        double leaveAt;  // ms after the end
        const char* scene;
        bool slideDown;  // else slideLeft
    };
    // Outside the tutorial a rocket goes up for each star reached, and one if there is none: the
    // first 500 ms after the end, the others 1500 apart. The screen leaves 2500 ms after the last,
    // so two stars mean rockets at 500 and 2000 and leaving at 4500. Practice gets its rockets
    // from the score although it lights no HUD stars.
    const Case cases[] = {
        {"graded at 2 stars", 2, false, false, 50, {500, 2000}, 4500, "ResultScene", true},
        {"graded without a star value", 3, false, false, 0, {500}, 3000, "ResultScene", true},
        {"practice", 0, false, false, 70, {500, 2000, 3500}, 6000, "SongBookScene", false},
        {"preview", 1, true, false, 0, {500}, 3000, "SongBookScene", false},
        {"tutorial", 3, false, true, 50, {}, 0, "ResultScene", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Storyboard::get().gotoScene(SongBookScene::kName);
        run(20);
        Application::get().inTutorial = c.inTutorial;
        SongEntry entry = song(c.difficult);
        // The tutorial entry is found by its fileName, so it is pointed at the file that song has
        // just saved.
        if (c.inTutorial) {
            entry.tutorial = true;
            entry.fileName = "songs/tune";
        }
        auto s = enter({entry, c.preview});
        EXPECT_EQ(s->lane->autoPlay, c.preview);
        EXPECT_EQ(s->touch->isVisible, !c.preview);
        s->maxScore = 100;
        // A step gives 10 points as long as the multiplier is x1. The largest case, 70 points,
        // takes seven steps and stays below the chain of 10.
        for (int p = 0; p < c.points; p += 10)
            score(*s, 100);
        // Averages above 1 are sent as 1.
        s->lane->numTouchsToScreen = 1;
        // Seven notes to a single touch and a huge accuracy sum are there to push both averages
        // over 1.
        s->lane->totalNotes = 7;
        s->lane->totalAccuracy = 123456;
        const double onTime = std::min(s->lane->getOnTimeAverage(), 1.0);
        // Drops the entries made on the way in, so that what is found later comes from the end of
        // the song.
        entries.clear();
        const int begins = tutorialBegins;

        s->lane->events.playComplete.emit();
        EXPECT_FALSE(s->pauseButton->isEnabled);
        s->pause();
        EXPECT_EQ(s->pausedUI, nullptr) << "no pause once the song is over";
        std::vector<double> launches;
        const double end = now();
        // The launch sound marks the moment a rocket goes up. In the tutorial case no fireworks
        // are started, and the list stays empty.
        if (EffectFirework::get().running())
            EffectFirework::get().particles.setEmitSound("EmLauncher",
                                                         [&] { launches.push_back(now() - end); });
        EXPECT_EQ(s->fireworksStarted, !c.rockets.empty() || !c.inTutorial);
        // The bound of 10 s ends the loop if the screen does not leave.
        while (Storyboard::get().getCurrentSceneName() == KeylarkScreen::kName &&
               now() - end < 10000)
            tick(10);
        EXPECT_NEAR(now() - end, c.leaveAt, 10);
        EXPECT_EQ(launches, c.rockets);
        EXPECT_EQ(Storyboard::get().getCurrentSceneName(), c.scene);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].scene, c.scene);
        if (std::string(c.scene) == "ResultScene") {
            const auto r = readParams<ResultParams>(entries[0].params);
            ASSERT_TRUE(r.songData);
            EXPECT_EQ(r.songData->songId, "tune");
            EXPECT_EQ(r.songData->difficult, c.difficult);
            EXPECT_EQ(r.score, c.points);
            EXPECT_DOUBLE_EQ(r.onTime, onTime);
            EXPECT_DOUBLE_EQ(r.noteHit, 1);
        } else {
            EXPECT_TRUE(entries[0].params.is_null()) << entries[0].params.dump();
        }
        EXPECT_EQ(tutorialCompletes, c.inTutorial ? 1 : 0);
        EXPECT_EQ(tutorialBegins, begins);
        // The new scene slides in over 1000 ms while the sky pans up.
        run(500);
        auto next = Storyboard::get().getScene(c.scene)->view();
        if (c.slideDown) {
            // Halfway through, a scene sliding down is still above its place, and one sliding left
            // is still to the right of it.
            EXPECT_LT(next->y, 0);
            EXPECT_FLOAT_EQ(next->x, 0);
        } else {
            EXPECT_GT(next->x, 0);
        }
        EXPECT_TRUE(harness->scenes().isTransitioning());
        run(520);
        EXPECT_FALSE(harness->scenes().isTransitioning());
        EXPECT_FLOAT_EQ(Application::get().sky->bgGroup->y, 640);
        EXPECT_EQ(Storyboard::get().getScene(KeylarkScreen::kName), nullptr);
        EXPECT_FALSE(EffectFirework::get().running()) << "cleaned up once left";
        // The counter and the sky outlast the screen, so both are put back for the next case; a
        // duration of 0 moves the sky at once.
        tutorialCompletes = 0;
        Application::get().sky->moveDown(0);
    }
}

TEST_F(PlayScreenTest, PauseResumeAndRestart) {
    auto s = enter({song()});
    auto sky = Application::get().sky;
    // Ten steps at x1 and two at x2 give 140 points, over the maximum of 100, so the third star is
    // lit.
    s->maxScore = 100;
    scoreSteps(*s, 12);  // x2, a star lit
    run(500);
    ASSERT_GT(s->totalScore, 0);
    ASSERT_EQ(s->scoreGain, 2);
    ASSERT_TRUE(lit(*s, 3));
    const double playedBefore = s->lane->playTime;
    ASSERT_GT(playedBefore, 0);

    // Taken while the view is at rest, because pausing moves the view and the button with it. The
    // same point serves the second pause below.
    const engine::Point pause = centreOf(*s->pauseButton);
    harness->tap(pause.x, pause.y);
    ASSERT_NE(s->pausedUI, nullptr);
    EXPECT_FALSE(s->lane->isPlaying());
    EXPECT_FLOAT_EQ(s->lane->alpha, 0.25f);
    EXPECT_FALSE(s->touch->isVisible);
    EXPECT_TRUE(touchBlocker()->blocked());
    // The menu hangs one screen height above the view, so moving the view down by 640 brings the
    // menu onto the screen.
    EXPECT_FLOAT_EQ(s->pausedUI->y, -640);
    EXPECT_TRUE(harness->key("back", engine::KeyPhase::Up));
    run(500);
    EXPECT_FLOAT_EQ(s->view()->y, 640) << "the view slid down, the menu on screen";
    EXPECT_FLOAT_EQ(sky->bgGroup->y, 640) << "the sky moved up";
    EXPECT_TRUE(touchBlocker()->blocked()) << "until the menu has shown";
    run(1100);
    EXPECT_FALSE(touchBlocker()->blocked());
    EXPECT_TRUE(harness->key("back", engine::KeyPhase::Up));
    EXPECT_NE(s->pausedUI, nullptr) << "the back key changes nothing";

    // Resume: back where it stopped.
    harness->tap(720, 320);
    // Sent while the tapped choice is still being carried out; the score left standing below shows
    // that the first one won.
    s->pausedUI->onSelect("Restart");  // a second choice is not taken
    run(600 + 520);
    EXPECT_EQ(s->pausedUI, nullptr);
    EXPECT_FLOAT_EQ(s->view()->y, 0);
    EXPECT_FLOAT_EQ(sky->bgGroup->y, 0);
    EXPECT_FLOAT_EQ(s->lane->alpha, 1);
    EXPECT_TRUE(s->touch->isVisible);
    EXPECT_FALSE(touchBlocker()->blocked());
    EXPECT_TRUE(s->lane->isPlaying());
    // Had the clock run through the pause or the 1120 ms of the way back, it would be far more
    // than 100 ticks ahead.
    EXPECT_GE(s->lane->playTime, playedBefore) << "on from where it stopped";
    EXPECT_LT(s->lane->playTime, playedBefore + 100);
    EXPECT_GT(s->totalScore, 0) << "not restarted";

    // Restart: everything from the start.
    harness->tap(pause.x, pause.y);
    // Long enough for the menu to show and the touch blocker to let taps through again.
    run(1600);
    harness->tap(480, 320);
    run(600 + 520);
    EXPECT_EQ(s->totalScore, 0);
    EXPECT_EQ(s->scoreGain, 1);
    EXPECT_EQ(s->chain, 0);
    EXPECT_EQ(s->scoreInStar, 0);
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(lit(*s, i));
    EXPECT_EQ(s->scoreText->text(), "0");
    EXPECT_EQ(s->multiplierText->text(), "x1");
    EXPECT_EQ(s->comboRing->shownLevel(), 0);
    EXPECT_TRUE(s->lane->isPlaying());
    EXPECT_EQ(s->lane->currentStepIndex, 1);
    EXPECT_LT(s->lane->playTime, 100);
    EXPECT_FLOAT_EQ(s->lane->alpha, 1);
    // The 100 set by hand would have become 1000 if the restart had worked out the maximum anew.
    EXPECT_EQ(s->maxScore, 100) << "not computed again";
}

TEST_F(PlayScreenTest, TheMenuLeavesForTheSongBook) {
    for (const char* action : {"Songbook", "ChangeDifficulty"}) {
        SCOPED_TRACE(action);
        Storyboard::get().gotoScene(SongBookScene::kName);
        run(20);
        auto s = enter({song()});
        entries.clear();
        s->pause();
        run(1520);
        s->pausedUI->onSelect(action);
        run(620);
        EXPECT_FLOAT_EQ(s->view()->alpha, 0);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].scene, "SongBookScene");
        const auto p = readParams<SongBookParams>(entries[0].params);
        // Both choices fade the view and enter the song book, but only ChangeDifficulty passes the
        // song along for the book to focus on.
        EXPECT_EQ(p.focusToSong.has_value(), std::string(action) == "ChangeDifficulty");
        if (p.focusToSong) {
            EXPECT_EQ(p.focusToSong->songId, "tune");
        }
        run(520);
        EXPECT_EQ(Storyboard::get().getScene(KeylarkScreen::kName), nullptr);
    }
}

TEST_F(PlayScreenTest, WithoutAPlayableSongItReturnsToTheSongBook) {
    std::vector<engine::Alert> alerts;
    harness->answerAlerts([&](const engine::Alert& a) {
        alerts.push_back(a);
        return 0;
    });
    SongEntry missing;
    missing.songId = "nothing_here";
    missing.difficult = 1;
    // The first entry names a song that has no file, the second carries no song at all. Both end
    // in the song book, but just one alert is raised, the lane's for the file it can not load.
    for (const PlayParams& p : {PlayParams{missing}, PlayParams{}}) {
        entries.clear();
        enter(p);
        // The screen has already moved on within the single frame that enter runs.
        EXPECT_EQ(Storyboard::get().getCurrentSceneName(), "SongBookScene");
        run(520);
        EXPECT_EQ(Storyboard::get().getScene(KeylarkScreen::kName), nullptr);
    }
    ASSERT_EQ(alerts.size(), 1u) << "the lane says why";
    EXPECT_EQ(alerts[0].title, "Error");
}
