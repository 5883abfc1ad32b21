/*
 * Lets the steps of a song fall towards the line at y = 0 and decides when each one plays, waits
 * or freezes the lane. loadSong() prepares the data and the first step, start() hooks onFrame() to
 * the frame clock, and each frame turns elapsed milliseconds into ticks, handles arrival, creates
 * steps coming into range, moves them and checks for a freeze. A frozen lane is a stopped one with
 * waitForTap set, which nextStep() starts again. Steps are numbered from 1. Listeners and late
 * callbacks may meet a different song, so generation_ is compared before old data is touched.
 */
#include "play/NotesRhythm.h"

#include <algorithm>
#include <cmath>

#include "ZirvoUtils/FrameListener.h"
#include "ZirvoUtils/ManagedTimers.h"
#include "ZirvoUtils/device.h"
#include "engine/system/NativeServices.h"
#include "engine/system/System.h"
#include "frame/Application.h"
#include "play/MusicNote.h"

namespace {

constexpr int kLowestStar = 37, kHighestStar = 107;
// How long a step with stars may wait on the line before the lane stops.
constexpr double kFreezeMs = 500;

double now() {
    return engine::Runtime::get().now();
}

}  // namespace

std::shared_ptr<NotesRhythm> NotesRhythm::create(const NotesRhythmParams& params) {
    auto lane = std::make_shared<NotesRhythm>(params);
    lane->insert(lane->notesGroup);
    return lane;
}

NotesRhythm::NotesRhythm(const NotesRhythmParams& params) {
    const auto& device = zirvo::device();
    W = static_cast<float>(device.nativeWidth);
    H = static_cast<float>(device.nativeHeight);
    U = 100 * device.deviceScale;
    const auto& app = Application::get();
    const auto dpi = engine::System::get().info().horizontalDpi;
    // With a known dpi on Android the spacing is a physical 1.8 cm, elsewhere 1.5 units of U;
    // noteSpace is a percentage of it. Example: 254 dpi gives 180 px at 100.
    noteSpacing = (device.android && dpi ? 1.8 * *dpi / 2.54 : 1.5 * U) * app.noteSpace / 100;
    noteRadius = app.noteRadius;
    speed = params.speed.value_or(H / 180.0);
    renderRange = params.renderRange.value_or(2.0 * H);
    // Pixels divided by pixels per tick give ticks; it must be recomputed whenever speed changes,
    // as loadSong() does.
    renderRangeInTime = renderRange / speed;
    notesGroup = engine::Group::create();
}

NotesRhythm::~NotesRhythm() {
    if (frame_) frame_->remove();
    // A lane dropped without unloadSong leaves nothing sounding: held long
    // stars and queued note-offs end now (the sprites go with the group).
    if (data) {
        endHeldNotes();
        stopExtendedMusic();
    }
    for (auto h : musicPlayTimers)
        zirvo::timer::cancel(h);
}

std::weak_ptr<NotesRhythm> NotesRhythm::weakSelf() {
    return std::static_pointer_cast<NotesRhythm>(shared_from_this());
}

// The index counts from 1; anything outside the song, or no song, gives null, so callers can ask
// for the step after the last. The pointer is good until the song is unloaded.
MelodyStep* NotesRhythm::step(int index) {
    if (!data || index < 1 || index > stepCount()) return nullptr;
    return &data->melody[std::size_t(index - 1)];
}

const MelodyStep* NotesRhythm::step(int index) const {
    return const_cast<NotesRhythm*>(this)->step(index);
}

// Returns positions in step.notes, not the notes; notes without a star are left out, so the k-th
// entry is the k-th star.
std::vector<std::size_t> NotesRhythm::starsOf(const MelodyStep& step) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < step.notes.size(); ++i)
        if (!step.notes[i].playInGround) out.push_back(i);
    return out;
}

// ---- tick clock

std::uint32_t NotesRhythm::getCurrentTempo() const {
    // 500000 microseconds per beat is the MIDI default, 120 beats a minute.
    if (!data) return 500000;
    const auto& events = data->tempo_events;
    // currentTempoIndex counts from 1, hence the minus one below.
    const auto i = std::clamp<std::size_t>(std::size_t(currentTempoIndex), 1, events.size());
    return events[i - 1].tempo;
}

