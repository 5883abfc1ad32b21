#pragma once
// The falling-notes lane of the play screen. A loaded song's melody steps fall
// as stars onto the water line (local y = 0) on a clock of MIDI ticks that
// follows the song's tempo map. A step on the line waits for the player: the
// steps behind it slow down, and after 500 ms the whole lane stops until the
// step is played, so nothing passes the line unplayed. The same class judges
// presses and releases, completes and rates steps, and sounds the melody, the
// intro and each step's accompaniment, which follows the player's pace.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZirvoUtils/OOP.h"
#include "ZirvoUtils/SoundManager.h"
#include "engine/core/Signal.h"
#include "engine/display/DisplayObject.h"
#include "engine/runtime/Runtime.h"
#include "frame/Records.h"
#include "play/SongLoader.h"
#include "play/TouchReceiver.h"

namespace zirvo {
class FrameListener;
}
class MusicNote;

struct ProgressEvent {
    double progress = 0;  // play clock over the song's length; may pass 1
};

struct ScoreEvent {
    int accuracy = 0;     // 0 to 100
    std::string message;  // the rating word
    int size = 0;         // the step's star count
};

struct MissEvent {
    std::optional<std::string> message;  // "Play Slower", "Too Far Left", "Too Far Right"
};

// One star of one step, made when the star is first played.
struct TouchSlot {
    bool played = false;
    bool holding = false;  // a long star pressed and not yet released
    std::string id;        // the touch of the last press on it
};

// A note-off that waits on the play clock.
struct PendingNoteOff {
    double startTime = 0;  // play clock (ticks) when queued
    double duration = 0;   // ticks
    std::function<void()> callback;
};

struct NotesRhythmParams {
    std::optional<double> speed;        // px per tick; H / 180 when absent
    std::optional<double> renderRange;  // px; 2 H when absent
};

class NotesRhythm : public engine::Group, public zirvo::Object {
    ZIRVO_ROOT_CLASS(NotesRhythm)

  public:
    enum class State { Stopped, Playing };

    // Made through create(), which puts the parts in the group.
    static std::shared_ptr<NotesRhythm> create(const NotesRhythmParams& params = {});
    explicit NotesRhythm(const NotesRhythmParams& params);
    ~NotesRhythm() override;

    // ---- lane metrics
    float W, H;          // content size
    double U;            // lane unit: 100 x deviceScale
    double noteSpacing;  // px between neighbouring stars
    double noteRadius;   // percent; scales the hit box
    int maxNotesPerStep = 1;
    int avgPitch = 72;
    // Under each step index (1 to the step count + 1), one slot per star rank.
    std::vector<std::vector<std::optional<TouchSlot>>> touchSlots;

    double speed;              // px per tick
    double renderRange;        // px
    double renderRangeInTime;  // ticks
    State state = State::Stopped;
    bool autoPlay = true;  // every step completes by itself on the line
    std::shared_ptr<engine::Group> notesGroup;

    std::optional<SongPlayData> data;
    int currentTempoIndex = 1;
    double playTime = 0;      // ticks
    double startTime = 0;     // ms
    double songDuration = 0;  // ticks
    int currentStepIndex = 1;
    bool wait2tap = false;
    bool waitForTap = false;
    bool allStepStopped = false;
    std::optional<int> melodyChannel;

    // ---- judging counters
    int numTouchsToScreen = 0;
    int totalAccuracy = 0;
    int totalNotes = 0;
    bool lastNote = false;

    // ---- accompaniment
    std::vector<engine::TimerHandle> musicPlayTimers;  // pending note-ons
    std::vector<PendingNoteOff> playNoteOffTimers;
    std::optional<double> lastPlayedTime;  // ms

    struct Events {
        engine::Signal<const ProgressEvent&> progressChange;
        engine::Signal<> playComplete;
        engine::Signal<const ScoreEvent&> onScore;
        engine::Signal<const MissEvent&> onMiss;
    } events;

