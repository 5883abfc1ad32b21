// The shipped data the game reads by name: layouts, resolution profile, widget
// definitions, texts, fonts, sounds and songs.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "engine/midi/MidiReader.h"
#include "engine/midi/MidiScore.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Build paths start from a directory that the build passes in as KEYLARK_SOURCE_DIR, so they hold
// whatever the working directory is. kSource has to stay above kResources, because constants in
// one file are initialised in the order they are written.
const fs::path kSource = KEYLARK_SOURCE_DIR;
const fs::path kResources = kSource / "resources";

// Binary mode keeps the bytes as stored, which the MIDI check needs. A file that can't be opened
// gives an empty string and no error, so callers have to look at the content.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The false argument switches off parse exceptions: broken or empty text comes back as a discarded
// value, which is neither object nor array. Callers therefore check the kind of the result before
// they index into it.
json readJson(const fs::path& p) {
    std::string text = readText(p);
    EXPECT_FALSE(text.empty()) << p;
    return json::parse(text, nullptr, false);
}

// Frame names of an atlas, from the frame data beside its picture.
std::set<std::string> atlasFrames(const std::string& atlas) {
    json data = readJson(kResources / "gfx" / (atlas + ".json"));
    std::set<std::string> names;
    // An empty set is the failure signal here; the layout test reports it as an atlas without
    // frame data.
    if (data.is_discarded()) return names;
    // Two shapes are accepted: an object with a "frames" list, or the bare list itself.
    const json& frames = data.is_object() ? data["frames"] : data;
    for (const json& f : frames)
        names.insert(f.value("name", ""));
    return names;
}

// One row for each layout: the file name without ".gui", and the objects that must be in it with
// exactly these types. Objects in the file that the row doesn't name are allowed.
struct LayoutCase {
    const char* file;
    std::vector<std::pair<const char*, const char*>> objects;  // Name, type
    bool starSprites;  // the sky twinkles the sprites whose frame holds "sao"
};

// These names are looked up letter for letter, so an odd spelling such as brigdeLength has to stay
// the same here and in the layout file.
const std::vector<LayoutCase> kLayouts = {
    {"Sky_hd",
     {{"moon", "Sprite"}, {"cloud1", "Sprite"}, {"cloud2", "Sprite"}, {"cloud3", "Sprite"}},
     true},
    {"Background_hd",
     {{"daoGiua", "Sprite"},
      {"cumCay", "Sprite"},
      {"cay1", "Sprite"},
      {"cay2", "Sprite"},
      {"cay3", "Sprite"},
      {"cay4", "Sprite"},
      {"cay5", "Sprite"},
      {"cayT", "Sprite"},
      {"nuiTrai", "Sprite"},
      {"nuiPhai1", "Sprite"},
      {"nuiPhai2", "Sprite"},
      {"nuiPhai3", "Sprite"}},
     false},
    {"BgCity",
     {{"nha1", "Sprite"},
      {"nha2", "Sprite"},
      {"nha3", "Sprite"},
      {"nha4", "Sprite"},
      {"nha5", "Sprite"},
      {"nha6", "Sprite"},
      {"cot1", "Sprite"},
      {"cot2", "Sprite"},
      {"cot3", "Sprite"},
      {"cot4", "Sprite"},
      {"cable", "Sprite"},
      {"brigdeLength", "RectanglePlaceholder"}},
     false},
    {"BgMountain_hd",
     {{"nui1", "Sprite"},
      {"nui2", "Sprite"},
      {"nui3", "Sprite"},
      {"nui4", "Sprite"},
      {"nui5", "Sprite"},
      {"nui6", "Sprite"},
      {"nui7", "Sprite"}},
     false},
    {"LeaderBoard_hd",
     {{"rectList", "RectanglePlaceholder"},
      {"rectAllFrs", "RectanglePlaceholder"},
      {"rectFrs", "RectanglePlaceholder"}},
     false},
    {"Setting_hd",
     {{"topBar", "RectanglePlaceholder"},
      {"bgZirvo", "RectanglePlaceholder"},
      {"borderApp", "RectanglePlaceholder"}},
     false},
};

