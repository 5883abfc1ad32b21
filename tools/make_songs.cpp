// make_songs SONGS_DIR RESOURCE_DIR: writes the songs of SONGS_DIR/*.txt as
// Standard MIDI Files (format 1) into RESOURCE_DIR.
//
// A song file is lines of words; a word starting with "#" starts a comment.
// A line whose first word is a keyword sets something; any other line goes on
// with the current track or section:
//   id NAME             catalogue song: written to devdata/songs/NAME
//   output FILE         or written to RESOURCE_DIR/FILE (a plain file name)
//   title / artist TEXT, category TEXT (repeatable), price N, reward, order N
//   ppq N (480), tempo BPM (120), time N/D (4/4)
//   section NAME ... end   a named run of tokens, played with $NAME or $NAME*N
//   track NAME          a track named NAME; channels follow in order, skipping 9
// Tokens:
//   E5:4  C4+E4+G4:2.   a note or chord; durations 1 2 4 8 16 32, "." dotted,
//                       "t" triplet, "_" adds (2_8 = a half and an eighth)
//   r:8                 rest
//   |                   bar line: the bars before it must be full (a pickup may not)
//   @vel N  @gate PCT  @transpose N  @tempo BPM  @pedal (re-)presses the
//   sustain pedal, @up lifts it
// Songs with an id are listed in devdata/catalogue.json, in `order`.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Carries a message that already names its place; main prints it and exits with 1.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Tokens keep their source position because sections are played long after reading, so an error
// inside a section points at its definition and not at the line that plays it.
struct Token {
    std::string text;
    std::string where;  // file:line, for messages
};

// Both values are final: duration is the sounding length after the gate, and pitch already
// includes the transposition.
struct Note {
    std::int64_t tick, duration;
    int pitch, velocity;
};

struct Controller {
    std::int64_t tick;
    int number, value;
};

// readFile fills name and tokens; build assigns the channel and lets Player turn the tokens into
// notes and controllers.
struct Track {
    std::string name;
    int channel = 0;
    std::vector<Token> tokens;
    std::vector<Note> notes;
    std::vector<Controller> controllers;
    // Tick after the last token, trailing rests included, so it can lie beyond the last note-off.
    std::int64_t end = 0;
};

// One song through all stages: readFile stores settings and raw tokens, build checks them and
// fills in ticks, and smf and summary only read the result.
struct Song {
    fs::path source;
    std::string id, output, title, artist, price = "0";
    std::vector<std::string> categories;
    bool reward = false;
    // A song without an order line sorts behind those with a number below 1000.
    int order = 1000;
    int ppq = 480;
    double tempo = 120;
    int timeNum = 4, timeDen = 4;
    // Shared by all tracks, since a @tempo in any of them changes the whole song; at the same tick
    // the track played later wins. build puts in tick 0 before playing, and summary relies on the
    // map not being empty.
    std::map<std::int64_t, double> tempos;  // tick -> quarter notes per minute
    std::map<std::string, std::vector<Token>> sections;
    std::vector<Track> tracks;
};

// Being noreturn lets value-returning functions such as toInt end in a call to it without a return
// statement.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw Failure(where + ": " + what);
}

// Slashes and backslashes are outside the accepted set and ".." is refused, so the name cannot
// lead into another directory: "a.mid" passes, "../a.mid" and "a..mid" do not.
bool safeName(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.';
    }) && s.find("..") == std::string::npos;
}

int toInt(const std::string& s, const std::string& where) {
    try {
        std::size_t used = 0;
        int v = std::stoi(s, &used);
        // std::stoi stops at the first character it cannot use, so "12x" would pass as 12 without
        // this check. The exception lands in the handler below, together with the ones stoi throws
        // for no digits or overflow.
        if (used != s.size()) throw std::invalid_argument(s);
        return v;
    } catch (const std::exception&) {
        fail(where, "not a whole number: " + s);
    }
}

double toNumber(const std::string& s, const std::string& where) {
    try {
        std::size_t used = 0;
        double v = std::stod(s, &used);
        // Written as !(v > 0) so that NaN is refused too; v <= 0 would let it through. A positive
        // value matters because tempos are divided by later.
        if (used != s.size() || !(v > 0)) throw std::invalid_argument(s);
        return v;
    } catch (const std::exception&) {
        fail(where, "not a positive number: " + s);
    }
}

