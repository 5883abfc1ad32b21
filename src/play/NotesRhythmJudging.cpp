// Judging of the lane: which star a press hits, what presses, holds and
// releases do, when a step is complete and how it is rated.
#include <algorithm>
#include <cmath>

#include "frame/Application.h"
#include "play/MusicNote.h"
#include "play/NotesRhythm.h"

namespace {

// Turns touches into played steps. A press or release enters at fingerPress, which finds the star
// under a press with checkHit and keeps the state of each star in touchSlots, under ranks that
// count from 1 in the order starsOf gives. Once the current step's stars are played,
// checkForCreateNextStep and then goNextStep run, and goNextStep rates the step, emits onScore and
// moves the lane on. Listeners may load another song during an emit, so generation_ is compared
// afterwards before the old song is touched again.
bool isRelease(engine::TouchPhase phase) {
    return phase == engine::TouchPhase::Ended || phase == engine::TouchPhase::Cancelled;
}

}  // namespace

// ---- slots

TouchSlot& NotesRhythm::slot(int stepIndex, std::size_t rank) {
    auto& slots = touchSlots.at(std::size_t(stepIndex));
    // Ranks start at 1, so entry 0 stays empty: rank 3 in an empty row grows it to four entries.
    // Growing can move the row, so do not keep a returned reference across a call for a higher
    // rank.
    if (slots.size() <= rank) slots.resize(rank + 1);
    if (!slots[rank]) slots[rank].emplace();
    return *slots[rank];
}

// Unlike slot(), this creates nothing, and null means the star has not been played yet.
const TouchSlot* NotesRhythm::findSlot(int stepIndex, std::size_t rank) const {
    if (stepIndex < 0 || std::size_t(stepIndex) >= touchSlots.size()) return nullptr;
    const auto& slots = touchSlots[std::size_t(stepIndex)];
    if (rank >= slots.size() || !slots[rank]) return nullptr;
    return &*slots[rank];
}

bool NotesRhythm::anyHolding(int stepIndex) const {
    if (stepIndex < 0 || std::size_t(stepIndex) >= touchSlots.size()) return false;
    for (const auto& sl : touchSlots[std::size_t(stepIndex)])
        if (sl && sl->holding) return true;
    return false;
}

// A star still held keeps this false, unlike the allPlayed test in pressStar, which counts it as
// played. A step without stars gives true.
bool NotesRhythm::isLastNote(int stepIndex) const {
    const MelodyStep* s = step(stepIndex);
    if (!s) return false;
    const auto stars = starsOf(*s);
    for (std::size_t k = 1; k <= stars.size(); ++k) {
        const TouchSlot* sl = findSlot(stepIndex, k);
        if (!sl || !sl->played || sl->holding) return false;
    }
    return true;
}

// ---- hit test

std::optional<NotesRhythm::Hit> NotesRhythm::checkHit(float x, float y) {
    // Half the side of a square hit box around the star's centre: a spacing of 80 and a radius of
    // 100 percent accept 40 px each way.
    const double half = noteSpacing * noteRadius / 100 / 2;
    for (const auto& child : notesGroup->children()) {
        auto* sprite = dynamic_cast<MusicNote*>(child.get());
        if (!sprite || sprite->isDestroyed() || sprite->scored) continue;
        if (std::fabs(x - sprite->x) > half || std::fabs(y - sprite->y) > half) continue;
        MelodyStep* s = step(sprite->stepIndex);
        if (!s || sprite->noteIndex >= s->notes.size()) continue;
        // The pointer goes into the step's own notes vector; fingerPress relies on that to recover
        // the note's index by subtraction.
        return Hit{sprite->stepIndex, &s->notes[sprite->noteIndex]};
    }
    return std::nullopt;
}

// ---- presses and releases

