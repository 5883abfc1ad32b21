/*
 * Mixes the playing channels and the synthesizer into one stereo float stream, pulled by SDL's
 * device thread or by a caller of render(). The main thread starts, alters and stops plays by
 * editing the channel table under mutex_; the mixing loop reads and advances the same table under
 * the same lock. A play that runs out, is stopped, is replaced or loses its sound goes through
 * takeEnded(), which empties the channel while the lock is held. Its callback is posted to the
 * main loop only after the lock is let go.
 */
#include "engine/audio/Audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MainQueue.h"

namespace engine {

namespace {

// The test is negated because NaN compares false with everything. std::clamp would pass NaN
// through, and as a volume it would spoil every sample it scales.
double clamp01(double v) {
    if (!(v > 0)) return 0;  // also NaN
    return v > 1 ? 1 : v;
}

// Made on first use, so get() decides what is built before it. Null means there is no mixer, which
// is also the state reset() goes back to.
std::unique_ptr<Audio>& instance() {
    static std::unique_ptr<Audio> audio;
    return audio;
}

using Callback = std::function<void(const PlayEnded&)>;

// Carries a finished play out of a locked section, so that its callback can be posted once the
// lock is gone.
struct Ended {
    PlayEnded info;
    Callback onComplete;
};

}  // namespace

// Builds a new mixer on the first call and again after reset(), so a reference must not be kept
// across reset().
Audio& Audio::get() {
    auto& audio = instance();
    if (!audio) {
        // The main queue must outlive the mixer, whose device thread posts to
        // it until the mixer closes: statics die in reverse order of making.
        postToMainLoop([] {});
        audio = std::make_unique<Audio>();
    }
    return *audio;
}

void Audio::reset() {
    instance().reset();
}

Audio::Audio() = default;

// Members are destroyed after this body, so the device thread is gone before the channels,
// synthesizer and mutex it uses.
Audio::~Audio() {
    close();
}

// --- device ---

bool Audio::open() {
    if (device_) return true;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = &Audio::deviceCallback;
    want.userdata = this;

    std::string why;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        // With no changes allowed (the last 0), SDL converts for hardware that differs, so mix()
        // can count on stereo floats at kRate.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device_) {
            ownsSubsystem_ = true;
        } else {
            // Copied at once, because the SDL calls that follow may replace the error text.
            why = SDL_GetError();
            // Subsystem starts are counted. This gives back the one taken above, as close() does
            // so only when ownsSubsystem_ is set.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    } else {
        why = SDL_GetError();
    }
    if (!device_ && SDL_AudioInit("dummy") == 0) {
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device_)
            ownsDummyDriver_ = true;
        else
            SDL_AudioQuit();
    }
    if (!device_) {
        logError(std::string("audio: no audio output, not even a silent one: ") + SDL_GetError());
        return false;
    }
    // The first attempt can also end up on the dummy driver, for instance when SDL's environment
    // setting selects it; why is then empty.
    if (!saidSilent_ && driverName() == "dummy") {
        saidSilent_ = true;
        logWarning(why.empty() ? "audio: playing silently on the dummy driver"
                               : "audio: no sound device (" + why +
                                     "); playing silently on the dummy driver");
    }
    // SDL opens a device paused, so no callback runs before this line.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

// The device goes first, as its callback needs the driver; the driver is then shut down the way it
// was started. Channels keep their plays, so a later open() or render() carries on from where they
// stood.
void Audio::close() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);  // waits for the device thread
    device_ = 0;
    if (ownsDummyDriver_) SDL_AudioQuit();
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsDummyDriver_ = ownsSubsystem_ = false;
}