// Takes what the stream has left after the keyword, trimmed at both ends; inner blanks stay, so
// titles may have several words. The "\r" in the second set drops the line ending of files with
// CRLF lines. Returns an empty string when nothing follows.
std::string restOfLine(std::istringstream& words) {
    std::string rest;
    std::getline(words, rest);
    auto b = rest.find_first_not_of(" \t");
    auto e = rest.find_last_not_of(" \t\r");
    return b == std::string::npos ? "" : rest.substr(b, e - b + 1);
}

// Splits the file into settings and token lists without interpreting any note, so errors in the
// notes appear only when build plays them. Settings may stand between the lines of a track, since
// they leave `into` alone.
void readFile(Song& song, const fs::path& path) {
    std::ifstream in(path);
    if (!in) fail(path.string(), "cannot be read");
    std::string line;
    int number = 0;
    // Null at the start and after a section's end, so notes that follow a section need a new track
    // line first.
    std::vector<Token>* into = nullptr;  // the current track's or section's tokens
    std::string openSection;
    while (std::getline(in, line)) {
        ++number;
        std::string where = path.filename().string() + ":" + std::to_string(number);
        // Only a "#" at the start of the line or after a blank cuts it, so "F#4:8 # theme" keeps
        // the F sharp and loses the rest.
        for (std::size_t i = 0; i < line.size(); ++i)  // "#" inside a word is a sharp
            if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
                line.resize(i);
                break;
            }
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        // Inside a section only "end" is special. Other lines fall through to the token loop, even
        // when they begin with a keyword such as "tempo".
        if (!openSection.empty()) {
            if (first == "end") {
                openSection.clear();
                into = nullptr;
                continue;
            }
        } else if (first == "section") {
            std::string name;
            if (!(words >> name)) fail(where, "section without a name");
            if (song.sections.count(name)) fail(where, "section defined twice: " + name);
            openSection = name;
            // Stays valid while more sections are added, because a std::map does not move its
            // elements.
            into = &song.sections[name];
            continue;
        } else if (first == "track") {
            Track t;
            t.name = restOfLine(words);
            if (t.name.empty()) fail(where, "track without a name");
            song.tracks.push_back(std::move(t));
            // push_back may move the earlier tracks, so a pointer into an older one would dangle;
            // `into` is therefore replaced at once.
            into = &song.tracks.back().tokens;
            continue;
        } else if (first == "id") {
            song.id = restOfLine(words);
            continue;
        } else if (first == "output") {
            song.output = restOfLine(words);
            continue;
        } else if (first == "title") {
            song.title = restOfLine(words);
            continue;
        } else if (first == "artist") {
            song.artist = restOfLine(words);
            continue;
        } else if (first == "category") {
            song.categories.push_back(restOfLine(words));
            continue;
        } else if (first == "price") {
            // Parsed and printed again, so that "007" is stored as "7" and text that is no number
            // stops the run.
            song.price = std::to_string(toInt(restOfLine(words), where));
            continue;
        } else if (first == "reward") {
            song.reward = true;
            continue;
        } else if (first == "order") {
            song.order = toInt(restOfLine(words), where);
            continue;
        } else if (first == "ppq") {
            song.ppq = toInt(restOfLine(words), where);
            // The upper limit keeps the top bit of the 16-bit division field clear; when set, that
            // bit tells MIDI readers to expect SMPTE time instead of ticks per quarter note.
            if (song.ppq < 24 || song.ppq > 32767) fail(where, "ppq out of range");
            continue;
        } else if (first == "tempo") {
            song.tempo = toNumber(restOfLine(words), where);
            continue;
        } else if (first == "time") {
            std::string sig = restOfLine(words);
            auto slash = sig.find('/');
            if (slash == std::string::npos) fail(where, "time wants N/D");
            song.timeNum = toInt(sig.substr(0, slash), where);
            song.timeDen = toInt(sig.substr(slash + 1), where);
            // The denominator list has to agree with denPower in smf, which takes anything other
            // than 2 and 4 to be 8.
            if (song.timeNum < 1 || (song.timeDen != 2 && song.timeDen != 4 && song.timeDen != 8))
                fail(where, "unsupported time signature " + sig);
            continue;
        }
        if (!into) fail(where, "notes outside a track or section");
        // The word is cleared before each read because a read at the end of the line can leave the
        // old text in place, and the loop would then not stop.
        for (std::string w = first; !w.empty(); w.clear(), words >> w)
            into->push_back({w, where});
    }
    if (!openSection.empty()) fail(path.string(), "section " + openSection + " has no end");
}