void NotesRhythm::fingerPress(const FingerPressEvent& e) {
    // Past this check currentStepIndex names an existing step, which the dereferences of step()
    // below depend on.
    if ((!isPlaying() && !waitForTap) || !data || isComplete()) return;
    // Listeners of the events sent below may load another song: from then
    // on nothing here refers to the old one.
    const auto generation = generation_;
    const bool release = isRelease(e.phase);
    // Counting releases, cancelled ones included, counts each finished touch once;
    // getNoteHitAverage divides by this.
    if (release) ++numTouchsToScreen;

    // The step before the current one, or step 1 itself at the start, which is why the hold check
    // below also tests p == currentStepIndex.
    const int p = currentStepIndex > 1 ? currentStepIndex - 1 : 1;
    MelodyStep& C = *step(currentStepIndex);
    // Too early to judge: with a renderRange of 2000, a press is refused at y = -1200 and judged
    // at -900. Releases skip this test so that a hold can still end.
    if (!release && C.y && *C.y < -renderRange / 2) {
        onMiss("Play Slower");
        return;
    }

    const engine::Point lane = contentToLocal({e.x, e.y});
    const auto hit = checkHit(lane.x, lane.y);
    const bool byStep = Application::get().gamePlayByStep;

    if (release) {
        // pressStar leaves lastNote true when the last press has already moved the lane on, so the
        // finger now lifted may hold a star of the step before.
        MelodyStep& R = lastNote ? *step(p) : C;
        const auto stars = starsOf(R);
        for (std::size_t k = 1; k <= stars.size(); ++k) {
            const TouchSlot* sl = findSlot(R.index, k);
            // The touch id must match, or lifting one finger would end a star held by another.
            if (!sl || !sl->holding || sl->id != e.id) continue;
            releaseStar(R, k);
            // When playing by step, one press starts all the stars under the same id, so its
            // release goes on to end them all.
            if (!byStep) break;
        }
        // A release judges only its own step, and only when that step is
        // still the one to play (a hold of a completed step leaves it alone).
        if (R.index == currentStepIndex && isLastNote(R.index)) {
            checkForCreateNextStep(R);
            goNextStep(R);
        }
        return;
    }

    bool handled = false;
    if (hit && hit->stepIndex >= currentStepIndex) {
        handled = true;
        // While a star of the previous step is held, the press does nothing, yet it stays handled
        // and so is not reported as a miss.
        if (!anyHolding(p) || p == currentStepIndex) {
            if (hit->stepIndex == currentStepIndex) {
                const auto stars = starsOf(C);
                if (byStep) {
                    // Until the step completes (its last star completes it).
                    for (std::size_t k = 1; k <= stars.size() && generation_ == generation &&
                                            data && C.index == currentStepIndex;
                         ++k)
                        pressStar(C, k, e);
                } else {
                    // Turns the note pointer into a rank: with stars at note indices 0 and 2, a
                    // hit on note 2 is found at position 1 and becomes rank 2. A note that is not
                    // a star gives a rank past the end, which pressStar refuses.
                    const auto at = std::size_t(hit->note - C.notes.data());
                    const auto rank = std::find(stars.begin(), stars.end(), at) - stars.begin();
                    pressStar(C, std::size_t(rank) + 1, e);
                }
            } else if (!anyHolding(currentStepIndex)) {
                playInstead(C);
            }
        }
    } else if (hit) {
        handled = true;  // a star of an earlier step, still fading out
    }
    if (generation_ != generation || !data || isComplete()) return;
    // Read again because the press may have completed C and moved the lane to another step.
    MelodyStep& now = *step(currentStepIndex);
    if (now.numberNotesRendered == 0) handled = true;
    if (handled) return;

    // With U = 100 and xRight = 300, a press at x = 500 is too far right, while one at 499 is a
    // miss without a message.
    const double twoU = 2 * U;
    if (now.xRight && lane.x - *now.xRight >= twoU)
        onMiss("Too Far Right");
    else if (now.xLeft && *now.xLeft - lane.x >= twoU)
        onMiss("Too Far Left");
    else
        onMiss(std::nullopt);
}