// Used twice: as the names of the .widgetdef files, and as object types a layout may contain. A
// type added here also needs an entry in the map of required parameters, because at() throws for a
// key it doesn't hold.
const char* const kWidgetTypes[] = {"ActionButton", "ActionZoomButton", "ToggleButton",
                                    "ExpandableButton"};

TEST(ResourceData, ResolutionProfileIsTheDesignSize) {
    json p = readJson(kResources / "OrvidGUI" / "iPhone4.resolution");
    ASSERT_TRUE(p.is_object());
    // The defaults differ from the expected values, so a missing key fails the comparison just as
    // a wrong value does.
    EXPECT_EQ(p.value("width", 0), 960);
    EXPECT_EQ(p.value("height", 0), 640);
    EXPECT_EQ(p.value("type", ""), "HD");
}

TEST(ResourceData, WidgetDefinitionsGiveTypedProperties) {
    // The one parameter each constructor cannot do without.
    const std::map<std::string, std::string> required = {{"ActionButton", "normal"},
                                                         {"ActionZoomButton", "normal"},
                                                         {"ToggleButton", "inactive"},
                                                         {"ExpandableButton", "zoomInNormal"}};
    for (const char* type : kWidgetTypes) {
        SCOPED_TRACE(type);
        json def = readJson(kResources / "ZirvoUtils" / (std::string(type) + ".widgetdef"));
        // This stops the whole test instead of recording a failure and going on, since the loop
        // below can't work without a properties object.
        ASSERT_TRUE(def.is_object() && def.contains("properties") && def["properties"].is_object());
        for (auto& [name, prop] : def["properties"].items()) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(prop.is_object());
            std::string t = prop.value("type", "");
            EXPECT_TRUE(t == "DisplayObject" || t == "number" || t == "string") << t;
            // On a non-const value, operator[] adds a null for a missing key. A property without
            // this flag therefore fails the check as "not a boolean".
            EXPECT_TRUE(prop["setInConstructor"].is_boolean());
        }
        // The parameter must be a display object and must be passed at construction. If the
        // definition lacks it, need is null and value() throws, which also ends the test as
        // failed.
        const json& need = def["properties"][required.at(type)];
        EXPECT_EQ(need.value("type", ""), "DisplayObject");
        EXPECT_EQ(need.value("setInConstructor", false), true);
    }
}

// Every layout file is well formed, and each sprite's frame is in one of the
// atlases the layout lists, since building it would stop on an unknown frame.
TEST(ResourceData, EveryLayoutParsesAndItsFramesExist) {
    // The complete list of types an object may have: the three plain ones plus the widget types.
    std::set<std::string> types = {"Sprite", "PointPlaceholder", "RectanglePlaceholder"};
    types.insert(std::begin(kWidgetTypes), std::end(kWidgetTypes));
    for (const auto& entry : fs::directory_iterator(kResources / "OrvidGUI")) {
        // The folder holds other kinds of file too, such as the resolution profile.
        if (entry.path().extension() != ".gui") continue;
        SCOPED_TRACE(entry.path().filename().string());
        json gui = readJson(entry.path());
        ASSERT_TRUE(gui.is_object());
        EXPECT_EQ(gui.value("resolution", ""), "iPhone4");
        ASSERT_TRUE(gui["atlases"].is_array());
        ASSERT_TRUE(gui["objects"].is_array());
        // The frames of all the listed atlases go into one set, because a sprite names only its
        // frame and not the atlas it comes from.
        std::set<std::string> frames;
        for (const json& a : gui["atlases"]) {
            std::set<std::string> f = atlasFrames(a.get<std::string>());
            EXPECT_FALSE(f.empty()) << "no frame data for atlas " << a;
            frames.insert(f.begin(), f.end());
        }
        std::set<std::string> names;
        for (const json& o : gui["objects"]) {
            std::string name = o.value("Name", "");
            SCOPED_TRACE(name);
            EXPECT_FALSE(name.empty());
            // insert() reports false in second when the name is already there, which is how a
            // duplicate shows up.
            EXPECT_TRUE(names.insert(name).second) << "Name used twice";
            EXPECT_TRUE(types.count(o.value("type", ""))) << o.value("type", "");
            for (const char* k : {"X", "Y", "Width", "Height"})
                EXPECT_TRUE(o[k].is_number()) << k;
            EXPECT_GT(o.value("Width", 0.0), 0.0);
            EXPECT_GT(o.value("Height", 0.0), 0.0);
            // Only sprites name a frame in "source", so the other types skip this lookup.
            if (o.value("type", "") == "Sprite") {
                EXPECT_TRUE(frames.count(o.value("source", ""))) << o.value("source", "");
            }
        }
    }
}