// Adds up the parts between underscores, each as an exact fraction of a whole note. With ppq 480 a
// whole note has 1920 ticks: "4." gives 1920*3/(4*2) = 720, "8t" gives 1920*2/(8*3) = 160, and
// "2_8" gives 960+240 = 1200.
std::int64_t durationTicks(const std::string& text, int ppq, const std::string& where) {
    std::int64_t total = 0;
    std::stringstream parts(text);
    std::string part;
    while (std::getline(parts, part, '_')) {
        static const std::regex form(R"((1|2|4|8|16|32)(\.|t)?)");
        std::smatch m;
        if (!std::regex_match(part, m, form)) fail(where, "bad duration: " + text);
        std::int64_t whole = 4LL * ppq;
        int base = std::stoi(m[1]);
        std::int64_t num = whole, den = base;
        if (m[2] == ".") num *= 3, den *= 2;
        if (m[2] == "t") num *= 2, den *= 3;
        // Rounding would let tracks drift apart and break the bar check, so inexact lengths are
        // refused. With ppq 24, "32." would be 96*3/64 = 4.5 ticks.
        if (num % den != 0) fail(where, "duration is not a whole number of ticks: " + text);
        total += num / den;
    }
    // Reached with zero when the text is empty, as in "C4:", because the loop then sees no part at
    // all.
    if (total <= 0) fail(where, "bad duration: " + text);
    return total;
}

// Gives the MIDI number, with C4 as 60: E5 is 4 + (5+1)*12 = 76 and Bb3 is 11 - 1 + (3+1)*12 = 58.
// The accidental is added after the letter, so Cb4 is 59, the same key as B3.
int pitchOf(const std::string& name, const std::string& where) {
    static const std::regex form(R"(([A-G])([#b]?)(-?[0-9]))");
    std::smatch m;
    if (!std::regex_match(name, m, form)) fail(where, "bad note: " + name);
    static const std::map<char, int> base{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                          {'G', 7}, {'A', 9}, {'B', 11}};
    int p = base.at(m[1].str()[0]) + (m[2] == "#" ? 1 : m[2] == "b" ? -1 : 0);
    p += (std::stoi(m[3]) + 1) * 12;
    if (p < 0 || p > 127) fail(where, "note out of range: " + name);
    return p;
}

// Plays the tokens of one track against a running clock. Its state lasts for the whole track, so a
// @vel or @transpose inside a section stays in force after it; build makes a new Player for each
// track. It holds references, so song.tracks must not grow while one is in use.
struct Player {
    Song& song;
    Track& track;
    std::int64_t tick = 0;
    int velocity = 100, gate = 95, transpose = 0;
    bool pedalDown = false;
    std::int64_t lastPedalDown = -1;
    std::int64_t lastBar = 0;
    bool firstBar = true;
    // With ppq 480, 4/4 gives 1920 ticks, and both 3/4 and 6/8 give 1440.
    std::int64_t barTicks() const { return 4LL * song.ppq * song.timeNum / song.timeDen; }