void NotesRhythm::pressStar(MelodyStep& C, std::size_t rank, const FingerPressEvent& e) {
    const auto stars = starsOf(C);
    if (rank < 1 || rank > stars.size()) return;
    StepNote& note = C.notes[stars[rank - 1]];
    TouchSlot& sl = slot(C.index, rank);
    // A long star gets only a note-on here and keeps sounding until its release; a short one is
    // sent with its whole duration and fades at once.
    if (note.object && note.object->isLong()) {
        playNoteOn(note);
        note.object->showPressed();
        sl.holding = true;
    } else {
        playNoteSound(note);
        fadeAndRemove(C.index, note);
    }
    sl.id = e.id;
    sl.played = true;
    // The first star pressed starts the accompaniment, and the flag keeps the step's other stars
    // from starting it again.
    if (!C.backgroundPlayed) {
        prePlayStepMusic(C);
        C.backgroundPlayed = true;
    }
    bool allPlayed = true;
    for (std::size_t k = 1; k <= stars.size(); ++k) {
        const TouchSlot* s = findSlot(C.index, k);
        if (!s || !s->played) allPlayed = false;
    }
    if (allPlayed) {
        checkForCreateNextStep(C);
        const auto generation = generation_;
        goNextStep(C);
        // Set only after goNextStep, which clears lastNote, and not at all if a listener has
        // replaced the song.
        if (generation_ == generation) lastNote = true;
    } else {
        lastNote = false;
    }
}

// A press on a later step plays the current step's highest unplayed star.
void NotesRhythm::playInstead(MelodyStep& C) {
    const auto stars = starsOf(C);
    const bool byStep = Application::get().gamePlayByStep;
    for (std::size_t k = 1; k <= stars.size(); ++k) {
        TouchSlot& sl = slot(C.index, k);
        if (sl.played) continue;
        sl.played = true;
        StepNote& note = C.notes[stars[k - 1]];
        playNoteSound(note);
        fadeAndRemove(C.index, note);
        if (!C.backgroundPlayed) {
            prePlayStepMusic(C);
            C.backgroundPlayed = true;
        }
        // Outside play by step, each press plays one star, so a step with two stars needs two such
        // presses.
        if (!byStep) break;
    }
    if (isLastNote(C.index)) {
        checkForCreateNextStep(C);
        goNextStep(C);
    }
}

// The rank must be that of an existing star, since it indexes the star list unchecked.
void NotesRhythm::releaseStar(MelodyStep& s, std::size_t rank) {
    const auto stars = starsOf(s);
    TouchSlot& sl = slot(s.index, rank);
    sl.holding = false;
    StepNote& note = s.notes[stars[rank - 1]];
    playNoteOff(note);
    fadeAndRemove(s.index, note);
}

void NotesRhythm::endHeldNotes() {
    if (!data) return;
    // Scans every step rather than the current one, because a completed step can still have held
    // stars. touchSlots has one row more than there are steps, hence both limits.
    for (int i = 1; i < static_cast<int>(touchSlots.size()) && i <= stepCount(); ++i) {
        const MelodyStep& s = *step(i);
        const auto stars = starsOf(s);
        for (std::size_t k = 1; k <= stars.size(); ++k) {
            const TouchSlot* sl = findSlot(i, k);
            if (!sl || !sl->holding) continue;
            slot(i, k).holding = false;
            playNoteOff(s.notes[stars[k - 1]]);
        }
    }
}

void NotesRhythm::releaseHeldStars(bool silence) {
    if (!data) return;
    for (int i = 1; i < static_cast<int>(touchSlots.size()) && i <= stepCount(); ++i) {
        MelodyStep& s = *step(i);
        const auto stars = starsOf(s);
        for (std::size_t k = 1; k <= stars.size(); ++k) {
            const TouchSlot* sl = findSlot(i, k);
            if (!sl || !sl->holding) continue;
            // Without silence the hold ends and the star fades, but no note-off is sent.
            if (silence) {
                releaseStar(s, k);
            } else {
                slot(i, k).holding = false;
                fadeAndRemove(i, s.notes[stars[k - 1]]);
            }
        }
    }
}

