/*
 * Turns a song record into play data in one run: the record is resolved to a path, the file is
 * measured, read and parsed, and its events are put on absolute ticks. Tempo and pedal changes are
 * gathered over all tracks, but notes come from named tracks alone. The first name that contains
 * "melody" picks the track that is cut into steps; notes of tracks without that word are dealt out
 * to those steps or to the intro. Pedal extensions come last, since they need both the filled
 * steps and the pedal intervals. toJson then writes the result as nested lists.
 */
#include "play/SongLoader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <span>

#include "ZirvoUtils/utils.h"
#include "engine/core/Log.h"
#include "engine/midi/MidiReader.h"
#include "engine/system/Directories.h"
#include "engine/system/Files.h"
#include "engine/system/SafePath.h"
#include "frame/Application.h"

namespace {

constexpr std::int64_t kStepGap = 12;  // ticks: notes closer to a step's start join it
constexpr std::uint8_t kSustain = 64;
constexpr const char* kMelody = "melody";

// Matches anywhere in the text and by case: "left melody_2" contains "melody", "Melody" does not.
bool contains(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

// Tempo changes may sit in any track, so all tracks are merged through a map, which also leaves
// the result sorted by tick with one entry per tick.
std::vector<TempoEvent> getTempoEvents(const engine::MidiSong& song) {
    std::map<std::int64_t, std::uint32_t> byTick;  // a later change at one tick wins
    for (const auto& track : song.tracks)
        for (const auto& e : track.events)
            if (auto* t = std::get_if<engine::MidiTempo>(&e))
                byTick[t->tick] = t->microsecondsPerQuarter;
    std::vector<TempoEvent> out;
    for (const auto& [tick, tempo] : byTick)
        out.push_back({tick, tempo});
    // Without a tempo event the MIDI default of 500000 microseconds per quarter (120 beats a
    // minute) applies from tick 0. A song that has events gets no such entry, so its list may
    // begin after tick 0.
    if (out.empty()) out.push_back({0, 500000});
    return out;
}

// Pairs pedal presses and releases per channel, whichever track they come from. The sets drop
// repeated messages at one tick. A channel whose presses and releases never pair up still gets an
// entry, with an empty list.
std::vector<PedalEvents> getPedalEvents(const engine::MidiSong& song) {
    struct Channel {
        std::set<std::int64_t> downs, ups;
    };
    std::map<int, Channel> channels;
    for (const auto& track : song.tracks)
        for (const auto& e : track.events)
            if (auto* cc = std::get_if<engine::MidiControlChange>(&e);
                cc && cc->controller == kSustain) {
                auto& ch = channels[cc->channel];
                (cc->value > 63 ? ch.downs : ch.ups).insert(cc->tick);
            }

    std::vector<PedalEvents> out;
    for (const auto& [channel, ch] : channels) {
        // At one tick the release comes first: the pedal is let up and pressed
        // again, so the earlier interval ends there and a new one begins.
        std::vector<std::pair<std::int64_t, bool>> events;  // tick, down
        for (auto t : ch.downs)
            events.push_back({t, true});
        for (auto t : ch.ups)
            events.push_back({t, false});
        // Pairs sort by tick and then by the flag, with false before true; this is what puts a
        // release ahead of a press at the same tick.
        std::sort(events.begin(), events.end());

        PedalEvents entry{channel, {}};
        // Downs at 100 and 200 with an up at 300: the first down is skipped because another down
        // follows, then 200 pairs with 300 and gives an interval of length 100. The intervals come
        // out in tick order and without overlap, which the search in extend relies on.
        for (std::size_t i = 0; i < events.size();) {
            if (!events[i].second || i + 1 == events.size()) {
                ++i;  // an up without a down, or a down never released
                continue;
            }
            if (events[i + 1].second) {
                ++i;  // a run of downs starts its interval at its last down
                continue;
            }
            entry.events.push_back(
                {events[i].first, channel, events[i + 1].first - events[i].first});
            i += 2;
        }
        out.push_back(std::move(entry));
    }
    return out;
}

// The pedal holds a note of its channel that ends while it is down.
template <typename Note>
void extend(Note& note, const std::map<int, const std::vector<PedalInterval>*>& byChannel) {
    auto it = byChannel.find(note.channel);
    if (it == byChannel.end()) return;
    const auto& intervals = *it->second;
    const std::int64_t end = note.start + note.duration;
    // Finds the first interval that starts at or after the note's end; the one before it is the
    // last that began earlier. As intervals do not overlap, no other one can still be down at that
    // moment.
    auto after =
        std::upper_bound(intervals.begin(), intervals.end(), end,
                         [](std::int64_t e, const PedalInterval& p) { return e <= p.down; });
    if (after == intervals.begin()) return;
    const PedalInterval& p = *std::prev(after);
    const std::int64_t release = p.down + p.length;
    // A note from 0 to 480 with the pedal down at 400 for 200 ticks: the release is at 600, so the
    // extension is 120. A pedal let up exactly at the note's end adds nothing.
    if (p.down < end && end < release) note.pedalExtension = release - end;
}

// Covers the notes of the steps, melody and accompaniment alike, and leaves the intro alone. The
// map points into `pedal_events`, so that list must not change while this runs.
void applyPedalEffect(SongPlayData& data) {
    std::map<int, const std::vector<PedalInterval>*> byChannel;
    for (const auto& entry : data.pedal_events)
        if (!entry.events.empty()) byChannel[entry.channel] = &entry.events;
    if (byChannel.empty()) return;
    for (auto& step : data.melody) {
        for (auto& n : step.notes)
            extend(n, byChannel);
        for (auto& n : step.accompaniment)
            extend(n, byChannel);
    }
}

// Reads the number after the first underscore: "melody_12" sets 12. A name without an underscore
// keeps the id from before, while "melody_x" or "melody_1.5" clears it.
void setMelodyId(const std::string& trackName) {
    const auto underscore = trackName.find('_');
    if (underscore == std::string::npos) return;
    auto& app = Application::get();
    const auto number = zirvo::utils::numberFromText(trackName.substr(underscore + 1));
    // The bound keeps the cast within the range of int; NaN fails the comparison with its floor
    // and also ends in the reset.
    if (number && *number == std::floor(*number) && std::fabs(*number) < 1e9)
        app.melodyId = static_cast<int>(*number);
    else
        app.melodyId.reset();
}

bool startsWithHeader(const std::string& bytes) {
    // The length is tested first, so memcmp does not read past the end of a shorter file.
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "MThd", 4) == 0;
}

}  // namespace