std::string Audio::driverName() const {
    if (!device_) return {};
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

// SDL gives len in bytes. A stereo float frame takes 8, so a 256-frame buffer arrives as 2048.
void Audio::deviceCallback(void* self, std::uint8_t* stream, int len) {
    static_cast<Audio*>(self)->mix(reinterpret_cast<float*>(stream),
                                   len / static_cast<int>(2 * sizeof(float)));
}

bool Audio::render(float* out, int frames) {
    // Refused while a device is open, since two threads would then advance the same plays in turn.
    if (device_ || !out || frames < 0) return false;
    mix(out, frames);
    return true;
}

// --- mixing (audio thread, or render()) ---

void Audio::mix(float* out, int frames) {
    // Cuts a request of any size into blocks that fit mixBlock()'s buffer: 600 frames go as 256,
    // 256 and 88. The lock is free between blocks, so main-thread calls can slip in.
    while (frames > 0) {
        const int n = std::min(frames, kBufferFrames);
        mixBlock(out, n);
        out += 2 * n;
        frames -= n;
    }
}

// n must not exceed kBufferFrames, the size synthOut is made for.
void Audio::mixBlock(float* out, int n) {
    std::fill(out, out + 2 * n, 0.f);
    float synthOut[2 * kBufferFrames];
    // Called before mutex_ is taken, so the synthesizer's lock and the mixer's are not held
    // together. On false, synthOut holds nothing usable and is left out of the mix.
    const bool synthSounds = synth_.render(synthOut, n);

    // One slot per channel is enough, because a channel can end only once in a block.
    std::array<Ended, kChannels> ended;
    int endedCount = 0;
    {
        std::lock_guard lock(mutex_);
        const auto master = static_cast<float>(master_);
        if (synthSounds)
            for (int i = 0; i < 2 * n; ++i)
                out[i] = synthOut[i] * master;

        for (int ch = 1; ch <= kChannels; ++ch) {
            Channel& c = channels_[ch];
            // A paused play is skipped whole, so its position, duration limit and fade all stand
            // still.
            if (!c.active || c.play.paused) continue;
            Play& p = c.play;
            const float* pcm = p.sound->pcm_.data();
            // Not zero here: play() refuses an empty sound, and release() ends the plays before it
            // takes the samples.
            const std::size_t frames = p.sound->pcm_.size() / 2;
            const float gain = master * static_cast<float>(c.volume);
            int end = 0;  // 1: played out, 2: faded out
            for (int k = 0; k < n && !end; ++k) {
                const auto i = static_cast<std::size_t>(p.pos);
                std::size_t j = i + 1;
                // The last frame blends into frame 0 when another loop follows, which smooths the
                // seam, and otherwise into itself. For 100 frames at position 99.5, j is 0 with
                // loops left and 99 without.
                if (j >= frames) j = p.loopsLeft != 0 ? 0 : frames - 1;
                const auto frac = static_cast<float>(p.pos - static_cast<double>(i));
                const float g = gain * p.fadeGain;
                out[2 * k] += (pcm[2 * i] + (pcm[2 * j] - pcm[2 * i]) * frac) * g;
                out[2 * k + 1] += (pcm[2 * i + 1] + (pcm[2 * j + 1] - pcm[2 * i + 1]) * frac) * g;

                // Counts output frames, not sound frames, so the duration limit measures playing
                // time whatever the pitch.
                ++p.playedFrames;
                p.pos += p.pitch;
                if (p.pos >= static_cast<double>(frames)) {
                    if (p.loopsLeft != 0) {
                        if (p.loopsLeft > 0) --p.loopsLeft;
                        // Keeps the overshoot so loops stay in time: with 100 frames and pitch
                        // 1.5, position 99 steps to 100.5 and wraps to 0.5. One step can be as
                        // long as 64 frames, so a very short sound may be passed several times
                        // over, which a single subtraction would not cover.
                        p.pos = std::fmod(p.pos, static_cast<double>(frames));
                    } else {
                        p.pos = 0;  // a stream that played out starts over next time
                        end = 1;
                    }
                }
                if (p.limitFrames >= 0 && p.playedFrames >= p.limitFrames) end = 1;
                if (p.fadeStep > 0) {
                    p.fadeGain -= p.fadeStep;
                    // An end already found in this frame wins, so the play counts as completed. A
                    // fade that finishes alone gives 2, which is reported as not completed, like a
                    // stop.
                    if (p.fadeGain <= 0) end = end ? end : 2;
                }
            }
            if (end) {
                Ended& e = ended[endedCount++];
                e.info = takeEnded(ch, end == 1, e.onComplete);
            }
        }
    }
    // Outside the lock. Posting also moves the last reference to a sound off
    // this thread, so its memory is freed on the main thread.
    for (int i = 0; i < endedCount; ++i) {
        Ended& e = ended[i];
        if (e.onComplete)
            post(std::move(e.info), std::move(e.onComplete));
        else
            postToMainLoop([sound = std::move(e.info.sound)] {});
    }

    // Clamped only after all sources are added, as their sum can pass full scale: 0.8 and 0.7 make
    // 1.5, which goes out as 1.
    for (int i = 0; i < 2 * n; ++i)
        out[i] = std::clamp(out[i], -1.f, 1.f);
}

// The channel must be active, since its sound is dereferenced. A stream's position is saved before
// the sound is moved out and the play is cleared. Volume sits outside Play and so survives the
// reset.
PlayEnded Audio::takeEnded(int channel, bool completed, Callback& onComplete) {
    Channel& c = channels_[channel];
    Play& p = c.play;
    if (p.sound->stream_) p.sound->streamPos_ = p.pos;
    PlayEnded info{channel, completed, std::move(p.sound)};
    onComplete = std::move(p.onComplete);
    p = Play{};
    c.active = false;
    return info;
}

// The closure owns the report, so the sound lives until the callback has run, even if the game has
// dropped its own handle.
void Audio::post(PlayEnded ended, Callback onComplete) {
    postToMainLoop(
        [ended = std::move(ended), onComplete = std::move(onComplete)] { onComplete(ended); });
}

// --- sounds ---

SoundPtr Audio::loadSound(const std::filesystem::path& path) {
    return Sound::decode(path, false);
}

SoundPtr Audio::loadStream(const std::filesystem::path& path) {
    return Sound::decode(path, true);
}

void Audio::release(const SoundPtr& sound) {
    if (!sound) return;
    std::vector<Ended> stopped;
    // Declared outside the locked block, so the samples swapped into it are freed after the lock
    // is let go and the audio thread need not wait for that.
    std::vector<float> freed;
    {
        std::lock_guard lock(mutex_);
        sound->released_ = true;
        // Plays must end before the samples are taken, or mixBlock() would index into an empty
        // buffer.
        for (int ch = 1; ch <= kChannels; ++ch) {
            if (!channels_[ch].active || channels_[ch].play.sound != sound) continue;
            Callback cb;
            PlayEnded info = takeEnded(ch, false, cb);
            if (cb) stopped.push_back({std::move(info), std::move(cb)});
        }
        freed.swap(sound->pcm_);
    }
    for (auto& e : stopped)
        post(std::move(e.info), std::move(e.onComplete));
}

// --- channels ---

int Audio::play(const SoundPtr& sound, PlayOptions options) {
    if (!sound) {
        logError("audio: play without a sound");
        return 0;
    }
    if (options.channel < 0 || options.channel > kChannels) {
        logError("audio: no channel " + std::to_string(options.channel));
        return 0;
    }
    // Refusals are gathered as text under the lock and logged after it, so logging does not hold
    // up the audio thread.
    std::string refused;
    Ended replaced;
    int ch = 0;
    {
        std::lock_guard lock(mutex_);
        if (sound->released_ || sound->pcm_.empty()) {
            refused = "audio: play of a released or empty sound";
        } else {
            // A stream has only one saved position, so two channels cannot share it. The requested
            // channel is exempt, because its old play is ended first.
            if (sound->stream_)
                for (int other = 1; other <= kChannels; ++other)
                    if (other != options.channel && channels_[other].active &&
                        channels_[other].play.sound == sound)
                        refused =
                            "audio: the stream already plays on channel " + std::to_string(other);
            if (refused.empty()) {
                ch = options.channel;
                // Runs only when no channel was given. A paused channel is still active and is
                // passed over.
                for (int c = 1; c <= kChannels && !ch; ++c)
                    if (!channels_[c].active) ch = c;
                if (!ch) refused = "audio: every channel is busy";
            }
        }
        if (refused.empty()) {
            // Must come before streamPos_ is read below: ending the old play saves its position,
            // so a stream played again on its own channel continues from there.
            if (channels_[ch].active) replaced.info = takeEnded(ch, false, replaced.onComplete);
            Play& p = channels_[ch].play;
            p.sound = sound;
            p.onComplete = std::move(options.onComplete);
            p.pos = sound->stream_ ? sound->streamPos_ : 0;
            // All negative counts become -1, the value mixBlock() does not count down.
            p.loopsLeft = options.loops < 0 ? -1 : options.loops;
            p.pitch = std::isfinite(options.pitch) && options.pitch > 0
                          ? std::clamp(options.pitch, 1.0 / 64, 64.0)
                          : 1.0;
            const double limit = options.durationMs * (kRate / 1000.0);
            // 500 ms gives 22,050 frames. Zero, negative, NaN and values too large for the integer
            // all give -1, meaning no limit.
            p.limitFrames = limit > 0 && limit < 1e18 ? std::llround(limit) : -1;
            channels_[ch].active = true;
        }
    }
    if (!refused.empty()) {
        logWarning(refused);
        return 0;
    }
    if (replaced.onComplete) post(std::move(replaced.info), std::move(replaced.onComplete));
    return ch;
}

// The audio thread ends plays but starts none, so a channel found free stays free until the next
// play().
int Audio::findFreeChannel(int from) const {
    std::lock_guard lock(mutex_);
    for (int ch = std::max(from, 1); ch <= kChannels; ++ch)
        if (!channels_[ch].active) return ch;
    return 0;
}

bool Audio::isChannelPlaying(int channel) const {
    if (!valid(channel)) return false;
    std::lock_guard lock(mutex_);
    return channels_[channel].active && !channels_[channel].play.paused;
}

bool Audio::stop(int channel) {
    // valid() rejects 0, so the "every channel" value is let through separately.
    if (channel != 0 && !valid(channel)) return false;
    std::vector<Ended> stopped;
    bool any = false;
    {
        std::lock_guard lock(mutex_);
        const int first = channel ? channel : 1;
        const int last = channel ? channel : kChannels;
        for (int ch = first; ch <= last; ++ch) {
            if (!channels_[ch].active) continue;
            // Set for paused plays and for plays without a callback too.
            any = true;
            Callback cb;
            PlayEnded info = takeEnded(ch, false, cb);
            if (cb) stopped.push_back({std::move(info), std::move(cb)});
        }
    }
    for (auto& e : stopped)
        post(std::move(e.info), std::move(e.onComplete));
    return any;
}

void Audio::stopAll() {
    stop(0);
}

bool Audio::pause(int channel) {
    if (!valid(channel)) return false;
    std::lock_guard lock(mutex_);
    Channel& c = channels_[channel];
    if (!c.active || c.play.paused) return false;
    c.play.paused = true;
    return true;
}

bool Audio::resume(int channel) {
    if (!valid(channel)) return false;
    std::lock_guard lock(mutex_);
    Channel& c = channels_[channel];
    if (!c.active || !c.play.paused) return false;
    c.play.paused = false;
    return true;
}

bool Audio::fadeOut(int channel, int ms) {
    if (!valid(channel)) return false;
    // Handled before locking, because stop() takes mutex_ itself and the mutex is not recursive.
    if (ms <= 0) return stop(channel);
    std::lock_guard lock(mutex_);
    Channel& c = channels_[channel];
    if (!c.active) return false;
    const double frames = ms * (kRate / 1000.0);
    // Starts from the present gain, so a second fade takes over without a jump: from 0.5 over 100
    // ms (4,410 frames), each frame takes off about 0.000113.
    c.play.fadeStep = static_cast<float>(c.play.fadeGain / frames);
    return true;
}

bool Audio::setPitch(int channel, double factor) {
    // A bad factor is refused here and leaves the rate alone, whereas play() falls back to 1.
    if (!valid(channel) || !std::isfinite(factor) || factor <= 0) return false;
    std::lock_guard lock(mutex_);
    Channel& c = channels_[channel];
    if (!c.active) return false;
    c.play.pitch = std::clamp(factor, 1.0 / 64, 64.0);
    return true;
}

double Audio::pitch(int channel) const {
    if (!valid(channel)) return 0;
    std::lock_guard lock(mutex_);
    const Channel& c = channels_[channel];
    return c.active ? c.play.pitch : 0;
}

// Sets both positions: the saved one for the next play, and the running one, which would otherwise
// overwrite the saved one when it ends. Loops left, fade and time played are not touched.
bool Audio::rewind(const SoundPtr& stream) {
    if (!stream || !stream->stream_) return false;
    std::lock_guard lock(mutex_);
    stream->streamPos_ = 0;
    for (int ch = 1; ch <= kChannels; ++ch)
        if (channels_[ch].active && channels_[ch].play.sound == stream) channels_[ch].play.pos = 0;
    return true;
}

// Works on an idle channel too. The mixer reads the volume once per block, so a change is heard
// from the next block on.
void Audio::setVolume(int channel, double volume) {
    if (!valid(channel)) return;
    std::lock_guard lock(mutex_);
    channels_[channel].volume = clamp01(volume);
}

double Audio::volume(int channel) const {
    if (!valid(channel)) return 0;
    std::lock_guard lock(mutex_);
    return channels_[channel].volume;
}

void Audio::setMasterVolume(double volume) {
    std::lock_guard lock(mutex_);
    master_ = clamp01(volume);
}

double Audio::masterVolume() const {
    std::lock_guard lock(mutex_);
    return master_;
}

}  // namespace engine