TEST(ResourceData, LayoutsHoldTheObjectsTheirScreensRead) {
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.file);
        json gui = readJson(kResources / "OrvidGUI" / (std::string(c.file) + ".gui"));
        ASSERT_TRUE(gui.is_object() && gui["objects"].is_array());
        // Maps each object's name to its type, so the order of objects in the file doesn't matter.
        std::map<std::string, std::string> found;
        int stars = 0;
        for (const json& o : gui["objects"]) {
            found[o.value("Name", "")] = o.value("type", "");
            // Counts the sprites whose frame name contains "sao" anywhere, as "sao_1.png" does.
            if (o.value("type", "") == "Sprite" &&
                o.value("source", "").find("sao") != std::string::npos)
                ++stars;
        }
        for (auto [name, type] : c.objects) {
            // Must come before found[name], which would quietly add an empty type for a name that
            // isn't there.
            ASSERT_TRUE(found.count(name)) << name;
            EXPECT_EQ(found[name], type) << name;
        }
        if (c.starSprites) {
            EXPECT_GT(stars, 0);
        }
    }
}

// Compares the key list and the English texts in both directions, so a key added to one has to be
// added to the other as well.
TEST(ResourceData, EnglishTextsHoldExactlyTheKeyList) {
    std::set<std::string> keys;
    std::ifstream list(kSource / "assets" / "lang_keys.txt");
    ASSERT_TRUE(list);
    // Blank lines and lines starting with # are skipped. All else on a line is the key, so a
    // trailing space would make it a different key.
    for (std::string line; std::getline(list, line);)
        if (!line.empty() && line[0] != '#') keys.insert(line);
    ASSERT_FALSE(keys.empty());

    json en = readJson(kResources / "lang" / "en.json");
    ASSERT_TRUE(en.is_object());
    std::set<std::string> inFile;
    for (auto& [key, text] : en.items()) {
        inFile.insert(key);
        EXPECT_TRUE(text.is_string() && !text.get<std::string>().empty()) << key;
    }
    for (const std::string& k : keys)
        EXPECT_TRUE(inFile.count(k)) << "missing text: " << k;
    // The localizer refuses a file key that has no constant.
    for (const std::string& k : inFile)
        EXPECT_TRUE(keys.count(k)) << "key not listed: " << k;
}

TEST(ResourceData, FontsMapTheGameNamesToFontFiles) {
    json fonts = readJson(kResources / "fonts.json");
    ASSERT_TRUE(fonts.is_object());
    for (const char* name : {"Azo Sans", "Azo Sans Md", "system", "systemBold"})
        EXPECT_TRUE(fonts.contains(name)) << name;
    for (auto& [name, file] : fonts.items()) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(file.is_string());
        // The path is used as written in fonts.json and isn't joined to kResources, so a relative
        // one is resolved from the working directory.
        std::ifstream in(file.get<std::string>(), std::ios::binary);
        // Starts as four zero bytes, which match none of the accepted tags, so a font that can't
        // be opened fails below.
        std::string head(4, '\0');
        in.read(head.data(), 4);
        // The four-byte tags that open TrueType and OpenType files. The first contains zero bytes,
        // so its length is given explicitly; otherwise the string would end at the first zero.
        EXPECT_TRUE(head == std::string("\0\1\0\0", 4) || head == "OTTO" || head == "true")
            << "not a font file: " << file;
    }
}

// Samples of all channels are interleaved, so samples.size() is frames times channels. A failed
// decode leaves the rate and channels at 0 and the samples empty.
struct Decoded {
    int rate = 0, channels = 0;
    std::vector<float> samples;
};