    // Calls itself for sections, sharing the clock and bar position, so a bar may begin in one
    // section and end in another.
    void play(const std::vector<Token>& tokens, int depth) {
        // Also what stops a section that plays itself, directly or through others.
        if (depth > 8) fail(tokens.empty() ? "" : tokens[0].where, "sections nest too deep");
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            const std::string& w = t.text;
            if (w == "|") {
                // In 4/4 at ppq 480, the first bar line accepts 1 to 1920 ticks and later ones
                // accept 1920, 3840 and so on. A span of zero fails, so a track cannot open with a
                // bar line, and a section ending in one must not be followed by another.
                std::int64_t span = tick - lastBar;
                // A note may be held across a bar line that is then left out.
                bool fits =
                    firstBar ? span > 0 && span <= barTicks() : span > 0 && span % barTicks() == 0;
                if (!fits)
                    fail(t.where, "bar holds " + std::to_string(span) + " ticks, not " +
                                      std::to_string(barTicks()));
                lastBar = tick;
                firstBar = false;
            } else if (w[0] == '$') {
                std::string name = w.substr(1);
                int times = 1;
                if (auto star = name.find('*'); star != std::string::npos) {
                    // The count has to be read before the name is cut at the star: "$A*3" gives 3
                    // and then "A". A count of zero or less plays nothing.
                    times = toInt(name.substr(star + 1), t.where);
                    name.resize(star);
                }
                auto s = song.sections.find(name);
                if (s == song.sections.end()) fail(t.where, "no section " + name);
                for (int k = 0; k < times; ++k)
                    play(s->second, depth + 1);
            } else if (w[0] == '@') {
                // Moves the loop index on, so the value is not played as a token of its own. `t`
                // still refers to the directive, which is the place that error messages name.
                auto argument = [&]() -> const std::string& {
                    if (i + 1 >= tokens.size()) fail(t.where, w + " wants a value");
                    return tokens[++i].text;
                };
                if (w == "@vel") {
                    velocity = toInt(argument(), t.where);
                    if (velocity < 1 || velocity > 127) fail(t.where, "velocity out of range");
                } else if (w == "@gate") {
                    gate = toInt(argument(), t.where);
                    if (gate < 10 || gate > 100) fail(t.where, "gate out of range");
                } else if (w == "@transpose") {
                    transpose = toInt(argument(), t.where);
                } else if (w == "@tempo") {
                    // Replaces an entry at the same tick, so a @tempo at the very start overrides
                    // the song's tempo line.
                    song.tempos[tick] = toNumber(argument(), t.where);
                } else if (w == "@pedal") {
                    // A re-press lifts a moment before the new press, so the two
                    // never share a tick.
                    if (pedalDown) pedal(std::max(lastPedalDown + 1, tick - 10), 0);
                    pedal(tick, 127);
                    lastPedalDown = tick;
                    pedalDown = true;
                } else if (w == "@up") {
                    if (pedalDown) pedal(tick, 0);
                    pedalDown = false;
                } else {
                    fail(t.where, "unknown directive " + w);
                }
            } else {
                auto colon = w.find(':');
                if (colon == std::string::npos) fail(t.where, "note without a duration: " + w);
                std::int64_t length = durationTicks(w.substr(colon + 1), song.ppq, t.where);
                std::string notes = w.substr(0, colon);
                if (notes != "r") {
                    std::stringstream chord(notes);
                    std::string one;
                    // The gate shortens only the sound: a quarter of 480 ticks at 95 percent
                    // sounds for 456. The minimum of 1 keeps the note-off later than its note-on.
                    std::int64_t sounding = std::max<std::int64_t>(1, length * gate / 100);
                    while (std::getline(chord, one, '+')) {
                        // pitchOf has checked the written note; the sum needs its own check
                        // because transposing can push it past either end of the range.
                        int p = pitchOf(one, t.where) + transpose;
                        if (p < 0 || p > 127) fail(t.where, "transposed out of range: " + one);
                        track.notes.push_back({tick, sounding, p, velocity});
                    }
                }
                // Advances by the full written length, for rests too, so the gate does not affect
                // rhythm or bar checks. All notes of a chord were stored at the old tick.
                tick += length;
            }
        }
    }

    void pedal(std::int64_t at, int value) { track.controllers.push_back({at, 64, value}); }
};

// Program number for the players that read program changes; the game itself
// picks instruments from the track names in the same way.
int programFor(const std::string& name) {
    // A name with an underscore is settled here without trying the keywords. The number after the
    // first underscore counts from 1, so "violin_41" gives 40; text that does not start with a
    // number gives 0.
    if (auto u = name.find('_'); u != std::string::npos) {
        try {
            return std::clamp(std::stoi(name.substr(u + 1)) - 1, 0, 127);
        } catch (const std::exception&) {
            return 0;
        }
    }
    const std::pair<const char*, int> keywords[] = {
        {"violin", 40}, {"viola", 41}, {"cello", 42}, {"guitar", 14}, {"synth", 51}};
    // The first match in table order wins, and the search is case-sensitive.
    for (auto [word, program] : keywords)
        if (name.find(word) != std::string::npos) return program;
    return 0;
}

