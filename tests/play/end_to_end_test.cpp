// The tutorial song through the whole engine loop on a manual clock: the
// lane and the touch surface on the stage, touches injected where the stars
// are, the real synthesizer behind a recording plug-in.
#include <cmath>

#include "PlayFixture.h"
#include "engine/system/Files.h"
#include "engine/testing/Harness.h"
#include "play/MusicNote.h"
#include "play/NotesRhythm.h"
#include "play/TouchReceiver.h"

using playtest::MidiWriter;
using playtest::PluginCall;

namespace {

class PlayEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        docs_ =
            std::filesystem::temp_directory_path() / ("keylark-e2e-" + std::to_string(::getpid()));
        std::filesystem::create_directories(docs_);
        engine::Directories::setDocuments(docs_);
        harness_ = std::make_unique<engine::testing::Harness>();
        zirvo::ManagedTimers::reset();
        zirvo::utils::reset();
        zirvo::resetDevice();
        Application::reset();
        zirvo::TextureManager::reset();
        zirvo::TextureManager::loadAtlas("compressable2_hd");  // the stars' pictures
        engine::System::get().set(engine::Capability::Synthesizer, true);
        zirvo::SoundManager::reset();
        KSFluidSynth::reset();
        plugin_ = std::make_shared<playtest::RecordingPlugin>(makeEngineFluidPlugin());
        loadSoundModules(plugin_);

        // The loading scene's start of the sound engine.
        std::optional<bool> started, loaded;
        auto& sound = zirvo::SoundManager::get();
        sound.initSoundEngine([&](bool ok) { started = ok; });
        harness_->advance(150);
        sound.loadSound([&](bool ok) { loaded = ok; });
        harness_->advance(150);
        ASSERT_EQ(started, true);
        ASSERT_EQ(loaded, true);

        song_ = tutorialSong();
        lane_ = NotesRhythm::create({std::nullopt, 640.0});
        lane_->autoPlay = false;
        lane_->y = 640 - 150;  // the water line
        surface_ = TouchReceiver::create();
        harness_->stage().scenes()->insert(lane_);
        harness_->stage().scenes()->insert(surface_);
        surface_->initTouch();
        surface_->events.fingerPress.connect(
            [this](const FingerPressEvent& e) { lane_->fingerPress(e); });
        lane_->events.onScore.connect([this](const ScoreEvent& e) { scores_.push_back(e); });
        lane_->events.playComplete.connect([this] { ++completes_; });
        lane_->getMaxScore(song_, 3);
        lane_->loadSong(song_);
        ASSERT_TRUE(lane_->data);
    }

    void TearDown() override {
        if (lane_) lane_->unloadSong();
        zirvo::SoundManager::reset();
        KSFluidSynth::reset();
        lane_.reset();
        surface_.reset();
        harness_.reset();
        engine::System::get().clearOverrides();
        engine::Audio::reset();
        engine::Runtime::reset();
        zirvo::TextureManager::reset();
        engine::Directories::reset();
        std::error_code ec;
        std::filesystem::remove_all(docs_, ec);
    }

    // The game's tutorial song; where it is not built yet, one of its shape:
    // four lone steps of one to four stars, then quarter-note steps over a piano.
    SongEntry tutorialSong() {
        SongEntry s;
        s.songId = "Twinkle_tutorial";
        s.difficult = 3;
        if (engine::Files::exists(engine::Directories::resource() / "Twinkle_tutorial.mid")) {
            s.fileName = "Twinkle_tutorial.mid";
            s.baseDir = engine::BaseDir::Resource;
            s.tutorial = true;
            return s;
        }
        MidiWriter midi;
        midi.track("Twinkle").tempo(0, 625000);
        auto& m = midi.track("melody");
        auto& p = midi.track("piano");
        const int chord[] = {72, 76, 79, 84};
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i <= k; ++i)
                m.note(1920 * k, 1800, chord[i]);
        const int tune[] = {72, 72, 79, 79, 81, 81, 79, 77, 77, 76, 76, 74, 74, 72};
        for (int i = 0; i < 14; ++i) {
            const std::int64_t t = 11520 + 480 * i;
            m.note(t, 456, tune[i]);
            p.note(t, 228, 48, 60, 1).note(t + 240, 228, 55, 60, 1);
        }
        midi.save(docs_ / "songs" / s.songId);
        return s;
    }

    MelodyStep& current() { return *lane_->step(lane_->currentStepIndex); }

    // One frame; then, when the current step is on the line, a tap on each of
    // its stars (all fingers down, then all up).
    void frame(bool tap) {
        harness_->step(1000.0 / 60);
        if (tap && lane_->data && !lane_->isComplete() && current().reachCheckPoint) tapStep();
    }
    void tapStep() {
        std::vector<engine::Point> points;
        for (auto i : NotesRhythm::starsOf(current())) {
            const auto& star = current().notes[i].object;
            ASSERT_TRUE(star);
            points.push_back(lane_->localToContent({star->x, star->y}));
        }
        for (std::size_t k = 0; k < points.size(); ++k)
            harness_->press(points[k].x, points[k].y, engine::TouchId(k + 1));
        for (std::size_t k = 0; k < points.size(); ++k)
            harness_->release(points[k].x, points[k].y, engine::TouchId(k + 1));
    }

    double tempoAt(std::int64_t tick) const {
        std::uint32_t us = lane_->data->tempo_events.front().tempo;
        for (const auto& t : lane_->data->tempo_events)
            if (t.tick <= tick) us = t.tempo;
        return us;
    }
    double ticksToMs(double ticks, std::int64_t at) const {
        return ticks * tempoAt(at) / (1000.0 * lane_->data->tick_per_beat);
    }

    std::filesystem::path docs_;
    std::unique_ptr<engine::testing::Harness> harness_;
    std::shared_ptr<playtest::RecordingPlugin> plugin_;
    SongEntry song_;
    std::shared_ptr<NotesRhythm> lane_;
    std::shared_ptr<TouchReceiver> surface_;
    std::vector<ScoreEvent> scores_;
    int completes_ = 0;
};