Decoded decode(const fs::path& p) {
    Decoded d;
    SF_INFO info{};
    SNDFILE* f = sf_open(p.c_str(), SFM_READ, &info);
    if (!f) return d;
    d.rate = info.samplerate;
    d.channels = info.channels;
    // Makes room for the number of frames the header announces; the second resize then cuts the
    // buffer down to what was really decoded, so no silent tail counts as sound.
    d.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    d.samples.resize(
        static_cast<std::size_t>(sf_readf_float(f, d.samples.data(), info.frames) * info.channels));
    sf_close(f);
    return d;
}

// Root mean square, the measure of loudness: a steady signal at 0.5 gives 0.5. An empty sound
// gives 0 instead of dividing by zero, so it fails the loudness checks.
double rms(const std::vector<float>& s) {
    double e = 0;
    for (float v : s)
        e += double(v) * v;
    return s.empty() ? 0 : std::sqrt(e / s.size());
}

// The fundamental of a mono sound 0.1 s to 0.15 s in, by autocorrelation.
double fundamental(const Decoded& d) {
    // At 44100 Hz the window starts at sample 4410 and is 2205 long. With the longest lag the loop
    // reads up to about 0.17 s into the sound, so the caller must make sure that much is there.
    const std::size_t start = d.rate / 10, n = d.rate / 20;
    double bestLag = 0;
    std::vector<double> r;
    // The lags cover pitches from 2000 Hz down to just above 50 Hz; at 44100 Hz that is 22 to 881
    // samples.
    for (std::size_t lag = d.rate / 2000; lag < std::size_t(d.rate / 50); ++lag) {
        double c = 0, e1 = 0, e2 = 0;
        for (std::size_t j = start; j < start + n; ++j) {
            c += d.samples[j] * d.samples[j + lag];
            e1 += d.samples[j] * d.samples[j];
            e2 += d.samples[j + lag] * d.samples[j + lag];
        }
        // Dividing by the energy of both windows keeps a fading note from scoring lower at longer
        // lags. The small constant avoids a division by zero in silence.
        r.push_back(c / std::sqrt(e1 * e2 + 1e-12));
    }
    // The first peak that comes near the highest one is the period.
    double top = *std::max_element(r.begin(), r.end());
    // Twice the period matches almost as well as the period, so simply taking the highest value
    // could land an octave too low. The two ends are left out because a peak needs a neighbour on
    // each side.
    for (std::size_t i = 1; i + 1 < r.size(); ++i)
        if (r[i] >= r[i - 1] && r[i] >= r[i + 1] && r[i] > 0.9 * top) {
            // Fits a parabola through the peak and its neighbours to find the top between whole
            // lags. For 0.90, 1.00, 0.96 the shift is 0.5 * -0.06 / -0.14, about 0.21 towards the
            // higher neighbour.
            double shift = 0.5 * (r[i - 1] - r[i + 1]) / (r[i - 1] - 2 * r[i] + r[i + 1]);
            // r[0] belongs to the shortest lag, so that lag is added back. At 44100 Hz, i = 78
            // with a shift of 0.21 gives 100.21 samples, about 440 Hz.
            bestLag = d.rate / 2000 + i + shift;
            break;
        }
    // With no peak the result is 0, whose logarithm is minus infinity, so the pitch comparison
    // fails.
    return bestLag > 0 ? d.rate / bestLag : 0;
}

TEST(ResourceData, PianoSamplesDecodeAtTheirOwnPitch) {
    // Each number is both the file name and the expected pitch on the MIDI scale, where 69 is 440
    // Hz.
    const int keys[] = {36, 38, 41, 43, 45, 48, 50, 53, 55, 57, 60, 62,  65,  67,  69, 72,
                        74, 77, 79, 81, 84, 86, 89, 91, 93, 96, 98, 101, 103, 105, 108};
    for (int key : keys) {
        SCOPED_TRACE(key);
        Decoded d = decode(kSource / "sfx" / "keyboard" / (std::to_string(key) + ".mp3"));
        // A failed decode has 0 channels and stops here. Mono also means that one sample is one
        // moment in time, which the length check and fundamental() rely on.
        ASSERT_EQ(d.channels, 1);
        ASSERT_GE(d.samples.size(), std::size_t(d.rate));  // at least a second
        EXPECT_GT(rms(d.samples), 0.005);
        // High keys have too few samples per period to tell neighbours apart.
        if (key > 84) continue;
        // Turns hertz into a key number, twelve to the octave: 261.63 Hz gives 60. The tolerance
        // of 0.4 is under half a semitone, so a sample of the neighbouring key can't pass.
        double heard = 69 + 12 * std::log2(fundamental(d) / 440.0);
        EXPECT_NEAR(heard, key, 0.4);
    }
}