// Byte buffer for MIDI data; data() hands out the buffer itself so that finished chunks can be
// appended to it.
class Writer {
  public:
    // Writes seven bits per byte, highest group first, with the top bit set on all but the last
    // byte. The groups come out lowest first, so they are collected and written backwards: 480 is
    // 3*128+96 and becomes 83 60 in hex. Five bytes are enough for 32 bits, and zero still writes
    // one byte.
    void varLen(std::uint32_t v) {
        std::uint8_t bytes[5];
        int n = 0;
        bytes[n++] = v & 0x7F;
        while (v >>= 7)
            bytes[n++] = 0x80 | (v & 0x7F);
        while (n)
            out_.push_back(bytes[--n]);
    }
    void byte(int b) { out_.push_back(static_cast<std::uint8_t>(b)); }
    void bytes(const std::string& s) { out_.insert(out_.end(), s.begin(), s.end()); }
    std::vector<std::uint8_t>& data() { return out_; }

  private:
    std::vector<std::uint8_t> out_;
};

struct Event {
    std::int64_t tick;
    // Note-offs (1) come before note-ons (3), so a repeated note at full gate is not cut off by
    // the end of the one before it. Controllers (2) lie between, so a pedal change applies before
    // the notes of its tick.
    int rank;  // at one tick: names and tempo, note-offs, controllers, note-ons
    std::vector<std::uint8_t> bytes;
};

// Turns events at absolute ticks into one track chunk of delta times. They may arrive in any
// order; the stable sort keeps the order of insertion where tick and rank are equal, such as a
// track's name before its program change.
std::vector<std::uint8_t> trackChunk(std::vector<Event> events, std::int64_t endTick) {
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.rank < b.rank;
    });
    Writer w;
    std::int64_t now = 0;
    for (const Event& e : events) {
        w.varLen(static_cast<std::uint32_t>(e.tick - now));
        now = e.tick;
        for (std::uint8_t b : e.bytes)
            w.byte(b);
    }
    // The end-of-track event waits until endTick: if the last note-off is at 1896 and the song
    // ends at 1920, its delta is 24.
    w.varLen(static_cast<std::uint32_t>(std::max<std::int64_t>(0, endTick - now)));
    w.byte(0xFF), w.byte(0x2F), w.byte(0x00);
    Writer chunk;
    chunk.bytes("MTrk");
    // The length field counts only the event data, not the eight header bytes, which is why the
    // events go into a buffer of their own first. It is stored high byte first.
    std::uint32_t n = static_cast<std::uint32_t>(w.data().size());
    for (int s = 24; s >= 0; s -= 8)
        chunk.byte((n >> s) & 0xFF);
    chunk.data().insert(chunk.data().end(), w.data().begin(), w.data().end());
    return chunk.data();
}

// Rank 0 puts these events ahead of everything else at their tick except others of rank 0.
Event meta(std::int64_t tick, int type, const std::string& payload) {
    Writer w;
    w.byte(0xFF), w.byte(type), w.varLen(static_cast<std::uint32_t>(payload.size()));
    w.bytes(payload);
    return {tick, 0, w.data()};
}