// Example: 16 ms at 480 ticks per beat and tempo 500000 are 15.36 ticks.
double NotesRhythm::msToTick(double ms) const {
    const int tpb = data ? data->tick_per_beat : 480;
    return ms * 1000 * tpb / getCurrentTempo();
}

double NotesRhythm::tickToMs(double ticks) const {
    const int tpb = data ? data->tick_per_beat : 480;
    return ticks * getCurrentTempo() / (1000.0 * tpb);
}

// Since the index counts from 1, using it unshifted addresses the next event. One call moves on by
// at most one event, so changes lying close together are taken over several frames.
void NotesRhythm::checkTempoChange(double tick) {
    if (!data) return;
    const auto& events = data->tempo_events;
    if (std::size_t(currentTempoIndex) < events.size() &&
        events[std::size_t(currentTempoIndex)].tick <= tick)
        ++currentTempoIndex;
}

double NotesRhythm::getSpeed(double distance) const {
    if (!wait2tap) return speed;
    return speed * (0.01 + 0.99 * std::min(distance, renderRange) / renderRange);
}

void NotesRhythm::slowDown(MelodyStep& s) {
    s.speed = getSpeed(std::fabs(s.y.value_or(0)));
}

// The song's average pitch lands in the middle, since (72 - 36) / 72 is one half; a pitch 12 above
// it lands at two thirds of W.
double NotesRhythm::pitchToX(double pitch) const {
    return W * (pitch + (72 - avgPitch) - 36) / 72;
}

// ---- loading

void NotesRhythm::loadSong(const SongEntry& song) {
    // The new song is read before the old one is unloaded, so a failed load leaves the current
    // song as it was.
    auto loaded = SongLoader::loadSongFromMIDI(song);
    // A song without melody steps has nothing to fall and nothing to judge:
    // it is refused like a file that cannot be read.
    if (!loaded || loaded->melody.empty()) {
        engine::NativeServices::get().showAlert(
            "Error", "Can not load song from file " + song.songId, {"OK"}, nullptr);
        return;
    }
    if (data) unloadSong();
    // Difficulty 0, or none given, allows one star per step.
    maxNotesPerStep = song.difficult.value_or(0) + 1;
    data = std::move(loaded.value());
    ++generation_;
    currentTempoIndex = 1;
    // The lane height equals two beats: with H 960 and 480 ticks per beat a star falls 1 px per
    // tick.
    speed = H / (2.0 * data->tick_per_beat);
    renderRangeInTime = renderRange / speed;
    melodyChannel = zirvo::SoundManager::get().setMIDITrackChannel(data->tracks_channel);

    long long pitchSum = 0, pitchCount = 0;
    for (auto& s : data->melody) {
        // Highest pitch first, because createNotesForStep() gives stars to the front of the list;
        // the stable sort keeps equal pitches in their loaded order.
        std::stable_sort(s.notes.begin(), s.notes.end(),
                         [](const StepNote& a, const StepNote& b) { return a.pitch > b.pitch; });
        for (const auto& n : s.notes)
            if (n.pitch >= 36 && n.pitch <= 108) {
                pitchSum += n.pitch;
                ++pitchCount;
            }
    }
    // Integer division drops the fraction; with no pitch in range, 72 leaves pitchToX() unshifted.
    avgPitch = pitchCount ? static_cast<int>(pitchSum / pitchCount) : 72;

    touchSlots.assign(data->melody.size() + 2, {});

    // The song ends when the longest note of the last step has rung out: a last tick of 9600 with
    // a note of 480 starting there gives 10080. Notes of earlier steps are not looked at.
    const MelodyStep& last = data->melody.back();
    std::int64_t ring = 0;
    for (const auto& n : last.notes)
        ring = std::max(ring, n.start + n.duration - last.tick);
    for (const auto& n : last.accompaniment)
        ring = std::max(ring, n.start + n.duration - last.tick);
    songDuration = static_cast<double>(last.tick + ring);

    numTouchsToScreen = 0;
    totalAccuracy = 0;
    totalNotes = 0;
    lastPlayedTime.reset();
    lastNote = false;
    playTime = 0;
    currentStepIndex = 1;
    wait2tap = waitForTap = allStepStopped = false;
    firstStart_ = true;

    MelodyStep& first = data->melody.front();
    createNotesForStep(first);
    // Placed so that it reaches the line at its own tick: tick 960 at 1 px per tick starts at
    // -960. Later steps are placed from their predecessors.
    placeStep(first, -static_cast<double>(first.tick) * speed);
}