TEST_F(PlayEndToEnd, APlayerOnTimeCompletesEveryStepAndTheAccompanimentFollows) {
    const SongPlayData data = *lane_->data;  // the notes as loaded, sorted by the engine
    const int melodyChannel = data.tracks_channel.at("melody");
    const double startedAt = harness_->clock().now();
    lane_->start();
    for (int i = 0; i < 6000 && !completes_; ++i)
        frame(true);

    ASSERT_EQ(completes_, 1);
    ASSERT_EQ(scores_.size(), data.melody.size());  // every step has stars
    for (const auto& s : scores_)
        EXPECT_EQ(s.accuracy, 100);

    // The melody reached the synthesizer step by step, each star as pressed.
    std::vector<PluginCall> melodyOns;
    for (const auto& c : plugin_->of("noteOn"))
        if (c.channel == melodyChannel) melodyOns.push_back(c);
    std::vector<int> melody, expectedMelody;
    for (const auto& c : melodyOns)
        melody.push_back(c.a);
    std::vector<double> pressedAt;  // the first star of each step
    for (const auto& s : data.melody) {
        if (expectedMelody.size() < melodyOns.size())
            pressedAt.push_back(melodyOns[expectedMelody.size()].at);
        for (const auto& n : s.notes)
            expectedMelody.push_back(n.pitch);
    }
    EXPECT_EQ(melody, expectedMelody);
    ASSERT_EQ(pressedAt.size(), data.melody.size());

    // The accompaniment: the intro from the start, each step's notes from
    // its first star at the step's rate; what a later step's accompaniment
    // cancels, and what the end cuts off, never sounds.
    struct Expected {
        int key;
        double at;
        int velocity;
    };
    std::vector<Expected> expected;
    auto schedule = [&](const std::vector<AccompanimentNote>& notes, std::int64_t base, double from,
                        double rate, double until) {
        for (const auto& n : notes) {
            const double at = from + std::max(0.0, ticksToMs((n.start - base) * rate, base));
            if (at == from || at < until - 20)  // notes due at once sound at once
                expected.push_back({n.pitch, at, int(std::lround(n.velocity * 0.75))});
        }
    };
    auto cancelledBy = [&](std::size_t k) {  // when the next non-empty list is scheduled
        for (std::size_t j = k; j < data.melody.size(); ++j)
            if (!data.melody[j].accompaniment.empty()) return pressedAt[j];
        return pressedAt.back();
    };
    if (data.firstSection) schedule(*data.firstSection, 0, startedAt, 1, cancelledBy(0));
    for (std::size_t k = 0; k < data.melody.size(); ++k) {
        const auto& s = data.melody[k];
        double rate = 1;
        if (k > 0)
            rate = (pressedAt[k] - pressedAt[k - 1]) /
                   ticksToMs(double(s.tick - data.melody[k - 1].tick), s.tick);
        if (k + 1 < data.melody.size() &&
            double(data.melody[k + 1].tick - s.tick) > 2 * lane_->U / lane_->speed)
            rate = 1;
        rate = std::min(rate, 1.0);
        schedule(s.accompaniment, s.tick, pressedAt[k], rate,
                 k + 1 < data.melody.size() ? cancelledBy(k + 1) : pressedAt.back());
    }
    std::vector<PluginCall> heard;
    for (const auto& c : plugin_->of("noteOn"))
        if (c.channel != melodyChannel) heard.push_back(c);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(heard.size(), expected.size());
    std::vector<bool> used(heard.size());
    for (const auto& e : expected) {
        bool found = false;
        for (std::size_t h = 0; h < heard.size() && !found; ++h)
            if (!used[h] && heard[h].a == e.key && std::fabs(heard[h].at - e.at) <= 17 &&
                heard[h].b == e.velocity)
                found = used[h] = true;
        EXPECT_TRUE(found) << "key " << e.key << " at " << e.at - startedAt;
    }
}

