#pragma once
// A lane of the play screen's size (960 x 640, render range 640) in a normal
// play, with the events it sends counted and helpers to press its stars.
#include "PlayFixture.h"
#include "play/MusicNote.h"
#include "play/NotesRhythm.h"

namespace playtest {

class RhythmTest : public PlayTest {
  protected:
    void SetUp() override {
        PlayTest::SetUp();
        // Frames named after their pictures, so tests can tell colours apart.
        PlayFrames::setProvider([](const std::string& frame) {
            auto r = engine::Rect::create(60, 60);
            r->name = frame;
            return r;
        });
        lane = NotesRhythm::create({std::nullopt, 640.0});
        lane->autoPlay = false;
        lane->events.onScore.connect([this](const ScoreEvent& e) { scores.push_back(e); });
        lane->events.onMiss.connect([this](const MissEvent& e) { misses.push_back(e.message); });
        lane->events.playComplete.connect([this] { ++completes; });
        lane->events.progressChange.connect(
            [this](const ProgressEvent& e) { progress.push_back(e.progress); });
    }
    void TearDown() override {
        lane->unloadSong();
        lane.reset();
        MusicNote::setFactory(nullptr);
        PlayFrames::setProvider(nullptr);
        PlayTest::TearDown();
    }

    void load(const MidiWriter& midi, int difficult = 3) {
        lane->loadSong(saveSong(midi, "song", difficult));
    }

    MelodyStep& st(int index) { return *lane->step(index); }
    // The star sprite of a step's rank (from 1).
    std::shared_ptr<MusicNote> star(int index, std::size_t rank = 1) {
        const auto stars = NotesRhythm::starsOf(st(index));
        if (rank > stars.size()) return nullptr;
        return st(index).notes[stars[rank - 1]].object;
    }

    FingerPressEvent finger(engine::TouchPhase phase, float x, float y, const std::string& id) {
        return {0, x, y, phase, id};
    }
    void press(float x, float y, const std::string& id = "0") {
        lane->fingerPress(finger(engine::TouchPhase::Began, x, y, id));
    }
    void release(float x, float y, const std::string& id = "0") {
        lane->fingerPress(finger(engine::TouchPhase::Ended, x, y, id));
    }
    // Presses a star where it is now.
    void pressStar(int index, std::size_t rank = 1, const std::string& id = "0") {
        auto s = star(index, rank);
        ASSERT_TRUE(s) << "step " << index << " has no star " << rank;
        press(s->x, s->y, id);
    }
    // Runs frames until the step has reached the line (or completed there).
    void untilArrived(int index, double frameMs = 1) {
        for (int i = 0; i < 100000 && !st(index).reachCheckPoint && lane->isPlaying() &&
                        lane->currentStepIndex <= index;
             ++i)
            step(frameMs);
    }

    // Note-ons that reached the synthesizer, as keys.
    std::vector<int> noteOnKeys() const {
        std::vector<int> out;
        for (const auto& c : plugin->of("noteOn"))
            out.push_back(c.a);
        return out;
    }

    std::shared_ptr<NotesRhythm> lane;
    std::vector<ScoreEvent> scores;
    std::vector<std::optional<std::string>> misses;
    std::vector<double> progress;
    int completes = 0;
};

// A melody of one-note steps (pitch 60 + i) at the given ticks, and an empty
// second track, as a song file must have two.
inline MidiWriter melodyAt(const std::vector<std::int64_t>& ticks, std::int64_t duration = 120,
                           const std::string& name = "melody") {
    MidiWriter midi;
    auto& t = midi.track(name);
    for (std::size_t i = 0; i < ticks.size(); ++i)
        t.note(ticks[i], duration, 60 + int(i));
    midi.track("piano");
    return midi;
}

}  // namespace playtest