void NotesRhythm::cleanUp() {
    if (!data) return;
    for (auto& s : data->melody)
        for (auto& n : s.notes)
            if (n.object) {
                n.object->stop();
                n.object->removeSelf();
                n.object.reset();
            }
}

// The order matters: the frame hook goes first so nothing advances, and data is reset last because
// cleanUp() needs it to find the sprites.
void NotesRhythm::unloadSong() {
    leaveFrame();
    if (data) {
        // Nothing of this song may sound once it is gone: queued note-offs
        // fire now, and note-ons still pending (paused ones too) are cancelled.
        releaseHeldStars(true);
        stopExtendedMusic();
    }
    stopMusicTimers();
    cleanUp();
    data.reset();
    // Fade-outs still running now see another number and leave the next song's notes alone.
    ++generation_;
}

// ---- start, stop, advance

void NotesRhythm::start() {
    if (!data || isComplete()) return;
    // Restarting the clock here keeps the time spent stopped out of the next frame's ticks.
    startTime = now();
    state = State::Playing;
    if (!frame_) {
        auto self = weakSelf();
        frame_ = zirvo::FrameListener::add([self](const engine::FrameEvent&) {
            if (auto s = self.lock()) s->onFrame();
        });
    }
    if (firstStart_) {
        firstStart_ = false;
        playFirstSection();
    }
    resumeTimers();
}

// Unlike stop(), this leaves timers and held stars alone.
void NotesRhythm::leaveFrame() {
    if (frame_) frame_->remove();
    frame_.reset();
    state = State::Stopped;
}

void NotesRhythm::stop() {
    leaveFrame();
    pauseTimers();
    // A hold whose release never comes (the surface is cleared on a pause)
    // must not keep the song waiting.
    if (!isComplete()) releaseHeldStars(true);
}

// Past the last step everything is stopped first and playComplete is sent last, because its
// listener may unload the song. If the lane froze waiting for this step, it starts again here.
void NotesRhythm::nextStep() {
    ++currentStepIndex;
    if (currentStepIndex > stepCount()) {
        stop();
        stopExtendedMusic();
        stopMusicTimers();
        events.playComplete.emit();
        return;
    }
    if (waitForTap) {
        waitForTap = false;
        start();
    }
}

void NotesRhythm::setVisibleRenderedNotes(bool visible) {
    for (int i = currentStepIndex; i <= stepCount(); ++i) {
        MelodyStep& s = *step(i);
        // Steps are rendered in order, so the first one without sprites ends the search.
        if (!s.rendered) break;
        for (auto& n : s.notes)
            if (n.object) n.object->isVisible = visible;
    }
}

// ---- stars