// Lays out the header, a conductor track with title, time signature and tempos, and then one chunk
// per track. Needs a song that build has finished, since it takes channels, ticks and tempos as
// they are.
std::vector<std::uint8_t> smf(const Song& song) {
    std::int64_t end = 0;
    // The longest track sets the end for all chunks, so the shorter ones are filled up with
    // silence.
    for (const Track& t : song.tracks)
        end = std::max(end, t.end);
    Writer file;
    file.bytes("MThd");
    for (int b : {0, 0, 0, 6, 0, 1})
        file.byte(b);
    // The extra one is the conductor track; the header must announce exactly the number of chunks
    // that follow.
    std::size_t count = song.tracks.size() + 1;
    file.byte((count >> 8) & 0xFF), file.byte(count & 0xFF);
    file.byte((song.ppq >> 8) & 0xFF), file.byte(song.ppq & 0xFF);

    std::vector<Event> conductor;
    conductor.push_back(meta(0, 0x03, song.title));
    // The file stores the denominator as a power of two: 2, 4 and 8 become 1, 2 and 3.
    int denPower = song.timeDen == 2 ? 1 : song.timeDen == 4 ? 2 : 3;
    conductor.push_back(
        meta(0, 0x58, std::string{char(song.timeNum), char(denPower), char(24), char(8)}));
    for (auto [tick, bpm] : song.tempos) {
        // Microseconds per quarter note, rounded to the nearest: 120 gives 500000 and 90 gives
        // 666667. Written as three bytes, high byte first.
        std::uint32_t us = static_cast<std::uint32_t>(60'000'000.0 / bpm + 0.5);
        conductor.push_back(
            meta(tick, 0x51,
                 std::string{char((us >> 16) & 0xFF), char((us >> 8) & 0xFF), char(us & 0xFF)}));
    }
    auto chunk = trackChunk(conductor, end);
    file.data().insert(file.data().end(), chunk.begin(), chunk.end());

    for (const Track& t : song.tracks) {
        std::vector<Event> events;
        events.push_back(meta(0, 0x03, t.name));
        // Rank 0 makes the instrument take effect before the first controllers and notes at tick
        // 0.
        events.push_back(
            {0, 0, {std::uint8_t(0xC0 | t.channel), std::uint8_t(programFor(t.name))}});
        for (const Note& n : t.notes) {
            std::uint8_t p = static_cast<std::uint8_t>(n.pitch);
            events.push_back(
                {n.tick, 3, {std::uint8_t(0x90 | t.channel), p, std::uint8_t(n.velocity)}});
            events.push_back({n.tick + n.duration, 1, {std::uint8_t(0x80 | t.channel), p, 0}});
        }
        for (const Controller& c : t.controllers)
            events.push_back(
                {c.tick,
                 2,
                 {std::uint8_t(0xB0 | t.channel), std::uint8_t(c.number), std::uint8_t(c.value)}});
        chunk = trackChunk(std::move(events), end);
        file.data().insert(file.data().end(), chunk.begin(), chunk.end());
    }
    return file.data();
}

// What the player will meet: steps (notes that start together) and their sizes.
std::string summary(const Song& song) {
    std::ostringstream s;
    std::int64_t end = 0;
    for (const Track& t : song.tracks)
        end = std::max(end, t.end);
    double seconds = 0;
    std::int64_t at = 0;
    double bpm = song.tempos.begin()->second;
    // Adds up the time between tempo changes, each stretch at the tempo in force before the
    // change. With ppq 480, 1920 ticks at 120 take 2 s and another 1920 at 60 take 4 s. Changes
    // are clamped to the end so that none adds time beyond it.
    for (auto [tick, b] : song.tempos) {
        seconds += static_cast<double>(std::min(tick, end) - at) / song.ppq * 60 / bpm;
        at = std::min(tick, end);
        bpm = b;
    }
    seconds += static_cast<double>(end - at) / song.ppq * 60 / bpm;
    s << song.source.filename().string() << ": " << static_cast<int>(seconds) << " s";
    for (const Track& t : song.tracks) {
        if (t.name.find("melody") == std::string::npos) continue;
        std::map<std::int64_t, int> steps;
        int low = 127, high = 0;
        for (const Note& n : t.notes) {
            ++steps[n.tick];
            low = std::min(low, n.pitch), high = std::max(high, n.pitch);
        }
        int sizes[5] = {};
        // Chords of four or more notes share the last slot.
        for (auto [tick, n] : steps)
            ++sizes[std::min(n, 4)];
        s << ", " << steps.size() << " steps (1:" << sizes[1] << " 2:" << sizes[2]
          << " 3:" << sizes[3] << " 4+:" << sizes[4] << "), pitches " << low << "-" << high;
    }
    return s.str();
}