// ---- completion and rating

void NotesRhythm::goNextStep(MelodyStep& s) {
    const auto stars = starsOf(s);
    for (std::size_t i = 0; i < s.notes.size(); ++i) {
        StepNote& note = s.notes[i];
        if (note.playInGround) {
            playNoteSound(note);
            continue;
        }
        // A note that is not a star gets rank stars.size() + 1, which has no slot, so it sounds
        // here along with the stars nobody played.
        const auto rank = std::size_t(std::find(stars.begin(), stars.end(), i) - stars.begin()) + 1;
        const TouchSlot* sl = findSlot(s.index, rank);
        if (!sl || !sl->played || sl->holding) playNoteSound(note);
    }
    lastNote = false;
    const Rating r = checkAccuracy(s);
    const auto generation = generation_;
    events.onScore.emit({r.accuracy, r.message, s.numberNotesRendered});
    // After a change of song, s is no longer valid and nextStep would advance the new song.
    if (generation_ != generation || !data) return;
    nextStep();
}

NotesRhythm::Rating NotesRhythm::checkAccuracy(MelodyStep& s) {
    double d = std::fabs(s.y.value_or(0));
    // Before the line, the error is the distance still to fall; once the step has reached it, the
    // error is the ticks waited, turned into pixels. With U = 100, 40 px off gives 80, "Good", and
    // 200 px or more gives 0.
    if (s.reachCheckPoint) d = (playTime - *s.reachCheckPoint) * speed;
    int accuracy = static_cast<int>(std::floor(100 * (1 - d / (2 * U))));
    if (accuracy < 0 || waitForTap) accuracy = 0;
    std::string word;
    // Below 10 the word gives a direction instead: faster if the step had reached the line, slower
    // if it had not.
    if (accuracy >= 95)
        word = "Perfect";
    else if (accuracy >= 85)
        word = "Great";
    else if (accuracy >= 70)
        word = "Good";
    else if (accuracy >= 50)
        word = "Not Bad";
    else if (accuracy >= 10)
        word = "Bad";
    else
        word = s.reachCheckPoint ? "Play Faster" : "Play Slower";
    totalAccuracy += accuracy;
    return {accuracy, word};
}

void NotesRhythm::onMiss(std::optional<std::string> message) {
    events.onMiss.emit({std::move(message)});
}

// ---- scores

std::int64_t NotesRhythm::computeMaxScore(const SongPlayData& d, int difficulty) {
    std::int64_t notes = 0;
    for (const auto& s : d.melody) {
        std::int64_t inRange = 0;
        for (const auto& n : s.notes)
            if (n.pitch >= 37 && n.pitch <= 107) ++inRange;
        // At difficulty 1, a step with four notes in range adds min(2, 4) = 2. A total of 300 then
        // gives 40 * 300 - 600 = 11400.
        notes += std::min<std::int64_t>(difficulty + 1, inRange);
    }
    return 40 * notes - 600;
}

std::optional<std::int64_t> NotesRhythm::getMaxScore(const SongEntry& song, int difficulty) {
    auto& app = Application::get();
    auto loaded = SongLoader::loadSongFromMIDI(song);
    if (!loaded) return app.getMaxSongScore(song.songId, difficulty);
    const std::int64_t total = computeMaxScore(*loaded, difficulty);
    app.saveSongScoreData(song.songId, difficulty, total);
    return total;
}

double NotesRhythm::getOnTimeAverage() const {
    const int steps = stepCount();
    // Divides by all the song's steps, so those not yet rated count as 0: a total of 320 over 4
    // steps is 0.8.
    return steps ? totalAccuracy / (100.0 * steps) : 0;
}

double NotesRhythm::getNoteHitAverage() const {
    return numTouchsToScreen ? double(totalNotes) / numTouchsToScreen : 1;
}
