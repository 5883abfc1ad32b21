/*
 * Turns a song described in code into a file the game can load, and records what playing it sends
 * to the synthesizer. A test fills a MidiWriter, PlayTest::saveSong() writes it below the
 * temporary documents folder, and the returned record is what the test loads. The sound layer
 * plays into a RecordingPlugin, which stamps its log entries with the runtime's clock. That clock
 * moves only through step() and advance(), so tests can compare times to the millisecond. The
 * runtime must be installed before anything is logged, which is why SetUp() loads the sound layer
 * last.
 */
#pragma once
// Shared pieces of the song play tests: a small Standard MIDI File writer, a
// synthesizer plug-in that records what reaches it (and can pass it on to the
// real one), and a fixture with temporary folders and a manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZirvoUtils/ManagedTimers.h"
#include "ZirvoUtils/SoundManager.h"
#include "ZirvoUtils/TextureManager.h"
#include "ZirvoUtils/device.h"
#include "ZirvoUtils/utils.h"
#include "engine/audio/Audio.h"
#include "engine/core/Clock.h"
#include "engine/core/MainQueue.h"
#include "engine/runtime/Runtime.h"
#include "engine/system/Directories.h"
#include "engine/system/NativeServices.h"
#include "engine/system/System.h"
#include "frame/Application.h"
#include "play/KSFluidSynth.h"
#include "play/PlayFrames.h"
#include "play/SoundModules.h"

namespace playtest {

// Writes format-1 (or 0) files; events of a track are sorted by tick, a
// note's end before a note's start at one tick.
class MidiWriter {
  public:
    // Without a tempo event a MIDI file runs at 120 quarter notes a minute, so 480 ticks last 500
    // ms. The header has 15 bits for this number, so keep it between 1 and 32767.
    explicit MidiWriter(int ticksPerQuarter = 480, int format = 1)
        : tpq_(ticksPerQuarter), format_(format) {}

    // Events may be added in any order, since chunk() sorts them, and the adding methods return
    // the track so that calls can be chained.
    class Track {
      public:
        Track& name(const std::string& text) {
            std::vector<std::uint8_t> b{0xFF, 0x03};
            vlq(b, text.size());
            b.insert(b.end(), text.begin(), text.end());
            // Order -1 puts the name ahead of everything else at tick 0.
            add(0, -1, b);
            return *this;
        }
        // Adds two events: note(480, 100, 72) gives 90 48 64 at tick 480 and 80 48 00 at tick 580.
        // The duration must be above 0, or the end would be sorted before its own start. The
        // channel is or-ed into the status byte and must be 0 to 15.
        Track& note(std::int64_t tick, std::int64_t duration, int pitch, int velocity = 100,
                    int channel = 0) {
            add(tick, 1,
                {std::uint8_t(0x90 | channel), std::uint8_t(pitch), std::uint8_t(velocity)});
            add(tick + duration, 0, {std::uint8_t(0x80 | channel), std::uint8_t(pitch), 0});
            return *this;
        }
        // The tempo is in microseconds per quarter note, stored in three bytes, high byte first:
        // 500000 becomes 07 A1 20. Larger values than 24 bits lose their top byte.
        Track& tempo(std::int64_t tick, std::uint32_t us) {
            add(tick, 0,
                {0xFF, 0x51, 0x03, std::uint8_t(us >> 16), std::uint8_t(us >> 8),
                 std::uint8_t(us)});
            return *this;
        }
        Track& cc(std::int64_t tick, int channel, int controller, int value) {
            // Order 0 places the change before a note starting at the same tick, so a pedal
            // pressed there already holds for that note.
            add(tick, 0,
                {std::uint8_t(0xB0 | channel), std::uint8_t(controller), std::uint8_t(value)});
            return *this;
        }
        // The pedal down from `down` to `up`.
        Track& pedal(std::int64_t down, std::int64_t up, int channel = 0) {
            // Controller 64 is MIDI's sustain pedal; 127 is fully down and 0 is up.
            cc(down, channel, 64, 127);
            return cc(up, channel, 64, 0);
        }

        // Sorts a copy, so the track stays as it was and can be extended and written again.
        std::vector<std::uint8_t> chunk() const {
            auto events = events_;
            // The sort must be stable: events with equal tick and order keep the order in which
            // they were added.
            std::stable_sort(events.begin(), events.end(), [](const Ev& a, const Ev& b) {
                return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
            });
            std::vector<std::uint8_t> body;
            std::int64_t at = 0;
            for (const auto& e : events) {
                // The file stores the distance from the previous event, not the tick itself.
                // Sorting keeps the difference from going negative, provided no tick is below 0.
                vlq(body, std::uint64_t(e.tick - at));
                at = e.tick;
                body.insert(body.end(), e.bytes.begin(), e.bytes.end());
            }
            // The end-of-track event, which the format requires as the last one, with a distance
            // of 0.
            body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
            std::vector<std::uint8_t> out{'M', 'T', 'r', 'k'};
            // The length counts the body only, without the eight bytes of tag and length.
            be32(out, std::uint32_t(body.size()));
            out.insert(out.end(), body.begin(), body.end());
            return out;
        }