TEST_F(PlayEndToEnd, AStepOnTheLineWaitsAndTheLaneFreezesWhenTheNextStepIsInReach) {
    // The first steps lie further apart than the lane shows: with nothing
    // else in reach the lane waits without freezing.
    const auto& melody = lane_->data->melody;
    ASSERT_GT(double(melody[1].tick - melody[0].tick), lane_->renderRangeInTime);
    lane_->start();
    for (int i = 0; i < 180; ++i)
        frame(false);
    EXPECT_TRUE(lane_->isPlaying());
    EXPECT_TRUE(lane_->allStepStopped);
    frame(true);
    EXPECT_EQ(lane_->currentStepIndex, 2);

    // Tap on time up to the first step whose next step is in reach, then stop.
    std::size_t k = 1;
    while (k + 1 < melody.size() &&
           double(melody[k].tick - melody[k - 1].tick) > lane_->renderRangeInTime)
        ++k;
    while (lane_->currentStepIndex < int(k))
        frame(true);
    MelodyStep& waiting = current();
    while (!waiting.reachCheckPoint)
        frame(false);
    const double reached = harness_->clock().now();
    while (lane_->isPlaying() && harness_->clock().now() - reached < 2000)
        frame(false);
    EXPECT_TRUE(lane_->waitForTap);
    EXPECT_NEAR(harness_->clock().now() - reached, 500, 1000.0 / 60 + 1);

    // The first tap plays the step and the lane moves on.
    const int index = lane_->currentStepIndex;
    tapStep();
    EXPECT_TRUE(lane_->isPlaying());
    EXPECT_EQ(lane_->currentStepIndex, index + 1);
    EXPECT_EQ(scores_.back().message, "Play Faster");
    const double y = *current().y;
    frame(false);
    EXPECT_GT(*current().y, y);
}

TEST_F(PlayEndToEnd, TheRealSynthesizerSoundsTheFirstSteps) {
    std::vector<float> buffer(2 * 22050);
    auto peak = [&] {
        engine::Audio::get().render(buffer.data(), 22050);
        float p = 0;
        for (float v : buffer)
            p = std::max(p, std::fabs(v));
        return p;
    };
    EXPECT_LT(peak(), 1e-4f);  // nothing asked yet
    lane_->start();
    while (lane_->currentStepIndex < 3)
        frame(true);
    EXPECT_GT(peak(), 1e-3f);
}

}  // namespace
