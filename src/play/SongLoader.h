#pragma once
// A song's Standard MIDI File becomes the play data: the melody's steps (the
// melody notes that start together), each with the accompaniment that belongs
// to it, the accompaniment before the first step (the intro), the tempo map,
// the sustain-pedal intervals, the ticks per quarter note and the channel of
// every named track. Nothing is kept between loads: each call reads the file
// anew and hands back a record the caller owns.
//
// The records are positional where they leave the process (toJson): a note is
// [pitch, start, duration, channel, velocity, track, pedal extension].
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/system/Result.h"
#include "frame/Records.h"

class MusicNote;

// A melody note.
struct StepNote {
    int pitch = 0;
    std::int64_t start = 0;     // tick
    std::int64_t duration = 0;  // ticks
    int channel = 0;
    int velocity = 0;
    // Ticks that the sustain pedal holds the note past its end.
    std::optional<std::int64_t> pedalExtension;

    // Set by the rhythm engine.
    bool playInGround = false;          // not a star: it sounds when its step completes
    std::shared_ptr<MusicNote> object;  // its star while the star lives
    bool scored = false;                // faded out by a completion on arrival
};

// A note of another track, given to a step or to the intro.
struct AccompanimentNote {
    int pitch = 0;
    std::int64_t start = 0;
    std::int64_t duration = 0;
    int channel = 0;
    int velocity = 0;
    std::string track;
    std::optional<std::int64_t> pedalExtension;  // only in steps
};

// The melody notes that start together, with what plays until the next step.
struct MelodyStep {
    std::int64_t tick = 0;  // start of its first note
    std::vector<StepNote> notes;
    int index = 0;  // from 1, its place in `melody`
    std::vector<AccompanimentNote> accompaniment;

    // Set by the rhythm engine.
    bool rendered = false;
    int numberNotesRendered = 0;  // its star count
    std::optional<float> xLeft, xRight;
    std::optional<double> y;                // px from the water line, negative above
    double speed = 0;                       // px per tick
    std::optional<double> reachCheckPoint;  // play clock (ticks) at its arrival
    std::optional<double> reachedTime;      // ms clock when it was first seen waiting
    bool backgroundPlayed = false;
};

struct TempoEvent {
    std::int64_t tick = 0;
    std::uint32_t tempo = 500000;  // microseconds per quarter note
};

struct PedalInterval {
    std::int64_t down = 0;  // tick the pedal goes down
    int channel = 0;
    std::int64_t length = 0;  // release tick minus down tick
};

struct PedalEvents {
    int channel = 0;
    std::vector<PedalInterval> events;  // in tick order, possibly empty
};

struct SongPlayData {
    std::map<std::string, int> tracks_channel;  // named tracks with notes
    std::vector<MelodyStep> melody;
    std::vector<TempoEvent> tempo_events;  // by tick, never empty
    std::vector<PedalEvents> pedal_events;
    int tick_per_beat = 0;
    // The intro: present exactly when the first step starts after tick 0.
    std::optional<std::vector<AccompanimentNote>> firstSection;
};

class SongLoader {
  public:
    static constexpr const char* kNoFile = "Can not find the song file!";
    static constexpr const char* kNotConverted = "Can not convert MIDI to opus!";
    static constexpr const char* kNoTrack = "No track to play";

    // The file of a song record: "songs/<songId>" in the documents folder; a
    // tutorial or test record names its own `fileName` in its `baseDir`
    // (documents when none); a test record's "path" (an extra field) is the
    // full path. On success `melodyId` of Application may change.
    static engine::Result<SongPlayData> loadSongFromMIDI(const SongEntry& song);

    // Where loadSongFromMIDI reads the song from; nothing for a song id that
    // is not a plain id or a file name that leaves its folder.
    static std::optional<std::string> songPath(const SongEntry& song);
};

// The play data with its records as positional lists.
nlohmann::json toJson(const SongPlayData& data);