      private:
        // The bytes are a complete message without its time distance, which is known only after
        // sorting.
        struct Ev {
            std::int64_t tick;
            int order;
            std::vector<std::uint8_t> bytes;
        };
        void add(std::int64_t tick, int order, std::vector<std::uint8_t> bytes) {
            events_.push_back({tick, order, std::move(bytes)});
        }
        std::vector<Ev> events_;
    };

    Track& track(std::optional<std::string> name = std::nullopt) {
        // Each track is allocated on its own, so references handed out earlier stay valid when the
        // vector grows.
        tracks_.push_back(std::make_unique<Track>());
        if (name) tracks_.back()->name(*name);
        return *tracks_.back();
    }

    // The header's three numbers take two bytes each, high byte first: 480 ticks become 01 E0. A
    // format 0 file holds one track by the standard, so call track() just once for it.
    std::string bytes() const {
        std::vector<std::uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6};
        out.push_back(0);
        out.push_back(std::uint8_t(format_));
        out.push_back(std::uint8_t(tracks_.size() >> 8));
        out.push_back(std::uint8_t(tracks_.size()));
        out.push_back(std::uint8_t(tpq_ >> 8));
        out.push_back(std::uint8_t(tpq_));
        for (const auto& t : tracks_) {
            auto c = t->chunk();
            out.insert(out.end(), c.begin(), c.end());
        }
        return std::string(out.begin(), out.end());
    }

    void save(const std::filesystem::path& path) const {
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps bytes that look like line ends unchanged. The temporary stream closes
        // at the end of the statement, so the file can be read once save() returns.
        std::ofstream(path, std::ios::binary) << bytes();
    }

    // Writes seven bits a byte, highest group first, with the top bit set on all bytes but the
    // last: 480 becomes 83 60. The groups are collected from the lowest up and then emptied
    // backwards. Zero still gives one byte, and ten bytes are enough for 64 bits.
    static void vlq(std::vector<std::uint8_t>& out, std::uint64_t v) {
        std::uint8_t buf[10];
        int n = 0;
        buf[n++] = v & 0x7F;
        while (v >>= 7)
            buf[n++] = std::uint8_t(0x80 | (v & 0x7F));
        while (n)
            out.push_back(buf[--n]);
    }
    static void be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(std::uint8_t(v >> s));
    }

  private:
    int tpq_, format_;
    std::vector<std::unique_ptr<Track>> tracks_;
};

// What reached the plug-in, with the clock reading of each call.
struct PluginCall {
    std::string op;  // "noteOn", "noteOff", "cc", "program", "init", "sfLoad", ...
    // Here and below, -1 marks a value the call does not have.
    int channel = -1;
    int a = -1;     // key, controller or program
    double b = -1;  // velocity or controller value
    double at = 0;  // ms
    // Compares the time too, so the same call made at two moments is not equal.
    bool operator==(const PluginCall&) const = default;
};

// Logs a call first, then answers it from the script, from the inner plug-in or with success, in
// that order of preference. tryLoadLibs, sfUnload and systemReset are logged but not passed on;
// the program list, play and stop are neither.
class RecordingPlugin : public FluidPlugin {
  public:
    // inner: the plug-in the calls go on to (the real synthesizer), or none.
    explicit RecordingPlugin(std::shared_ptr<FluidPlugin> inner = nullptr)
        : inner_(std::move(inner)) {}

    // Tests may clear this to look only at what follows.
    std::vector<PluginCall> calls;
    bool available = true;
    // Answers of the next calls; the last one repeats. Empty: pass on (or
    // succeed without an inner plug-in).
    std::vector<std::optional<bool>> initAnswers, loadLibAnswers;
    // An empty list means no script, while a std::nullopt inside it is itself an answer.
    std::vector<std::optional<int>> sfLoadAnswers;

    std::vector<PluginCall> of(const std::string& op) const {
        std::vector<PluginCall> out;
        for (const auto& c : calls)
            if (c.op == op) out.push_back(c);
        return out;
    }

    bool isAvailable() override { return available; }
    std::optional<bool> tryLoadLibs() override {
        log("tryLoadLibs");
        return next(loadLibAnswers, true);
    }
    std::optional<bool> fluidInit(int rate) override {
        log("init", -1, rate);
        // A scripted answer keeps the call from the inner plug-in altogether.
        if (!initAnswers.empty()) return next(initAnswers, true);
        return inner_ ? inner_->fluidInit(rate) : std::optional<bool>(true);
    }
    std::optional<int> fluidSfLoad(const std::string& path, int reset) override {
        log("sfLoad", -1, reset);
        // Kept apart because PluginCall has no field for a path.
        lastSoundFont = path;
        if (!sfLoadAnswers.empty()) return next(sfLoadAnswers, 1);
        return inner_ ? inner_->fluidSfLoad(path, reset) : std::optional<int>(1);
    }
    void fluidProgramChange(int ch, int program) override {
        log("program", ch, program);
        if (inner_) inner_->fluidProgramChange(ch, program);
    }
    void fluidNoteOn(int ch, int key, double velocity) override {
        log("noteOn", ch, key, velocity);
        if (inner_) inner_->fluidNoteOn(ch, key, velocity);
    }
    void fluidNoteOff(int ch, int key) override {
        log("noteOff", ch, key);
        if (inner_) inner_->fluidNoteOff(ch, key);
    }
    void fluidControlChange(int ch, int controller, int value) override {
        log("cc", ch, controller, value);
        if (inner_) inner_->fluidControlChange(ch, controller, value);
    }
    void fluidSuspend() override {
        log("suspend");
        if (inner_) inner_->fluidSuspend();
    }
    void fluidResume() override {
        log("resume");
        if (inner_) inner_->fluidResume();
    }
    void fluidQuit() override {
        log("quit");
        if (inner_) inner_->fluidQuit();
    }
    void fluidSfUnload(int id) override { log("sfUnload", -1, id); }
    std::optional<std::vector<std::string>> fluidGetListPrograms(int) override {
        return std::nullopt;
    }
    std::optional<int> fluidPlay(const std::string&) override { return std::nullopt; }
    void fluidStop(int) override {}
    void fluidSystemReset() override { log("systemReset"); }