bool NotesRhythm::createNotesForStep(MelodyStep& s) {
    // False means the step already exists; callers place a step only on true, so a falling one is
    // not moved back.
    if (s.rendered) return false;
    int n = 0;
    for (std::size_t i = 0; i < s.notes.size(); ++i) {
        StepNote& note = s.notes[i];
        // The limit counts positions, not stars: with a limit of 2 and pitches 110, 70 and 60, the
        // first is too high, the third is past the limit, and one star remains.
        const bool star =
            int(i) < maxNotesPerStep && note.pitch >= kLowestStar && note.pitch <= kHighestStar;
        note.playInGround = !star;
        if (star) ++n;
    }
    s.numberNotesRendered = n;
    s.xLeft.reset();
    s.xRight.reset();

    if (n > 0) {
        // The mean takes in the notes without a star as well, so the group sits where the whole
        // chord lies.
        double mean = 0;
        for (const auto& note : s.notes)
            mean += note.pitch;
        mean /= static_cast<double>(s.notes.size());
        double c = pitchToX(mean);
        // Half the distance between the outer stars: three stars 150 px apart need their centre at
        // least 150 px from either edge.
        const double half = (n - 1) * noteSpacing / 2;
        if (c < half)
            c = half;
        else if (c > W - half)
            c = W - half;

        int rank = 0;
        for (std::size_t i = 0; i < s.notes.size(); ++i) {
            StepNote& note = s.notes[i];
            if (note.playInGround) continue;
            ++rank;
            MusicNoteParams p{note.pitch,   note.start,    note.duration,
                              note.channel, note.velocity, speed};
            auto sprite = MusicNote::create(p, std::min(n, 4));
            sprite->start();
            notesGroup->insert(0, sprite);
            sprite->stepIndex = s.index;
            sprite->noteIndex = i;
            // Three stars 150 px apart get offsets of -150, 0 and 150. As the notes are sorted
            // downward, the highest pitch is on the left.
            sprite->x = static_cast<float>(c + (rank - 0.5 - n / 2.0) * noteSpacing);
            sprite->y = static_cast<float>(s.y.value_or(0));
            note.object = sprite;
            ++totalNotes;
            s.xLeft = std::min(s.xLeft.value_or(sprite->x), sprite->x);
            s.xRight = std::max(s.xRight.value_or(sprite->x), sprite->x);
        }
    }
    s.speed = speed;
    // Steps without stars are marked too: they still fall and are played on arrival.
    s.rendered = true;
    return true;
}

void NotesRhythm::placeStep(MelodyStep& s, double y) {
    s.y = y;
    setNotesPositionByStep(s);
}

void NotesRhythm::setNotesPositionByStep(MelodyStep& s) {
    const auto y = static_cast<float>(s.y.value_or(0));
    for (auto& n : s.notes)
        if (n.object && !n.object->isDestroyed()) n.object->y = y;
}

// Creates the step after the current one, placed by its distance in ticks from the given step. The
// flag is cleared even if nothing is created, so movement resumes in the next frame.
void NotesRhythm::checkForCreateNextStep(MelodyStep& given) {
    allStepStopped = false;
    if (currentStepIndex >= stepCount()) return;
    MelodyStep& next = *step(currentStepIndex + 1);
    if (!createNotesForStep(next)) return;
    // Ticks past the line, negative while above it. With y -100, both speeds 1 and 480 ticks
    // between the steps, the next goes to -580; if the given step is slowed to 0.5 it has 200
    // ticks left, and the next goes to -680.
    const double ahead = given.speed > 0 ? given.y.value_or(0) / given.speed : 0;
    placeStep(next, -(static_cast<double>(next.tick - given.tick) - ahead) * speed);
}

void NotesRhythm::removeNote(StepNote& note) {
    if (note.object) note.object->removeSelf();
    note.object.reset();
}

void NotesRhythm::scoreNotesInStep(MelodyStep& s) {
    for (std::size_t i = 0; i < s.notes.size(); ++i) {
        StepNote& note = s.notes[i];
        // Marking each note as scored makes a repeated call harmless.
        if (!note.object || note.object->isDestroyed() || note.scored) continue;
        note.scored = true;
        note.object->scored = true;
        fadeAndRemove(s.index, note);
    }
}

// The fade ends later than this call, so the callback keeps the generation and two indices and
// looks the note up again instead of holding a reference into data that may be gone.
void NotesRhythm::fadeAndRemove(int stepIndex, StepNote& note) {
    if (!note.object) return;
    auto self = weakSelf();
    const auto generation = generation_;
    const auto noteIndex = note.object->noteIndex;
    note.object->onScore([self, generation, stepIndex, noteIndex] {
        auto s = self.lock();
        if (!s || s->generation_ != generation) return;
        if (MelodyStep* st = s->step(stepIndex); st && noteIndex < st->notes.size())
            s->removeNote(st->notes[noteIndex]);
    });
}

// ---- one frame