TEST(ResourceData, FireworksSoundsDecode) {
    for (const char* name : {"fireworks_launch.mp3", "fireworks_explode.mp3"}) {
        SCOPED_TRACE(name);
        Decoded d = decode(kResources / "gfx_particles" / name);
        ASSERT_GT(d.channels, 0);
        // The size counts the values of all channels, so this asks for more than half a second of
        // mono or a quarter second of stereo.
        EXPECT_GT(d.samples.size(), std::size_t(d.rate / 2));
        EXPECT_GT(rms(d.samples), 0.01);
    }
}

// Parallel lists: entry i of both belongs to step i. The start time is that of the first note in
// the step.
struct Steps {
    std::vector<std::size_t> sizes;
    std::vector<double> startMs;
};

// Melody notes that start together, as the play lane groups them.
Steps melodySteps(const engine::MidiSong& song, std::size_t track) {
    engine::MidiScoreTrack t = engine::trackToMilliseconds(song, track);
    std::vector<std::pair<std::int64_t, double>> starts;
    for (const engine::MidiEvent& e : song.tracks[track].events)
        if (auto* n = std::get_if<engine::MidiNote>(&e)) starts.push_back({n->tick, 0});
    // Ticks come from the raw events and milliseconds from the converted track, and the two are
    // paired by position. The sort below must come after this, or times would go to the wrong
    // notes.
    for (std::size_t i = 0; i < starts.size() && i < t.notes.size(); ++i)
        starts[i].second = t.notes[i].startMs;
    std::sort(starts.begin(), starts.end());
    Steps s;
    // Far enough below zero that a first note at tick 0 already opens a step, so sizes.back() has
    // an element to count in.
    std::int64_t stepTick = -1000;
    for (auto [tick, ms] : starts) {
        // The distance is taken from the first note of the step, not from the previous note. Ticks
        // 0, 5, 11 and 12 give a step of three notes and then a new one at 12.
        if (tick - stepTick >= 12) {
            stepTick = tick;
            s.sizes.push_back(0);
            s.startMs.push_back(ms);
        }
        ++s.sizes.back();
    }
    return s;
}

// The melody is an index into song.tracks. When the file can't be read the song has no tracks, and
// callers test for that before using the index.
struct CheckedSong {
    engine::MidiSong song;
    std::size_t melody = 0;
};

