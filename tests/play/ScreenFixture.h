#pragma once
// The game started headless on a manual clock without its first scene (the
// library, layouts, fonts, touch blocker and back key in place), the four
// atlases loaded and the play screen's random source seeded: for the play
// screen and its pieces. The sound layer is in sample mode without samples,
// so nothing sounds.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "ZirvoUtils/TextureManager.h"
#include "engine/testing/Harness.h"
#include "frame/GameFixture.h"
#include "frame/Main.h"
#include "play/PlayMetrics.h"
#include "play/Sky.h"

// A song of the development catalogue, as a download leaves it in the
// documents folder.
inline SongEntry downloadedDevSong(const std::filesystem::path& docs, const std::string& id,
                                   int difficult, std::string title, std::string artist) {
    std::filesystem::create_directories(docs / "songs");
    std::filesystem::copy_file(engine::Directories::resource() / "devdata" / "songs" / id,
                               docs / "songs" / id,
                               std::filesystem::copy_options::overwrite_existing);
    SongEntry s;
    s.songId = id;
    s.title = std::move(title);
    s.artist = std::move(artist);
    s.difficult = difficult;
    return s;
}

class ScreenTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::System::get().set(engine::Capability::Synthesizer, false);
        harness = std::make_unique<engine::testing::Harness>();
        game = std::make_unique<Main>(harness->app(), wireGame({.testMode = true}));
        for (const char* atlas : LoginScene::atlases)
            zirvo::TextureManager::loadAtlas(atlas, true);
        seedPlayRandom(7);
    }
    void TearDown() override {
        EffectFirework::reset();
        game.reset();
        harness.reset();
        GameTest::TearDown();
    }

    // The sky as the start-up makes it, in the stage's backdrop.
    std::shared_ptr<Sky> makeSky(const std::string& position = Sky::upperView) {
        auto sky = Sky::create({.position = position});
        harness->stage().backdrop()->insert(0, sky);
        Application::get().sky = sky;
        return sky;
    }

    // Time without drawing: the clock, then timers, the frame event and tweens.
    void tick(double ms) {
        harness->clock().step(ms);
        harness->runtime().update();
    }
    // Frames of 1000/60 ms (without drawing) until ms have passed.
    void run(double ms, double frame = 1000.0 / 60) {
        for (double left = ms; left > 1e-9; left -= frame)
            tick(std::min(left, frame));
    }
    double now() { return harness->clock().now(); }

    std::unique_ptr<engine::testing::Harness> harness;
    std::unique_ptr<Main> game;
};
