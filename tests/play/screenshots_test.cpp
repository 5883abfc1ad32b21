// Pictures of the play screen as players see it, drawn headless and kept in
// /tmp/keylark-look/ to be looked at: the tutorial's start, stars falling
// over each scenery, the pause menu and the fireworks.
#include <filesystem>

#include "ScreenFixture.h"
#include "play/EffectFirework.h"
#include "play/IngameBackground.h"
#include "play/PausedUI.h"

namespace {

const std::filesystem::path kShots = "/tmp/keylark-look";

// Holds the steps the picture tests share: a lower-view sky set up beforehand, then enter, run and
// shoot. The checks are coarse; the pictures themselves are meant for the eye.
class PlayShots : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        std::filesystem::create_directories(kShots);
        sky = makeSky(Sky::lowerView);
        sky->startEffect();
    }

    // An id other than the carol's gets the title and composer of the second song.
    SongEntry devSong(const std::string& id, int difficult) {
        const bool carol = id == "WeWishYouAMerryChristmas";
        return downloadedDevSong(docs.path(), id, difficult,
                                 carol ? "We Wish You a Merry Christmas" : "Jingle Bells",
                                 carol ? "Traditional" : "James Lord Pierpont");
    }

    // Seeds the random source so that the next scenery is the one asked for.
    static void nextScenery(int pick) {
        // Tries seeds from 1 upwards until the first draw from 1 to 3 is the wanted one. The pick
        // must lie in that range, or the loop never ends.
        for (std::uint32_t seed = 1;; ++seed) {
            seedPlayRandom(seed);
            if (randomInt(1, 3) != pick) continue;
            // The trial draw has used up the number, so the source is seeded again and the
            // screen's own draw gives the same pick. Nothing else may draw in between.
            seedPlayRandom(seed);
            return;
        }
    }

    // The frame after the change lets the screen start. The result is null if the scene found
    // under that name is of another type.
    std::shared_ptr<KeylarkScreen> enter(PlayParams params) {
        Storyboard::get().gotoScene(KeylarkScreen::kName, {"", 0, params});
        tick(16);
        return std::dynamic_pointer_cast<KeylarkScreen>(
            Storyboard::get().getScene(KeylarkScreen::kName));
    }
    void leave() {
        Storyboard::get().gotoScene(SongBookScene::kName);
        tick(16);
    }
    // A failed write is reported without stopping the test, so the pictures after it are still
    // taken.
    void shoot(const char* name) {
        EXPECT_TRUE(harness->screenshot((kShots / (std::string(name) + ".png")).string())) << name;
    }

    std::shared_ptr<Sky> sky;
};

}  // namespace

TEST_F(PlayShots, TheTutorialsStart) {
    Application::get().inTutorial = true;
    auto s = enter({LoadingScene::tutorialSong()});
    run(1200);
    EXPECT_EQ(s->scenery->name, "Island");
    // A point near the bottom of the screen, where the water lies.
    const engine::Pixel water = harness->pixel(480, 600);
    EXPECT_GT(water.b, water.r) << "the water shows";
    shoot("play_tutorial_start");
}

TEST_F(PlayShots, StarsFallOverEveryScenery) {
    const struct {
        int pick;
        const char* id;
        const char* shot;
    } cases[] = {{2, "WeWishYouAMerryChristmas", "play_city"},
                 {1, "JingleBells", "play_mountains"},
                 {3, "WeWishYouAMerryChristmas", "play_falling_stars"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        // Must come right before enter, because entering makes the scenery draw.
        nextScenery(c.pick);
        auto s = enter({devSong(c.id, 3)});
        // The score events are emitted on the lane directly, so no key has to be hit. The maximum
        // is set first so that they are counted against a known total.
        s->maxScore = 800;
        for (int i = 0; i < 14; ++i)
            s->lane->events.onScore.emit({96, "Perfect", 2});
        run(c.pick == 3 ? 2600 : 4500);
        EXPECT_GT(s->lane->notesGroup->numChildren(), 2u);
        shoot(c.shot);
        leave();
    }
}

TEST_F(PlayShots, ThePauseMenu) {
    nextScenery(2);
    auto s = enter({devSong("WeWishYouAMerryChristmas", 2)});
    run(3000);
    s->pause();
    run(1700);
    ASSERT_NE(s->pausedUI, nullptr);
    // The middle of the 960 by 640 screen. The sum of the three colours tells the button from a
    // dark backdrop without fixing its colour.
    const engine::Pixel button = harness->pixel(480, 320);
    EXPECT_GT(int(button.r) + button.g + button.b, 150) << "the Restart button shows";
    shoot("play_pause_menu");
}

TEST_F(PlayShots, TheFireworks) {
    nextScenery(1);
    auto s = enter({devSong("JingleBells", 2)});
    s->maxScore = 100;
    for (int i = 0; i < 10; ++i)
        s->lane->events.onScore.emit({100, "Perfect", 1});
    // unloadSong comes before playComplete, the event that sets off the fireworks checked next.
    s->lane->unloadSong();  // as at the song's end: no stars left
    s->lane->events.playComplete.emit();
    ASSERT_TRUE(EffectFirework::get().running());
    run(2300);
    EXPECT_GT(EffectFirework::get().particles.particleCount(), 40u);
    shoot("play_fireworks");
    // The second picture is taken 3800 ms after the end of the song, to catch a later moment of
    // the show.
    run(1500);
    shoot("play_fireworks_2");
}
