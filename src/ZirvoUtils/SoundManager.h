#pragma once
// The sound layer. It sounds the game's notes in one of two modes, fixed when
// it loads: through the software synthesizer where the system has one (each
// channel's instrument taken from the name of the track that uses it), or
// from 31 recorded piano samples, each note taking the nearest sample and
// shifting its pitch by playback rate. Beside that, a small sample and stream
// player on the mixer's numbered channels: channel 1 for music, 2 to 32 for
// effect sounds.
//
// Notes are handed in as SoundNote values: the layer works on its own copies
// and never changes the caller's records. Its timers (note ends, fades) run in
// real milliseconds and are never paused with the game.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/Sound.h"
#include "engine/runtime/Timers.h"
#include "engine/system/Directories.h"

namespace zirvo {

// A note as the layer takes it.
struct SoundNote {
    int key = 60;            // MIDI key
    std::int64_t start = 0;  // tick; never read here
    double duration = 0;     // ms
    int channel = 0;         // 0 to 15
    double velocity = 0;     // 0 to 127, may carry a fraction after scaling
    std::optional<std::string> track;
};

// What the layer needs of the synthesizer wrapper. The game supplies it when
// it loads the layer; every call is made on the main loop.
class SynthesizerWrapper {
  public:
    using Done = std::function<void(bool)>;
    virtual ~SynthesizerWrapper() = default;
    virtual void checkAvailable(Done done) = 0;
    virtual void init(Done done) = 0;
    // The SoundFont at `path`, or else the file in the directory (the
    // resource folder when none is given).
    virtual void loadSounfont(const std::string& fileName, std::optional<engine::BaseDir> directory,
                              Done done, std::optional<std::string> path = std::nullopt) = 0;
    virtual void setInstrument(int channel, int program) = 0;
    // Note on now, and after the note's duration sustain off and note off.
    virtual engine::TimerHandle playNote(const SoundNote& note) = 0;
    virtual void playNoteOn(const SoundNote& note) = 0;
    // Sustain off on the note's channel, then note off of its key.
    virtual void playNoteOff(const SoundNote& note) = 0;
};

// A SoundFont chosen in the settings instead of the built-in one.
struct SoundFontChoice {
    std::optional<std::string> name, path;
};

// What the game hands the layer when it loads it.
struct SoundLayerParts {
    // The wrapper in use (asked at each call: the game may replace it).
    std::function<SynthesizerWrapper*()> synthesizer;
    // The index 1 to 88 of a piano key's name ("C4" is 40).
    std::function<std::optional<int>(std::string_view)> keyIndex;
    // The settings' SoundFont, read at each loadSound.
    std::function<std::optional<SoundFontChoice>()> soundfontSetting;
};

struct SoundOptions {
    std::optional<double> volume;    // 0 to 1, 1 when absent
    std::optional<double> duration;  // ms
    std::optional<std::string> track;
};

class SoundManager {
  public:
    using Callback = std::function<void(bool)>;

    static SoundManager& get();
    // Loads the layer; the mode follows the system's synthesizer capability.
    // The kit's button sounds play through playSound from then on.
    static void load(SoundLayerParts parts);
    // Forgets everything, as before load (tests start clean).
    static void reset();

    bool synthesizerMode() const { return synthesizerMode_; }

    // The sample pitches: C, D, F, G and A of each octave from 36 to 105, and 108.
    static const std::vector<int>& pianoNotes();
    static const std::vector<int>& drumNotes();
    static constexpr const char* piano_prefix = "";

    // ---- starting the sound engine
    // Always calls back: true once the engine runs, false where it cannot start.
    void initSoundEngine(Callback done);
    // The settings' SoundFont unless forceDefault, else the built-in one.
    void loadSound(Callback done, bool forceDefault = false);
    // The sample of every key of pianoNotes from "keyboard/", then done.
    void addAllPianoSounds(std::function<void()> done = {});

    // ---- per song: each track's program on its channel. Returns the channel
    // of a track whose name contains "melody"; nothing in sample mode.
    std::optional<int> setMIDITrackChannel(const std::map<std::string, int>& tracksChannel);
    // The program a track name selects: the number after the first underscore
    // minus 1, else the program of a keyword in the name; nothing otherwise.
    static std::optional<int> programForTrack(std::string_view trackName);
    // The product of the volume factors of the keywords in the name.
    static double velocityFactor(std::string_view trackName);

    // ---- notes
    void playNotebyId(const SoundNote& note);
    void playNoteOn(const SoundNote& note);
    void playNoteOff(const SoundNote& note);
    void playNoteWithDuration(const SoundNote& note);
    void playNoteWithSoundfont(const SoundNote& note);
    static int nearestSample(int key);

    // ---- samples and channels
    void addSound(const std::string& name, std::string_view folder = {},
                  bool fromDocuments = false);
    void addNoteSoundById(int pitch, std::string_view folder = {});
    bool isLoaded(const std::string& name) const;
    // The effect channel used; nothing when the sample is not loaded or no
    // channel can be had.
    std::optional<int> playSound(const std::string& name, const SoundOptions& options = {},
                                 std::optional<double> rate = std::nullopt);
    // The first free channel from `first`; when none is free, the oldest
    // sound started is stopped and its channel given.
    std::optional<int> getAvailableChannel(int first);
    void fadeOut(int channel, int timeMs = 1000);
    // Effect channels in use, oldest first.
    std::vector<int> channelsInUse() const;

    // ---- streams and the rest of the library
    void addStream(const std::string& name, std::string_view folder = {});
    void addStreamFromDocument(const std::string& name);
    void unloadStream();
    void playBackgroundMusic(const std::string& name);
    void stopBackgroundMusic();
    // Once on channel 1, whatever channel the options name.
    void playSong(const std::string& name, engine::PlayOptions options = {});
    void stopSong(const std::string& name);
    void disposeSong(const std::string& name);
    void rewindSong(const std::string& name);
    void changeBackgroundVolume(double volume);
    void changeEffectVolume(double volume);
    void stopAllChannel();
    void restoreAllChannel() {}
    double getMaxVolume() const { return maxVolume_; }
    void setMaxVolume(double volume) { maxVolume_ = volume; }
    const std::optional<std::string>& backgroundMusic() const { return backgroundName_; }
    void addNoteSoundByName(std::string_view keyName, std::string_view folder = {});
    // Sounds the key for a second at velocity 100 on channel 0.
    void playNoteByName(std::string_view keyName);
    void addMediaSound(const std::string& name, std::string_view folder = {}) {
        addSound(name, folder);
    }
    void fadeOutMedia(int channel, int timeMs = 1000) { fadeOut(channel, timeMs); }
    void playMediaSound(const std::string&) {}

  private:
    struct InUse {
        int channel;
        std::uint64_t play;  // which play started it
    };
    void release(std::uint64_t play);
    bool stillPlaying(std::uint64_t play) const;
    std::optional<int> keyOfName(std::string_view keyName) const;
    SynthesizerWrapper* synth() const {
        return parts_.synthesizer ? parts_.synthesizer() : nullptr;
    }

    SoundLayerParts parts_;
    bool synthesizerMode_ = false;
    std::map<std::string, engine::SoundPtr> samples_;  // by file name
    std::map<std::string, engine::SoundPtr> streams_;
    std::vector<InUse> inUse_;
    std::uint64_t nextPlay_ = 0;
    std::optional<std::string> backgroundName_;
    double maxVolume_ = 1;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zirvo
