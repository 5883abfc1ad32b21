// The sound of the lane: melody notes with their length, the intro, each
// step's accompaniment (compressed when the player is ahead of the song) and
// the note-offs that wait on the play clock.
#include <algorithm>
#include <cmath>

#include "ZirvoUtils/ManagedTimers.h"
#include "play/NotesRhythm.h"

namespace {

// Hands the lane's notes to the sound layer as SoundNote copies. Melody notes go out at once,
// while scheduleMusic sounds the accompaniment that is due and puts the rest on millisecond timers
// in musicPlayTimers. Each accompaniment note-on queues its note-off in playNoteOffTimers, which
// is measured in ticks of playTime, so a note's end waits with the lane. checkTimers must
// therefore be called as playTime advances.
constexpr double kAccompanimentVelocity = 0.75;

double now() {
    return engine::Runtime::get().now();
}

double scaledVelocity(int velocity, double factor) {
    if (factor == 1) return velocity;
    // A scaled velocity stays a sounding one: 0 would be a note-off.
    return std::clamp(std::round(velocity * factor), 1.0, 127.0);
}

}  // namespace

zirvo::SoundNote NotesRhythm::soundNote(const StepNote& n, double factor) const {
    zirvo::SoundNote s;
    s.key = n.pitch;
    s.start = n.start;
    s.duration = tickToMs(static_cast<double>(n.duration + n.pedalExtension.value_or(0)));
    s.channel = n.channel;
    s.velocity = scaledVelocity(n.velocity, factor);
    return s;
}

zirvo::SoundNote NotesRhythm::soundNote(const AccompanimentNote& n, double factor) const {
    zirvo::SoundNote s;
    s.key = n.pitch;
    s.start = n.start;
    s.duration = tickToMs(static_cast<double>(n.duration + n.pedalExtension.value_or(0)));
    s.channel = n.channel;
    s.velocity = scaledVelocity(n.velocity, factor);
    s.track = n.track;
    return s;
}

double NotesRhythm::playNoteSound(const StepNote& note) {
    const zirvo::SoundNote copy = soundNote(note);
    zirvo::SoundManager::get().playNotebyId(copy);
    return copy.duration;
}

void NotesRhythm::playNoteOn(const StepNote& note, double factor) {
    zirvo::SoundManager::get().playNoteOn(soundNote(note, factor));
}

void NotesRhythm::playNoteOn(const AccompanimentNote& note, double factor) {
    zirvo::SoundManager::get().playNoteOn(soundNote(note, factor));
}

void NotesRhythm::playNoteOff(const StepNote& note) {
    zirvo::SoundManager::get().playNoteOff(soundNote(note));
}

void NotesRhythm::playNoteOff(const AccompanimentNote& note) {
    zirvo::SoundManager::get().playNoteOff(soundNote(note));
}

void NotesRhythm::playStepSound(MelodyStep& s) {
    for (const auto& n : s.notes)
        playNoteSound(n);
    // Each step's accompaniment sounds once per play.
    if (s.backgroundPlayed) return;
    prePlayStepMusic(s);
    s.backgroundPlayed = true;
}

void NotesRhythm::prePlayStepMusic(MelodyStep& s) {
    double r = 1;
    if (lastPlayedTime && s.index > 1) {
        const MelodyStep& before = *step(s.index - 1);
        const double songMs = tickToMs(static_cast<double>(s.tick - before.tick));
        // Time the player took over the time the song allows: 400 ms for a 500 ms gap gives 0.8.
        // Steps on the same tick keep 1, which avoids a division by zero.
        if (songMs > 0) r = (now() - *lastPlayedTime) / songMs;
    }
    if (const MelodyStep* next = step(s.index + 1);
        next && static_cast<double>(next->tick - s.tick) > 2 * U / speed)
        r = 1;
    // A late player does not stretch the accompaniment.
    r = std::min(r, 1.0);
    playStepMusic(s, r);
    lastPlayedTime = now();
}

