/*
 * Converts a song's tick times to milliseconds by looking them up in a tempo map. In format 2 each
 * track gets a map of its own, while the tracks of other formats share one built from the whole
 * song. Only notes and the track name are carried over.
 */
#include "engine/midi/MidiScore.h"

#include "engine/midi/TempoMap.h"

namespace engine {
namespace {

MidiScoreTrack convert(const MidiTrack& track, const TempoMap& tempo) {
    MidiScoreTrack out;
    out.name = track.name();
    for (const MidiEvent& e : track.events) {
        if (auto* n = std::get_if<MidiNote>(&e)) {
            // The length is the difference of two lookups, not a scaled tick count, so tempo
            // changes inside the note are included.
            const double start = tempo.msAt(n->tick);
            out.notes.push_back({start, tempo.msAt(n->tick + n->duration) - start, n->channel,
                                 n->pitch, n->velocity});
        }
    }
    return out;
}

}  // namespace

MidiScore toMilliseconds(const MidiSong& song) {
    MidiScore score;
    score.tracks.reserve(song.tracks.size());
    if (song.format == 2) {
        for (std::size_t t = 0; t < song.tracks.size(); ++t)
            score.tracks.push_back(convert(song.tracks[t], TempoMap::forTrack(song, t)));
    } else {
        const TempoMap tempo = TempoMap::forSong(song);
        for (const MidiTrack& track : song.tracks)
            score.tracks.push_back(convert(track, tempo));
    }
    return score;
}

MidiScoreTrack trackToMilliseconds(const MidiSong& song, std::size_t track) {
    if (track >= song.tracks.size()) return {};
    return convert(song.tracks[track], TempoMap::forTrack(song, track));
}

}  // namespace engine