// A song file as the game needs it: a MIDI file of at least two tracks, one
// melody track whose notes can all be stars, and named accompaniment.
CheckedSong checkSong(const fs::path& p) {
    CheckedSong out;
    std::string bytes = readText(p);
    EXPECT_EQ(bytes.substr(0, 4), "MThd");
    // The span only points into bytes, which therefore has to outlive the read.
    auto song = engine::readMidi(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_TRUE(song.ok()) << song.error();
    // The error text above is evaluated only if the check fails. Returning here leaves the song
    // empty, since there is no value to inspect.
    if (!song.ok()) return out;
    EXPECT_TRUE(song->warnings.empty());
    EXPECT_GE(song->tracks.size(), 2u);
    int melodies = 0, accompaniment = 0;
    for (std::size_t i = 0; i < song->tracks.size(); ++i) {
        auto name = song->tracks[i].name();
        bool hasNotes = std::any_of(
            song->tracks[i].events.begin(), song->tracks[i].events.end(),
            [](const engine::MidiEvent& e) { return std::holds_alternative<engine::MidiNote>(e); });
        // Tracks without a name or without notes, such as one that holds only tempo, count neither
        // as melody nor as accompaniment.
        if (!name || !hasNotes) continue;
        // The match is case-sensitive and may be anywhere in the name, so "Melody" with a capital
        // would count as accompaniment.
        if (name->find("melody") == std::string::npos) {
            ++accompaniment;
            continue;
        }
        ++melodies;
        out.melody = i;
        for (const engine::MidiEvent& e : song->tracks[i].events) {
            if (auto* n = std::get_if<engine::MidiNote>(&e)) {
                EXPECT_TRUE(n->pitch >= 37 && n->pitch <= 107) << int(n->pitch);
            }
        }
    }
    EXPECT_EQ(melodies, 1);
    EXPECT_GE(accompaniment, 1);
    // Moved out only after the loop, which still reads the tracks. The melody index stays valid
    // because the track order doesn't change.
    out.song = std::move(song.value());
    return out;
}

TEST(ResourceData, TutorialSongOpensWithOneToFourStarSteps) {
    CheckedSong s = checkSong(kResources / "Twinkle_tutorial.mid");
    ASSERT_FALSE(s.song.tracks.empty());
    Steps steps = melodySteps(s.song, s.melody);
    // Five steps are needed because the last gap measured below runs from the fourth step to the
    // fifth.
    ASSERT_GE(steps.sizes.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(steps.sizes[i], i + 1) << "step " << i + 1;
    // Each of these steps brings two texts, the second 1.5 s after the first.
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_GE(steps.startMs[i] - steps.startMs[i - 1], 1500.0) << "step " << i + 1;
}

TEST(ResourceData, CatalogueSongsAreListedAndPlayable) {
    json cat = readJson(kResources / "devdata" / "catalogue.json");
    ASSERT_TRUE(cat.is_array());
    ASSERT_FALSE(cat.empty());
    const std::set<std::string> categories = {"Popular Songs", "Classical Songs",
                                              "Christmas Carols", "Remix"};
    // regex_match has to cover the whole text, so an id can't contain a dot, slash or space, and
    // an empty one fails.
    const std::regex safeId("[A-Za-z0-9_-]+"), digits("[0-9]+");
    std::set<std::string> listed;
    int rewards = 0;
    for (const json& e : cat) {
        std::string id = e.value("songId", "");
        SCOPED_TRACE(id);
        EXPECT_TRUE(std::regex_match(id, safeId));
        EXPECT_TRUE(listed.insert(id).second) << "listed twice";
        EXPECT_FALSE(e.value("title", "").empty());
        EXPECT_FALSE(e.value("artist", "").empty());
        EXPECT_EQ(e.value("difficults", ""), "123");
        // The price is text made only of digits. The default "x" makes an entry without a price
        // fail.
        EXPECT_TRUE(std::regex_match(e.value("price", "x"), digits));
        ASSERT_TRUE(e["categories"].is_array());
        for (const json& c : e["categories"])
            EXPECT_TRUE(categories.count(c.get<std::string>()));
        // Only the presence of the key counts, not its value.
        if (e.contains("isReward")) ++rewards;

        CheckedSong s = checkSong(kResources / "devdata" / e.value("file", ""));
        // checkSong has already recorded the failure, so the loop goes on to the next song instead
        // of indexing a track that isn't there.
        if (s.song.tracks.empty()) continue;
        // Chords in the melody are what the higher levels add.
        Steps steps = melodySteps(s.song, s.melody);
        // One step with three or more notes anywhere in the melody is enough.
        EXPECT_TRUE(std::any_of(steps.sizes.begin(), steps.sizes.end(),
                                [](std::size_t n) { return n >= 3; }));
    }
    EXPECT_GT(rewards, 0) << "the reward screen would have nothing to offer";

    std::set<std::string> files;
    for (const auto& f : fs::directory_iterator(kResources / "devdata" / "songs"))
        files.insert(f.path().filename().string());
    // The file names in the folder must equal the song ids exactly, so a leftover file fails as
    // surely as a missing one. As ids hold no dot, these files have no extension.
    EXPECT_EQ(files, listed);
}

}  // namespace