std::optional<std::string> SongLoader::songPath(const SongEntry& song) {
    // A missing key or a value of another type counts as absent, so a malformed extra field does
    // not make the json getter throw.
    auto extraText = [&](const char* key) -> std::optional<std::string> {
        auto it = song.extra.find(key);
        if (it == song.extra.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    auto extraFlag = [&](const char* key) {
        auto it = song.extra.find(key);
        return it != song.extra.end() && it->is_boolean() && it->get<bool>();
    };
    const bool test = extraFlag("test");
    if (test) {
        // A test record with a missing or empty path goes on to the branch below and is resolved
        // by its file name, like a tutorial.
        if (auto path = extraText("path"); path && !path->empty()) return path;
    }
    const engine::BaseDir dir = song.baseDir.value_or(engine::BaseDir::Documents);
    std::optional<std::filesystem::path> joined;
    if (test || song.tutorial.value_or(false)) {
        joined = engine::safeJoin(engine::Directories::base(dir), song.fileName.value_or(""));
    } else {
        // Song ids come from the catalogue: the file is named by the cleaned
        // id, as it was downloaded, and only a plain id names a file.
        const auto name = Application::songFileName(song.songId);
        if (!name) return std::nullopt;
        joined = engine::Directories::base(engine::BaseDir::Documents) / "songs" / *name;
    }
    if (!joined) return std::nullopt;
    return joined->string();
}

engine::Result<SongPlayData> SongLoader::loadSongFromMIDI(const SongEntry& song) {
    const auto path = songPath(song);
    if (!path) {
        engine::logWarning("song: refused the file name of song \"" + song.songId + "\"");
        return engine::Error{kNoFile};
    }
    // The size is asked before the read, so a file over the limit is turned away without being
    // loaded into memory.
    const auto size = engine::Files::size(*path);
    if (!size) return engine::Error{kNoFile};
    if (*size > engine::kMaxMidiFileBytes) return engine::Error{kNotConverted};
    auto bytes = engine::Files::read(*path);
    if (!bytes) return engine::Error{kNoFile};

    // Bytes that are not a MIDI file at all hold no track; a file whose header
    // is damaged cannot be read.
    if (!startsWithHeader(*bytes)) return engine::Error{kNoTrack};
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
    auto raw = engine::parseMidi(std::span<const std::uint8_t>(data, bytes->size()));
    if (!raw) {
        engine::logWarning("song: " + *path + ": " + raw.error());
        return engine::Error{kNotConverted};
    }
    // At least two tracks are required, whatever they hold; a file with a single track is refused
    // even when that track has notes.
    if (raw->tracks.size() < 2) return engine::Error{kNoTrack};
    // The code below compares ticks across tracks, which works only with times counted from the
    // start of the song.
    const engine::MidiSong midi = engine::toAbsoluteTimes(raw.value());

    SongPlayData out;
    out.tick_per_beat = midi.ticksPerQuarter;
    out.tempo_events = getTempoEvents(midi);
    out.pedal_events = getPedalEvents(midi);

    // Named tracks: a later track of the same name takes the name.
    std::vector<std::optional<std::string>> names(midi.tracks.size());
    std::map<std::string, std::size_t> owner;
    for (std::size_t t = 0; t < midi.tracks.size(); ++t) {
        names[t] = midi.tracks[t].name();
        if (names[t]) owner[*names[t]] = t;
    }
    struct Track {
        std::string name;
        std::vector<engine::MidiNote> notes;  // by start
    };
    std::vector<Track> tracks;  // named, in file order
    for (std::size_t t = 0; t < midi.tracks.size(); ++t) {
        if (!names[t] || owner[*names[t]] != t) continue;
        Track track{*names[t], {}};
        for (const auto& e : midi.tracks[t].events)
            if (auto* n = std::get_if<engine::MidiNote>(&e)) track.notes.push_back(*n);
        if (track.notes.empty()) continue;
        // Taken before the sort, so this is the channel of the first note in the track's event
        // order, not necessarily of the earliest one.
        out.tracks_channel[track.name] = track.notes.front().channel;
        // Steps are built by walking forward in time, so the notes must be in tick order. The
        // stable sort keeps the event order of notes that start together.
        std::stable_sort(track.notes.begin(), track.notes.end(),
                         [](const auto& a, const auto& b) { return a.tick < b.tick; });
        tracks.push_back(std::move(track));
    }
    // Named tracks without notes still decide the melody.
    const Track* melody = nullptr;
    std::optional<std::string> melodyName;
    for (std::size_t t = 0; t < midi.tracks.size() && !melodyName; ++t)
        if (names[t] && owner[*names[t]] == t && contains(*names[t], kMelody))
            melodyName = names[t];
    if (melodyName) {
        setMelodyId(*melodyName);
        for (const auto& track : tracks)
            if (track.name == *melodyName) melody = &track;
    }

    if (melody) {
        for (const auto& n : melody->notes) {
            // The gap is measured from the step's first note, not from the previous one. Notes at
            // 0, 8 and 14: 8 joins the step at 0, but 14 is 14 ticks from its start and opens a
            // new step, although only 6 ticks after its neighbour.
            if (out.melody.empty() || n.tick - out.melody.back().tick >= kStepGap) {
                MelodyStep step;
                step.tick = n.tick;
                step.index = static_cast<int>(out.melody.size()) + 1;
                out.melody.push_back(std::move(step));
            }
            out.melody.back().notes.push_back(
                {n.pitch, n.tick, n.duration, n.channel, n.velocity, std::nullopt});
        }
    }

    if (!out.melody.empty()) {
        const std::int64_t first = out.melody.front().tick;
        // The intro exists from here even if no note falls into it, so an empty list and an absent
        // one mean different things.
        if (first > 0) out.firstSection.emplace();
        // Each step's window opens 12 ticks early, so an accompaniment note played slightly ahead
        // of the melody goes with the step it leads into. Steps are at least 12 ticks apart and in
        // order, so this list ascends, as the binary search needs.
        std::vector<std::int64_t> windowStart;  // s(i) - 12
        windowStart.reserve(out.melody.size());
        for (const auto& step : out.melody)
            windowStart.push_back(step.tick - kStepGap);
        for (const auto& track : tracks) {
            // Leaves out the melody track itself and also further tracks with "melody" in their
            // names; their notes appear nowhere in the play data.
            if (contains(track.name, kMelody)) continue;
            for (const auto& n : track.notes) {
                AccompanimentNote note{n.pitch,    n.tick,     n.duration,  n.channel,
                                       n.velocity, track.name, std::nullopt};
                // With the first step at 240 the first window opens at 228: a note at 227 belongs
                // to the intro, one at 228 to step 1.
                if (n.tick < windowStart.front()) {
                    if (out.firstSection) out.firstSection->push_back(std::move(note));
                    continue;
                }
                // Steps at 0 and 480 have windows from -12 and 468, so a note at 467 goes to the
                // first step and one at 470 to the second. The check above ensures that at least
                // one window has opened, so the index cannot fall below 0.
                const auto at = std::upper_bound(windowStart.begin(), windowStart.end(), n.tick);
                MelodyStep& step = out.melody[std::size_t(at - windowStart.begin()) - 1];
                // An accompaniment note that repeats a melody note of its step is dropped. The
                // channel is not compared, so a copy on another channel counts too; repeats among
                // the accompaniment tracks stay.
                const bool doubled =
                    std::any_of(step.notes.begin(), step.notes.end(), [&](const StepNote& m) {
                        return m.pitch == note.pitch && m.start == note.start &&
                               m.duration == note.duration && m.velocity == note.velocity;
                    });
                if (!doubled) step.accompaniment.push_back(std::move(note));
            }
        }
        applyPedalEffect(out);
    }
    return out;
}

namespace {

nlohmann::json noteJson(const StepNote& n) {
    auto j = nlohmann::json::array({n.pitch, n.start, n.duration, n.channel, n.velocity});
    if (n.pedalExtension) {
        // A melody note has no track name, so null fills that place and the extension stays at
        // index 6, as in accompaniment notes: [60, 0, 480, 0, 90, null, 120].
        j.push_back(nullptr);
        j.push_back(*n.pedalExtension);
    }
    return j;
}

nlohmann::json noteJson(const AccompanimentNote& n) {
    auto j = nlohmann::json::array({n.pitch, n.start, n.duration, n.channel, n.velocity, n.track});
    if (n.pedalExtension) j.push_back(*n.pedalExtension);
    return j;
}

template <typename Note>
nlohmann::json notesJson(const std::vector<Note>& notes) {
    auto j = nlohmann::json::array();
    for (const auto& n : notes)
        j.push_back(noteJson(n));
    return j;
}

}  // namespace

// Containers are created explicitly so that empty ones are written as {} or [] instead of null.
// The fields set by the rhythm engine are not written.
nlohmann::json toJson(const SongPlayData& data) {
    nlohmann::json j;
    j["tick_per_beat"] = data.tick_per_beat;
    j["tracks_channel"] = nlohmann::json::object();
    for (const auto& [name, channel] : data.tracks_channel)
        j["tracks_channel"][name] = channel;
    j["tempo_events"] = nlohmann::json::array();
    for (const auto& t : data.tempo_events)
        j["tempo_events"].push_back({"set_tempo", t.tick, t.tempo});
    j["pedal_events"] = nlohmann::json::array();
    for (const auto& p : data.pedal_events) {
        auto events = nlohmann::json::array();
        for (const auto& e : p.events)
            events.push_back({e.down, e.channel, e.length});
        j["pedal_events"].push_back({{"channel", p.channel}, {"events", events}});
    }
    j["melody"] = nlohmann::json::array();
    for (const auto& s : data.melody)
        j["melody"].push_back({{"tick", s.tick},
                               {"index", s.index},
                               {"notes", notesJson(s.notes)},
                               {"accompaniment", notesJson(s.accompaniment)}});
    // The key is left out when there is no intro; an intro without notes is written as an empty
    // list.
    if (data.firstSection) j["firstSection"] = notesJson(*data.firstSection);
    return j;
}