    std::string lastSoundFont;

  private:
    template <typename T, typename D>
    std::optional<T> next(std::vector<std::optional<T>>& answers, D fallback) {
        // Reached by tryLoadLibs without a script; the other callers check for an empty list
        // first.
        if (answers.empty()) return T(fallback);
        auto a = answers.front();
        // The last answer is never removed, so {false, true} gives false, then true for good.
        if (answers.size() > 1) answers.erase(answers.begin());
        return a;
    }
    void log(const std::string& op, int ch = -1, int a = -1, double b = -1) {
        // Reads the installed runtime, so no call may arrive before one is installed.
        calls.push_back({op, ch, a, b, engine::Runtime::get().now()});
    }
    std::shared_ptr<FluidPlugin> inner_;
};

// Temporary documents and resource folders, a manual clock and clean
// process-wide services; the sound layer loaded in synthesizer mode with a
// recording plug-in.
class PlayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart, and the counter does the
        // same for tests within one process.
        root_ = std::filesystem::temp_directory_path() /
                ("keylark-play-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::create_directories(root_ / "docs");
        std::filesystem::create_directories(root_ / "res");
        engine::Directories::setDocuments(root_ / "docs");
        engine::Directories::setResource(root_ / "res");
        // Time starts at 1000 ms, so tests should measure from a reading of the clock and not from
        // 0.
        clock = std::make_shared<engine::ManualClock>(1000);
        engine::Runtime::install(std::make_shared<engine::Runtime>(clock));
        zirvo::ManagedTimers::reset();
        zirvo::utils::reset();
        zirvo::resetDevice();
        Application::reset();
        zirvo::TextureManager::reset();
        engine::NativeServices::reset();
        engine::NativeServices::get().setAlertResponder([](const engine::Alert&) { return 0; });
        useSynthesizer(true);
    }

    void TearDown() override {
        // The sound layer goes first, while the runtime that the recorder's log reads is still
        // there.
        zirvo::SoundManager::reset();
        KSFluidSynth::reset();
        engine::System::get().clearOverrides();
        engine::NativeServices::reset();
        engine::Audio::reset();
        engine::clearPosted();
        engine::Runtime::reset();
        engine::Directories::reset();
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::filesystem::remove_all(root_, ec);
    }

    // Reloads the sound layer in one mode, with a fresh recording plug-in.
    void useSynthesizer(bool on, std::shared_ptr<FluidPlugin> inner = nullptr) {
        // Set before the modules are loaded below, so that they load in the requested mode.
        engine::System::get().set(engine::Capability::Synthesizer, on);
        zirvo::SoundManager::reset();
        KSFluidSynth::reset();
        // The recorder is replaced, so calls and scripted answers of the earlier one do not carry
        // over; set answers after this call.
        plugin = std::make_shared<RecordingPlugin>(std::move(inner));
        loadSoundModules(plugin);
    }

    // Advances the clock and runs one frame.
    void step(double ms) {
        clock->step(ms);
        engine::Runtime::get().update();
    }
    // Frames of `frameMs` until ms have passed.
    void advance(double ms, double frameMs = 1000.0 / 60) {
        // The last frame is cut to what is left: 40 ms runs as 16.7, 16.7 and 6.7. The small limit
        // keeps a rounding remainder from adding another frame.
        for (double left = ms; left > 1e-9; left -= frameMs)
            step(std::min(left, frameMs));
    }

    // Saves the song as a downloaded song and gives its record.
    SongEntry saveSong(const MidiWriter& midi, const std::string& id = "song", int difficult = 3) {
        // The file is named by the bare id, so saving under the same id again replaces the song.
        midi.save(root_ / "docs" / "songs" / id);
        SongEntry s;
        s.songId = id;
        s.difficult = difficult;
        return s;
    }

    std::filesystem::path root_;
    std::shared_ptr<engine::ManualClock> clock;
    std::shared_ptr<RecordingPlugin> plugin;

  private:
    static int& counter() {
        static int n = 0;
        return n;
    }
};

}  // namespace playtest
