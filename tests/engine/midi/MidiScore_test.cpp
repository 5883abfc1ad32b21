#include "engine/midi/MidiScore.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/midi/TempoMap.h"

namespace engine {
namespace {

MidiTrack track(std::vector<MidiEvent> events) {
    return {std::move(events), 0};
}

struct Case {
    const char* name;
    MidiSong song;
    std::size_t track;
    std::vector<std::pair<double, double>> notes;  // start and duration in ms
};

std::vector<Case> cases() {
    const MidiNote quarterAt96{96, 96, 0, 60, 100};
    return {
        {"without tempo changes: 120 quarter notes a minute",
         {1, 96, {track({quarterAt96})}},
         0,
         {{500, 500}}},
        {"a note across a tempo change of another track",
         {1,
          96,
          {track({MidiTempo{96, 250000}}),
           track({MidiNote{0, 192, 0, 60, 100}, MidiNote{192, 96, 0, 62, 100}})}},
         1,
         {{0, 750}, {750, 250}}},
        {"of two changes at one tick the later in the file counts",
         {1, 96, {track({MidiTempo{0, 1000000}, quarterAt96}), track({MidiTempo{0, 250000}})}},
         0,
         {{250, 250}}},
        {"the first change counts from tick 0 only when it is at tick 0",
         {1, 480, {track({MidiTempo{480, 1000000}, MidiNote{960, 480, 0, 60, 1}})}},
         0,
         {{1500, 1000}}},
        {"a format-2 track keeps its own tempo",
         {2, 96, {track({MidiTempo{0, 1000000}, quarterAt96}), track({quarterAt96})}},
         1,
         {{500, 500}}},
        {"a format-2 track with its tempo",
         {2, 96, {track({MidiTempo{0, 1000000}, quarterAt96}), track({quarterAt96})}},
         0,
         {{1000, 1000}}},
    };
}

TEST(MidiScore, NotesInMillisecondsOverTheTempoMap) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const MidiScoreTrack one = trackToMilliseconds(c.song, c.track);
        const MidiScore all = toMilliseconds(c.song);
        ASSERT_EQ(all.tracks.size(), c.song.tracks.size());
        ASSERT_EQ(one.notes.size(), c.notes.size());
        ASSERT_EQ(all.tracks[c.track].notes.size(), c.notes.size());
        for (std::size_t i = 0; i < c.notes.size(); ++i) {
            EXPECT_DOUBLE_EQ(one.notes[i].startMs, c.notes[i].first);
            EXPECT_DOUBLE_EQ(one.notes[i].durationMs, c.notes[i].second);
            EXPECT_DOUBLE_EQ(all.tracks[c.track].notes[i].startMs, c.notes[i].first);
            EXPECT_DOUBLE_EQ(all.tracks[c.track].notes[i].durationMs, c.notes[i].second);
        }
    }
}

TEST(MidiScore, KeepsNamesAndNoteFields) {
    const MidiSong song{
        1,
        96,
        {track({MidiTrackName{0, "melody"}, MidiNote{0, 96, 3, 72, 90}, MidiTrackName{0, "later"}}),
         track({})}};
    const MidiScore score = toMilliseconds(song);
    ASSERT_EQ(score.tracks.size(), 2u);
    EXPECT_EQ(score.tracks[0].name, "melody");
    EXPECT_EQ(score.tracks[1].name, std::nullopt);
    ASSERT_EQ(score.tracks[0].notes.size(), 1u);
    const MidiScoreNote& n = score.tracks[0].notes[0];
    EXPECT_EQ(n.channel, 3);
    EXPECT_EQ(n.pitch, 72);
    EXPECT_EQ(n.velocity, 90);
    EXPECT_TRUE(trackToMilliseconds(song, 2).notes.empty());
}

TEST(TempoMap, MillisecondsAtTicks) {
    const MidiSong song{1, 100, {track({MidiTempo{200, 1000000}, MidiTempo{400, 250000}})}};
    const TempoMap map = TempoMap::forSong(song);
    EXPECT_DOUBLE_EQ(map.msAt(-5), 0);
    EXPECT_DOUBLE_EQ(map.msAt(0), 0);
    EXPECT_DOUBLE_EQ(map.msAt(100), 500);
    EXPECT_DOUBLE_EQ(map.msAt(200), 1000);
    EXPECT_DOUBLE_EQ(map.msAt(300), 2000);
    EXPECT_DOUBLE_EQ(map.msAt(400), 3000);
    EXPECT_DOUBLE_EQ(map.msAt(500), 3250);
}

}  // namespace
}  // namespace engine