void NotesRhythm::onFrame() {
    if (!data) return;
    // A listener may unload and load a song inside an event: the frame then
    // ends, holding nothing of the old song.
    const auto generation = generation_;
    const double t = now();
    // The elapsed time is converted at the tempo valid before this frame; a change found below
    // counts from the next one.
    const double e_t = msToTick(t - startTime);
    startTime = t;
    playTime += e_t;
    checkTempoChange(playTime);
    checkTimers();
    events.progressChange.emit({songDuration > 0 ? playTime / songDuration : 1.0});
    // Besides changing the song, a listener may have stopped the lane.
    if (generation_ != generation || !data || !isPlaying()) return;

    const int c = std::min(currentStepIndex, stepCount());
    // At the first step P and C are the same step.
    const int p = currentStepIndex > 1 ? currentStepIndex - 1 : 1;
    MelodyStep& C = *step(c);
    MelodyStep& P = *step(p);
    // The clock, the timers and the progress above go on while nothing moves.
    if (allStepStopped) return;

    // Arrival.
    if (C.y && *C.y >= 0) {
        C.y = 0;
        // Without stars there is nothing to tap, so the step plays itself, as every step does in
        // autoPlay.
        if (C.numberNotesRendered == 0 || autoPlay) {
            playStepSound(C);
            scoreNotesInStep(C);
            allStepStopped = false;
            // The next step has to exist before nextStep() makes it the current one. This step is
            // at y 0, so the tick difference alone gives the position.
            if (MelodyStep* next = step(c + 1); next && createNotesForStep(*next))
                placeStep(*next, -static_cast<double>(next->tick - C.tick) * speed);
            nextStep();
            // The end of the song reaches listeners inside nextStep(); C and P may dangle after
            // that.
            if (generation_ != generation || !data || isComplete()) return;
        } else {
            // Stored in song ticks; a step with this mark is left out of the movement below.
            if (!C.reachCheckPoint) C.reachCheckPoint = playTime;
            wait2tap = true;
        }
    } else {
        wait2tap = false;
    }

    // Render window.
    int last = c;
    for (int i = c; i <= stepCount(); ++i) {
        // loadSong() has made the first step, and it has no predecessor to be placed from.
        if (i == 1) continue;
        MelodyStep& si = *step(i);
        // With the default range of two lane heights this is four beats ahead.
        if (static_cast<double>(si.tick - C.tick) > renderRangeInTime) break;
        last = i;
        MelodyStep& before = *step(i - 1);
        if (createNotesForStep(si))
            placeStep(si,
                      before.y.value_or(0) - static_cast<double>(si.tick - before.tick) * speed);
    }

    // Movement.
    bool moved = false;
    const bool pHeld = anyHolding(p);
    for (int i = std::max(1, c - 1); i <= last; ++i) {
        MelodyStep& si = *step(i);
        if (!si.rendered || si.reachCheckPoint) continue;
        // Each step slows by its own distance: at a quarter of the range it runs at 0.2575 of full
        // speed, so steps farther up catch up with those near the line.
        if (wait2tap)
            slowDown(si);
        else
            si.speed = speed;
        // A previous step with a held star stays where it is while the others run on.
        const double d = (i == currentStepIndex - 1 && pHeld) ? 0 : e_t * si.speed;
        double y = si.y.value_or(0) + d;
        // Landing is cut to exactly 0 here; the arrival branch above acts on it in the next frame.
        if (y >= 0) {
            y = 0;
            si.reachCheckPoint = playTime;
        }
        placeStep(si, y);
        moved = true;
    }

    // Held long stars shorten as the lane runs under them.
    const auto stars = starsOf(P);
    for (std::size_t k = 0; k < stars.size(); ++k) {
        // Touch slots count stars from 1, hence k + 1.
        const TouchSlot* sl = findSlot(p, k + 1);
        StepNote& note = P.notes[stars[k]];
        // The current step's speed is used, so a held bar shortens more slowly when the lane
        // slows.
        if (sl && sl->holding && note.object && note.object->isLong())
            note.object->shrinkTail(e_t * C.speed);
    }

    if (!moved) allStepStopped = true;

    // Freezing.
    if (C.reachCheckPoint) {
        // The wait is measured in clock milliseconds from the first frame that finds the step on
        // the line, not in song ticks.
        if (!C.reachedTime)
            C.reachedTime = t;
        else if (t - *C.reachedTime > kFreezeMs) {
            // Set along with the stop so that nextStep() knows it has to start the lane again.
            waitForTap = true;
            stop();
        }
    }
}