void NotesRhythm::playStepMusic(MelodyStep& s, double rate) {
    scheduleMusic(s.accompaniment, s.tick, rate);
}

void NotesRhythm::playFirstSection() {
    if (data && data->firstSection) scheduleMusic(*data->firstSection, 0, 1);
}

void NotesRhythm::scheduleMusic(const std::vector<AccompanimentNote>& notes, std::int64_t base,
                                double rate) {
    if (notes.empty()) return;
    // Drops the note-ons still pending from the step before. A step without accompaniment has
    // returned above and lets them play on.
    stopMusicTimers();
    for (const AccompanimentNote& note : notes) {
        // The rate compresses only the starts: 240 ticks after the base at rate 0.8 becomes 192,
        // while the note's length stays as written.
        const double delay = tickToMs(static_cast<double>(note.start - base) * rate);
        const double length = static_cast<double>(note.duration + note.pedalExtension.value_or(0));
        auto sound = [this, note, length] {
            playNoteOn(note, kAccompanimentVelocity);
            startTimer(length, [this, note] { playNoteOff(note); });
        };
        if (delay <= 0) {
            sound();
            continue;
        }
        // Shared because the callback must remove its own handle from the list, and that handle is
        // known only once performWithDelay returns.
        auto handle = std::make_shared<engine::TimerHandle>();
        auto self = weakSelf();
        const auto generation = generation_;
        *handle = zirvo::timer::performWithDelay(delay, [self, generation, handle, note, length] {
            auto s = self.lock();
            // A timer that outlives the lane or its song must not sound.
            if (!s || s->generation_ != generation) return;
            auto& timers = s->musicPlayTimers;
            timers.erase(std::remove(timers.begin(), timers.end(), *handle), timers.end());
            s->playNoteOn(note, kAccompanimentVelocity);
            // The queue belongs to the lane: whenever it runs, the lane is there.
            s->startTimer(length, [lane = s.get(), note] { lane->playNoteOff(note); });
        });
        if (*handle) musicPlayTimers.push_back(*handle);
    }
}

void NotesRhythm::startTimer(double durationTicks, std::function<void()> callback) {
    playNoteOffTimers.push_back({playTime, durationTicks, std::move(callback)});
}

void NotesRhythm::checkTimers() {
    // Due callbacks are taken out first and run after the loop, since one that called startTimer
    // would otherwise invalidate the iterator.
    std::vector<std::function<void()>> due;
    auto& queue = playNoteOffTimers;
    for (auto it = queue.begin(); it != queue.end();) {
        if (playTime - it->startTime >= it->duration) {
            due.push_back(std::move(it->callback));
            it = queue.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& fn : due)
        if (fn) fn();
}

void NotesRhythm::stopExtendedMusic() {
    // Sends every waiting note-off now, however much of its length remains; emptying the queue
    // first keeps them from running twice.
    auto queue = std::move(playNoteOffTimers);
    playNoteOffTimers.clear();
    for (auto& p : queue)
        if (p.callback) p.callback();
}

void NotesRhythm::pauseTimers() {
    for (auto h : musicPlayTimers)
        zirvo::timer::pause(h);
    // Pending note-ons are only paused, but sounding notes are ended, and resumeTimers does not
    // restart those. Past the last step there is no current step, so the queued note-offs stay.
    if (MelodyStep* s = step(currentStepIndex)) {
        for (const auto& n : s->notes)
            playNoteOff(n);
        for (const auto& n : s->accompaniment)
            playNoteOff(n);
        stopExtendedMusic();
    }
}

void NotesRhythm::resumeTimers() {
    for (auto h : musicPlayTimers)
        zirvo::timer::resume(h);
}

void NotesRhythm::stopMusicTimers() {
    auto timers = std::move(musicPlayTimers);
    musicPlayTimers.clear();
    for (auto h : timers)
        zirvo::timer::cancel(h);
}