// Checks the settings, then plays every track. Must run after readFile and before smf and summary,
// which use the channels, notes and tempos it fills in.
void build(Song& song) {
    std::string where = song.source.filename().string();
    // The two sides are equal when both are missing or both are given, and either case is an
    // error.
    if (song.id.empty() == song.output.empty()) fail(where, "give exactly one of id and output");
    if (!song.id.empty() && (!safeName(song.id) || song.id.find('.') != std::string::npos))
        fail(where, "an id holds only A-Z a-z 0-9 _ -");
    if (!song.output.empty() && !safeName(song.output)) fail(where, "output is a plain file name");
    if (song.title.empty()) fail(where, "no title");
    if (song.tracks.size() < 1) fail(where, "no track");
    // Must come before the tracks are played, so that a @tempo at tick 0 can still replace it.
    if (!song.tempos.count(0)) song.tempos[0] = song.tempo;
    int channel = 0;
    bool melody = false;
    for (Track& t : song.tracks) {
        // Channel 9 is the percussion channel of General MIDI, where notes would sound as drums.
        // Skipping it leaves room for 15 tracks, on channels 0-8 and 10-15.
        if (channel == 9) ++channel;
        if (channel > 15) fail(where, "more tracks than channels");
        t.channel = channel++;
        Player player{song, t};
        // Accompaniment starts softer than the default of 100; a @vel in the track still overrides
        // this.
        if (t.name.find("melody") == std::string::npos) player.velocity = 80;
        player.play(t.tokens, 0);
        // Lifts a pedal still held at the end of the track, so it does not keep sounding beyond
        // it.
        if (player.pedalDown) player.pedal(player.tick, 0);
        t.end = player.tick;
        if (t.name.find("melody") != std::string::npos) melody = melody || !t.notes.empty();
    }
    if (!melody) fail(where, "no melody track with notes");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_songs SONGS_DIR RESOURCE_DIR\n");
        return 2;
    }
    fs::path songsDir = argv[1], resources = argv[2];
    try {
        std::vector<fs::path> sources;
        for (const auto& e : fs::directory_iterator(songsDir))
            if (e.is_regular_file() && e.path().extension() == ".txt") sources.push_back(e.path());
        // Directory order is unspecified; sorting gives the same result on each run and decides
        // between songs with equal `order`, since the later sort is stable.
        std::sort(sources.begin(), sources.end());
        if (sources.empty()) fail(songsDir.string(), "no *.txt song");

        // All songs are read and built before anything is written, so a mistake in one song stops
        // the run with the existing output untouched.
        std::vector<Song> songs;
        for (const fs::path& p : sources) {
            Song song;
            song.source = p;
            readFile(song, p);
            build(song);
            songs.push_back(std::move(song));
        }
        std::stable_sort(songs.begin(), songs.end(),
                         [](const Song& a, const Song& b) { return a.order < b.order; });

        fs::create_directories(resources / "devdata" / "songs");
        auto catalogue = nlohmann::json::array();
        for (const Song& song : songs) {
            fs::path out = song.id.empty() ? resources / song.output
                                           : resources / "devdata" / "songs" / song.id;
            std::vector<std::uint8_t> bytes = smf(song);
            std::ofstream f(out, std::ios::binary);
            f.write(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<std::streamsize>(bytes.size()));
            // Also catches a file that could not be opened, because the stream then stays in its
            // failed state through the write.
            if (!f.flush()) fail(out.string(), "cannot be written");
            std::printf("%s\n", summary(song).c_str());
            // Songs written with `output` get their file and summary line but no catalogue entry.
            if (song.id.empty()) continue;
            nlohmann::json entry{
                {"songId", song.id},          {"title", song.title},
                {"artist", song.artist},      {"difficults", "123"},
                {"price", song.price},        {"categories", song.categories},
                {"file", "songs/" + song.id}, {"cover", "cover/" + song.id + "_cover.jpg"}};
            // The key is left out for other songs, not written as "false".
            if (song.reward) entry["isReward"] = "true";
            catalogue.push_back(std::move(entry));
        }
        std::ofstream cat(resources / "devdata" / "catalogue.json");
        cat << catalogue.dump(2) << "\n";
        if (!cat.flush()) fail("catalogue.json", "cannot be written");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_songs: %s\n", e.what());
        return 1;
    }
    return 0;
}