    // ---- lifecycle
    // Prepares a song for play; a song that cannot be loaded (or has no
    // melody) is refused with an alert and nothing changes.
    void loadSong(const SongEntry& song);
    // Stops, silences and cancels what is pending, removes the stars and drops the song.
    void unloadSong();
    void cleanUp();
    // Starts or resumes the play; nothing without a song or after its end.
    void start();
    // Stops the lane, pauses the accompaniment and ends every hold.
    void stop();
    void setVisibleRenderedNotes(bool visible);
    void nextStep();
    bool createNotesForStep(MelodyStep& step);
    void setNotesPositionByStep(MelodyStep& step);
    void checkForCreateNextStep(MelodyStep& step);
    void removeNote(StepNote& note);
    void scoreNotesInStep(MelodyStep& step);

    // ---- tick clock and lane
    void checkTempoChange(double tick);
    std::uint32_t getCurrentTempo() const;
    double msToTick(double ms) const;
    double tickToMs(double ticks) const;
    double getSpeed(double distance) const;
    void slowDown(MelodyStep& step);
    double pitchToX(double pitch) const;

    bool isPlaying() const { return state == State::Playing; }
    bool isComplete() const { return data && currentStepIndex > stepCount(); }
    int stepCount() const { return data ? static_cast<int>(data->melody.size()) : 0; }
    // Step `index` (from 1), or null.
    MelodyStep* step(int index);
    const MelodyStep* step(int index) const;
    // Indices into the step's notes of its stars, in rank order.
    static std::vector<std::size_t> starsOf(const MelodyStep& step);

    // ---- judging
    void fingerPress(const FingerPressEvent& e);
    struct Hit {
        int stepIndex;
        StepNote* note;
    };
    // The star under a lane point: the live, unscored star made last.
    std::optional<Hit> checkHit(float x, float y);
    struct Rating {
        int accuracy;
        std::string message;
    };
    Rating checkAccuracy(MelodyStep& step);
    void goNextStep(MelodyStep& step);
    bool isLastNote(int stepIndex) const;
    void onMiss(std::optional<std::string> message);
    // The maximum score at a difficulty 0 to 3, also stored; the stored one
    // when the song cannot be read.
    std::optional<std::int64_t> getMaxScore(const SongEntry& song, int difficulty);
    static std::int64_t computeMaxScore(const SongPlayData& data, int difficulty);
    double getOnTimeAverage() const;
    double getNoteHitAverage() const;

    // ---- accompaniment
    double playNoteSound(const StepNote& note);
    void playNoteOn(const StepNote& note, double factor = 1);
    void playNoteOn(const AccompanimentNote& note, double factor = 1);
    void playNoteOff(const StepNote& note);
    void playNoteOff(const AccompanimentNote& note);
    void playStepSound(MelodyStep& step);
    void prePlayStepMusic(MelodyStep& step);
    void playStepMusic(MelodyStep& step, double rate = 1);
    // The intro ("firstSection"), from tick 0 at the song's tempo.
    void playFirstSection();
    void startTimer(double durationTicks, std::function<void()> callback);
    void checkTimers();
    void stopExtendedMusic();
    void pauseTimers();
    void resumeTimers();
    void stopMusicTimers();

    // The copy the sound layer gets: duration (with the pedal's extension) in
    // ms at the tempo in force, velocity times the factor, rounded and kept
    // within 1 to 127 when scaled.
    zirvo::SoundNote soundNote(const StepNote& note, double factor = 1) const;
    zirvo::SoundNote soundNote(const AccompanimentNote& note, double factor = 1) const;

  private:
    void onFrame();
    void leaveFrame();
    void placeStep(MelodyStep& step, double y);
    void pressStar(MelodyStep& current, std::size_t rank, const FingerPressEvent& e);
    void playInstead(MelodyStep& current);
    void releaseStar(MelodyStep& step, std::size_t rank);
    void releaseHeldStars(bool silence);
    // Note-offs of the held long stars, their sprites left alone.
    void endHeldNotes();
    void fadeAndRemove(int stepIndex, StepNote& note);
    TouchSlot& slot(int stepIndex, std::size_t rank);
    const TouchSlot* findSlot(int stepIndex, std::size_t rank) const;
    bool anyHolding(int stepIndex) const;
    void scheduleMusic(const std::vector<AccompanimentNote>& notes, std::int64_t base, double rate);
    std::weak_ptr<NotesRhythm> weakSelf();

    std::shared_ptr<zirvo::FrameListener> frame_;
    bool firstStart_ = true;
    std::uint64_t generation_ = 0;  // which loaded song a pending callback belongs to
};
