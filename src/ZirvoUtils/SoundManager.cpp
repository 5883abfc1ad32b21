/*
 * Turns notes, named samples and music streams into calls on the synthesizer wrapper or the audio
 * mixer. load() stores the game's parts and settles the mode; until then the layer is in sample
 * mode with no wrapper. In synthesizer mode notes go to the wrapper, in sample mode they go
 * through nearestSample to playSound, which takes an effect channel and records the play in
 * inUse_. Streams share one music channel and a map of their own. Samples and streams must be
 * added before they can be played. Timers and end callbacks reach the manager through get(),
 * guarded by alive_, so they do nothing once reset() has replaced it.
 */
#include "ZirvoUtils/SoundManager.h"

#include <algorithm>
#include <cmath>

#include "ZirvoUtils/Button.h"
#include "ZirvoUtils/ManagedTimers.h"
#include "ZirvoUtils/utils.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/system/Files.h"
#include "engine/system/SafePath.h"
#include "engine/system/System.h"

namespace zirvo {

namespace {

// Streams play on this channel, and playSound searches from the next one up, so effects and music
// do not compete for a channel.
constexpr int kMusicChannel = 1;
constexpr int kFirstEffectChannel = 2;
constexpr const char* kSampleFolder = "keyboard/";
constexpr const char* kDefaultSoundFont = "default.sf2";

struct Keyword {
    const char* word;
    int program;
};
// Track-name keyword to program, counted from 0 as SoundFont presets are.
constexpr Keyword kPrograms[] = {{"melody", 0}, {"piano", 0},  {"chords", 0},  {"violin", 40},
                                 {"viola", 41}, {"cello", 42}, {"guitar", 14}, {"synth", 51}};

struct VolumeKey {
    const char* word;
    double factor;
};
// Factors multiply, so a name with "violin" and "melody" gives 1 * 0.5 = 0.5, whatever the order
// of the table.
constexpr VolumeKey kVolumes[] = {
    {"melody", 1}, {"chords", 1}, {"drum", 1}, {"violin", 0.5}, {"default", 1}};

// Sound timers belong to no screen: the game's all-timer pause leaves them.
engine::TimerHandle later(double ms, engine::TimerListener fn) {
    return timer::performWithDelay(ms, std::move(fn), 1, TimerTag{"", true});
}

// The folder beside the resource folder: app/res gives app/sfx. The ".." is removed from the text
// of the path, without looking at the disk.
std::filesystem::path sfxFolder() {
    return (engine::Directories::resource() / ".." / "sfx").lexically_normal();
}

// Hands out the pointer itself, so that reset() can put a new manager in its place. A reference
// from get() must therefore not be kept across a reset.
std::unique_ptr<SoundManager>& instance() {
    static auto s = std::make_unique<SoundManager>();
    return s;
}

}  // namespace

SoundManager& SoundManager::get() {
    return *instance();
}

// A second load replaces the parts and reads the mode again, but keeps the samples and streams
// already added.
void SoundManager::load(SoundLayerParts parts) {
    auto& s = get();
    s.parts_ = std::move(parts);
    s.synthesizerMode_ = engine::System::get().has(engine::Capability::Synthesizer);
    // The kit's button sounds (a disabled button's disabledSound) play here.
    setButtonSoundHook([](const std::string& sound) { get().playSound(sound); });
}

void SoundManager::reset() {
    *instance()->alive_ = false;
    // Callbacks still pending hold the old flag, so they stop there. Without it they would reach
    // the new manager, whose play numbers start again from 1, and an old play 3 could release or
    // fade the new play 3.
    instance() = std::make_unique<SoundManager>();
    setButtonSoundHook(nullptr);
}

// Must stay in ascending order: nearestSample searches it by halves and takes its ends as the
// range of keys.
const std::vector<int>& SoundManager::pianoNotes() {
    static const std::vector<int> notes{36, 38, 41, 43, 45, 48,  50,  53,  55, 57, 60,
                                        62, 65, 67, 69, 72, 74,  77,  79,  81, 84, 86,
                                        89, 91, 93, 96, 98, 101, 103, 105, 108};
    return notes;
}

// playNotebyId does not consult this list; it asks for "Drum_" plus whatever key the note has.
const std::vector<int>& SoundManager::drumNotes() {
    static const std::vector<int> notes{36, 37, 38, 40, 42, 43, 44, 45,
                                        46, 47, 48, 49, 51, 53, 54, 55};
    return notes;
}

// ---- starting the sound engine

void SoundManager::initSoundEngine(Callback done) {
    if (!done) done = [](bool) {};
    // Samples need no engine start, so sample mode reports success at once.
    if (!synthesizerMode_) {
        done(true);
        return;
    }
    SynthesizerWrapper* synth = this->synth();
    if (!synth) {
        done(false);
        return;
    }
    // The answer may come later, so the callback holds only a copy of done and goes through get(),
    // not through this object, which a reset could have destroyed.
    synth->checkAvailable([done](bool available) {
        // The wrapper asked now: the game may have replaced it meanwhile.
        SynthesizerWrapper* now = available ? get().synth() : nullptr;
        if (!now) {
            done(false);
            return;
        }
        now->init(done);
    });
}

void SoundManager::loadSound(Callback done, bool forceDefault) {
    if (!done) done = [](bool) {};
    if (!synthesizerMode_) {
        done(true);
        return;
    }
    SynthesizerWrapper* synth = this->synth();
    if (!synth) {
        done(false);
        return;
    }
    std::optional<SoundFontChoice> chosen;
    if (!forceDefault && parts_.soundfontSetting) chosen = parts_.soundfontSetting();
    // A choice with neither path nor name counts as no choice and falls through to the built-in
    // SoundFont. With both, the path is used and the name goes along with it.
    if (chosen && (chosen->path || chosen->name)) {
        if (chosen->path)
            synth->loadSounfont(chosen->name.value_or(""), engine::BaseDir::Resource, done,
                                chosen->path);
        else
            synth->loadSounfont(*chosen->name, engine::BaseDir::Resource, done);
        return;
    }
    // The built-in SoundFont is the resource folder's; where the game ships
    // without one, the SoundFont the system found stands in.
    std::optional<std::string> path;
    // The path stays empty when the built-in file exists or the system offers none; the wrapper
    // then gets just the file name and the resource folder.
    if (!engine::Files::exists(engine::Directories::resource() / kDefaultSoundFont))
        if (auto found = engine::System::get().soundFont()) path = found->string();
    synth->loadSounfont(kDefaultSoundFont, engine::BaseDir::Resource, done, path);
}

void SoundManager::addAllPianoSounds(std::function<void()> done) {
    for (int pitch : pianoNotes())
        addNoteSoundById(pitch, kSampleFolder);
    // Called even if some samples failed to load, since addSound only leaves them out; isLoaded
    // tells which are there.
    if (done) done();
}

// ---- per song

std::optional<int> SoundManager::programForTrack(std::string_view name) {
    // An underscore settles the matter: what follows must be a whole number from 1 to 128, and the
    // keywords are not tried. "violin_41" gives program 40, while "violin_0" gives nothing rather
    // than the violin's program.
    if (const auto underscore = name.find('_'); underscore != std::string_view::npos) {
        const auto number = utils::numberFromText(name.substr(underscore + 1));
        if (!number || *number != std::floor(*number)) return std::nullopt;
        const double program = *number - 1;
        // Checked while still a double, because converting an out-of-range double to int is
        // undefined.
        if (program < 0 || program > 127) return std::nullopt;
        return static_cast<int>(program);
    }
    // The first match in table order wins, not the first word in the name: "violin and piano"
    // gives 0, as "piano" stands before "violin".
    for (const auto& k : kPrograms)
        if (name.find(k.word) != std::string_view::npos) return k.program;
    return std::nullopt;
}

double SoundManager::velocityFactor(std::string_view name) {
    double factor = 1;
    for (const auto& v : kVolumes)
        if (name.find(v.word) != std::string_view::npos) factor *= v.factor;
    return factor;
}

// The map runs in name order, so of the tracks "melody" and "melody_2" the channel of "melody" is
// returned. A track without a program leaves its channel's instrument alone, and the melody
// channel is found even when there is no wrapper.
std::optional<int> SoundManager::setMIDITrackChannel(const std::map<std::string, int>& tracks) {
    if (!synthesizerMode_) return std::nullopt;
    std::optional<int> melodyChannel;
    for (const auto& [name, channel] : tracks) {
        if (auto program = programForTrack(name); program && synth())
            synth()->setInstrument(channel, *program);
        if (!melodyChannel && name.find("melody") != std::string::npos) melodyChannel = channel;
    }
    return melodyChannel;
}

// ---- notes

int SoundManager::nearestSample(int key) {
    const auto& samples = pianoNotes();
    // Keeps the search inside the list: lower_bound then finds an element for any key, and a key
    // that is no sample itself has one below it, so std::prev is valid. Key 20 becomes 36.
    key = std::clamp(key, samples.front(), samples.back());
    const auto higher = std::lower_bound(samples.begin(), samples.end(), key);
    if (*higher == key) return key;
    const auto lower = std::prev(higher);
    const int up = *higher - key, down = key - *lower;
    // Key 63 lies between 62 and 65: 2 up, 1 down, so 62 is taken.
    if (up != down) return up < down ? *higher : *lower;
    // Equally near: the higher sample up to the 15th (key 68), the lower above.
    const auto position = higher - samples.begin() + 1;
    // Key 68 lies between 67 and 69, and 69 is the 15th sample, so 69 is taken. Key 73 lies
    // between 72 and 74, the 17th, so 72 is taken.
    return position <= 15 ? *higher : *lower;
}

// The track's volume factor is applied only on this path: velocity 100 on a "violin" track goes
// out as 50. playNoteOn and sample mode use the velocity as given.
void SoundManager::playNoteWithSoundfont(const SoundNote& note) {
    SynthesizerWrapper* synth = this->synth();
    if (!synth) return;
    SoundNote copy = note;
    copy.velocity *= velocityFactor(copy.track.value_or(""));
    synth->playNote(copy);
}

void SoundManager::playNotebyId(const SoundNote& note) {
    if (synthesizerMode_) {
        playNoteWithSoundfont(note);
        return;
    }
    SoundOptions options;
    options.duration = note.duration;
    options.volume = note.velocity / 127;
    options.track = note.track;
    // Only a track named exactly "drum" counts. Drums play at their recorded pitch, since each key
    // is a different instrument and not a step on a scale.
    if (note.track && *note.track == "drum") {
        playSound("Drum_" + std::to_string(note.key), options);
        return;
    }
    const int sample = nearestSample(note.key);
    // Twelve keys double the rate. Key 61 uses sample 62 at 2^(-1/12), about 0.94. The note's own
    // key is used, not the clamped one, so key 24 plays sample 36 at half rate.
    const double rate = std::pow(2.0, (note.key - sample) / 12.0);
    playSound(std::string(piano_prefix) + std::to_string(sample), options, rate);
}

// In sample mode there is no separate note off, so the note must carry its duration here:
// playSound fades it out after that time.
void SoundManager::playNoteOn(const SoundNote& note) {
    if (!synthesizerMode_) {
        playNotebyId(note);
        return;
    }
    if (auto* synth = this->synth()) synth->playNoteOn(note);
}

void SoundManager::playNoteOff(const SoundNote& note) {
    if (auto* synth = this->synth(); synth && synthesizerMode_) synth->playNoteOff(note);
}

void SoundManager::playNoteWithDuration(const SoundNote& note) {
    if (!synthesizerMode_) {
        playNotebyId(note);
        return;
    }
    // Note on comes first, then a timer with its own copy of the note sends the note off. The
    // wrapper is asked for again at that moment.
    playNoteOn(note);
    later(note.duration, [alive = std::weak_ptr<bool>(alive_), note] {
        auto flag = alive.lock();
        if (flag && *flag) get().playNoteOff(note);
    });
}

// ---- samples and channels

void SoundManager::addSound(const std::string& name, std::string_view folder, bool fromDocuments) {
    const std::string file = name + ".mp3";
    // The file name alone is the key, so the same name from another folder is not loaded and the
    // first sample stays.
    if (samples_.count(file)) return;
    std::optional<std::filesystem::path> path;
    if (fromDocuments)
        path = engine::safeJoin(engine::Directories::documents(), file);
    else
        path = engine::safeJoin(sfxFolder(), std::string(folder) + file);
    if (!path) {
        engine::logWarning("sound: refused the sound name \"" + file + "\"");
        return;
    }
    // A failed load leaves no entry, so a later call tries again.
    if (auto sound = engine::Audio::get().loadSound(*path)) samples_[file] = std::move(sound);
}

void SoundManager::addNoteSoundById(int pitch, std::string_view folder) {
    addSound(std::string(piano_prefix) + std::to_string(pitch), folder);
}

bool SoundManager::isLoaded(const std::string& name) const {
    return samples_.count(name + ".mp3") != 0;
}

// Looks up the sample, takes a channel, starts the play and, if a duration is given, sets a timer
// for the fade. Only a play that really started is recorded in inUse_.
std::optional<int> SoundManager::playSound(const std::string& name, const SoundOptions& options,
                                           std::optional<double> rate) {
    const auto it = samples_.find(name + ".mp3");
    if (it == samples_.end()) {
        print("Sound not found: " + name);
        return std::nullopt;
    }
    // Asked for only once the sample is known to exist, because getting a channel may stop a sound
    // that is still playing.
    const auto channel = getAvailableChannel(kFirstEffectChannel);
    if (!channel) return std::nullopt;
    auto& audio = engine::Audio::get();
    audio.setVolume(*channel, options.volume.value_or(1));

    // Channels are reused, so a channel number cannot tell one play from the next; release and
    // stillPlaying go by this number.
    const std::uint64_t play = ++nextPlay_;
    engine::PlayOptions po;
    po.channel = *channel;
    // The extra second leaves room for the fade: with 500 ms the fade starts at 500 and the play
    // is cut at 1500. A negative duration counts as 0.
    if (options.duration) po.durationMs = std::max(0.0, *options.duration) + 1000;
    po.onComplete = [alive = std::weak_ptr<bool>(alive_), play](const engine::PlayEnded&) {
        auto flag = alive.lock();
        if (flag && *flag) get().release(play);
    };
    // The pitch goes with the play, so not one buffer sounds at another.
    if (rate) po.pitch = *rate;
    if (audio.play(it->second, std::move(po)) == 0) return std::nullopt;
    if (options.duration) {
        // The fade belongs to this play: a later sound on the channel keeps its volume.
        later(*options.duration, [alive = std::weak_ptr<bool>(alive_), play, ch = *channel] {
            auto flag = alive.lock();
            if (flag && *flag && get().stillPlaying(play)) get().fadeOut(ch, 1000);
        });
    }
    // Added at the end, which keeps the list oldest first, as getAvailableChannel relies on.
    inUse_.push_back({*channel, play});
    return *channel;
}

// Finds nothing when getAvailableChannel has already dropped the play to reuse its channel; that
// is a normal case.
void SoundManager::release(std::uint64_t play) {
    auto it = std::find_if(inUse_.begin(), inUse_.end(),
                           [play](const InUse& u) { return u.play == play; });
    if (it != inUse_.end()) inUse_.erase(it);
}

bool SoundManager::stillPlaying(std::uint64_t play) const {
    return std::any_of(inUse_.begin(), inUse_.end(),
                       [play](const InUse& u) { return u.play == play; });
}

std::optional<int> SoundManager::getAvailableChannel(int first) {
    auto& audio = engine::Audio::get();
    if (int free = audio.findFreeChannel(first)) return free;
    print("ALL IN BUSY");
    // With nothing recorded there is no sound of this layer to stop, so the caller gets no
    // channel.
    if (inUse_.empty()) return std::nullopt;
    // A copy, because the erase below invalidates references into the list. The entry goes before
    // the stop, so an end callback for that play no longer finds it.
    const InUse oldest = inUse_.front();
    inUse_.erase(inUse_.begin());
    audio.stop(oldest.channel);
    return oldest.channel;
}

void SoundManager::fadeOut(int channel, int timeMs) {
    engine::Audio::get().fadeOut(channel, timeMs);
}

std::vector<int> SoundManager::channelsInUse() const {
    std::vector<int> out;
    for (const auto& u : inUse_)
        out.push_back(u.channel);
    return out;
}

// ---- streams and the rest

void SoundManager::addStream(const std::string& name, std::string_view folder) {
    // Streams from the resource folder and from the documents folder share one map, so whichever
    // is added first under a name keeps it.
    if (streams_.count(name)) return;
    std::string relative = "sfx/";
    if (!folder.empty()) relative += std::string(folder) + "/";
    relative += name + ".mp3";
    const auto path = engine::safeJoin(engine::Directories::resource(), relative);
    if (!path) return;
    if (auto stream = engine::Audio::get().loadStream(*path)) streams_[name] = std::move(stream);
}

void SoundManager::addStreamFromDocument(const std::string& name) {
    if (streams_.count(name)) return;
    const auto path = engine::safeJoin(engine::Directories::documents(), name + ".mp3");
    if (!path) return;
    if (auto stream = engine::Audio::get().loadStream(*path)) streams_[name] = std::move(stream);
}

void SoundManager::unloadStream() {
    auto& audio = engine::Audio::get();
    // Stopped before the streams are released, since one of them may be playing on this channel.
    audio.stop(kMusicChannel);
    for (auto& [name, stream] : streams_)
        audio.release(stream);
    streams_.clear();
    backgroundName_.reset();
}

void SoundManager::playBackgroundMusic(const std::string& name) {
    // Asking for the music already on lets it run on instead of starting it over.
    if (backgroundName_ == name) return;
    const auto it = streams_.find(name);
    if (it == streams_.end()) return;
    auto& audio = engine::Audio::get();
    audio.stop(kMusicChannel);
    engine::PlayOptions po;
    po.channel = kMusicChannel;
    po.loops = -1;
    audio.play(it->second, std::move(po));
    backgroundName_ = name;
}

void SoundManager::stopBackgroundMusic() {
    engine::Audio::get().stop(kMusicChannel);
    // Forgetting the name lets playBackgroundMusic start the same music again.
    backgroundName_.reset();
}

void SoundManager::playSong(const std::string& name, engine::PlayOptions options) {
    const auto it = streams_.find(name);
    // Checked before the stop below, so an unknown name leaves the current music playing.
    if (it == streams_.end()) return;
    auto& audio = engine::Audio::get();
    audio.stop(kMusicChannel);
    options.channel = kMusicChannel;
    audio.play(it->second, std::move(options));
}

void SoundManager::stopSong(const std::string& name) {
    auto& audio = engine::Audio::get();
    // Stops whatever plays on the music channel, whether or not it is the named song, and then
    // rewinds the named stream so that it next starts from the beginning.
    audio.stop(kMusicChannel);
    if (auto it = streams_.find(name); it != streams_.end()) audio.rewind(it->second);
}

void SoundManager::disposeSong(const std::string& name) {
    const auto it = streams_.find(name);
    if (it == streams_.end()) return;
    engine::Audio::get().release(it->second);
    streams_.erase(it);
    if (backgroundName_ == name) backgroundName_.reset();
}

void SoundManager::rewindSong(const std::string& name) {
    if (auto it = streams_.find(name); it != streams_.end())
        engine::Audio::get().rewind(it->second);
}

void SoundManager::changeBackgroundVolume(double volume) {
    engine::Audio::get().setVolume(kMusicChannel, volume);
}

// Holds for a channel until the next playSound on it, which sets its own volume. Channels count
// from 1, hence the loop includes the last one.
void SoundManager::changeEffectVolume(double volume) {
    for (int ch = kFirstEffectChannel; ch <= engine::Audio::kChannels; ++ch)
        engine::Audio::get().setVolume(ch, volume);
}

void SoundManager::stopAllChannel() {
    engine::Audio::get().stopAll();
}

std::optional<int> SoundManager::keyOfName(std::string_view keyName) const {
    if (!parts_.keyIndex) return std::nullopt;
    const auto index = parts_.keyIndex(keyName);
    if (!index) return std::nullopt;
    // Piano keys 1 to 88 become MIDI keys 21 to 108: C4 is 40, which gives 60.
    return *index + 20;
}

void SoundManager::addNoteSoundByName(std::string_view keyName, std::string_view folder) {
    if (auto key = keyOfName(keyName)) addNoteSoundById(*key, folder);
}

void SoundManager::playNoteByName(std::string_view keyName) {
    const auto key = keyOfName(keyName);
    if (!key) return;
    SoundNote note;
    note.key = *key;
    note.duration = 1000;
    note.velocity = 100;
    playNotebyId(note);
}

}  // namespace zirvo
