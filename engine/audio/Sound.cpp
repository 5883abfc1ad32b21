/*
 * Turns an audio file that libsndfile can read into interleaved stereo floats at the mixer's rate.
 * decode() checks the path, reads the file in chunks, reduces each frame to two channels,
 * resamples if the rate differs and moves the result into a new Sound. A failure at any of its
 * checks is logged with the file's name and gives null.
 */
#include "engine/audio/Sound.h"

#include <sndfile.h>

#include <cmath>
#include <string>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Lets unique_ptr close the file on every way out of decode(), early failures included.
struct SndFileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};

// Linear interpolation is enough for the short effect sounds this is for; files
// meant for the game are written at the mixer's rate and skip this.
std::vector<float> resampleStereo(const std::vector<float>& in, int fromRate) {
    const std::size_t inFrames = in.size() / 2;
    // Input frames per output frame. From 22,050 Hz it is 0.5: 100 frames become 200, and output
    // frame 3 falls halfway between input frames 1 and 2.
    const double step = static_cast<double>(fromRate) / Sound::kRate;
    const auto outFrames = static_cast<std::size_t>(std::llround(inFrames / step));
    std::vector<float> out(outFrames * 2);
    for (std::size_t k = 0; k < outFrames; ++k) {
        const double pos = k * step;
        std::size_t i = static_cast<std::size_t>(pos);
        // Rounding can put the position past the end. The last frame is then held, and as j equals
        // i, frac has no effect.
        if (i >= inFrames) i = inFrames - 1;
        const std::size_t j = i + 1 < inFrames ? i + 1 : i;
        const auto frac = static_cast<float>(pos - static_cast<double>(i));
        for (int c = 0; c < 2; ++c)
            out[k * 2 + c] = in[i * 2 + c] + (in[j * 2 + c] - in[i * 2 + c]) * frac;
    }
    return out;
}

}  // namespace

// pcm_ is declared before frames_, so it is already filled when the frames are counted.
Sound::Sound(std::vector<float> interleavedStereo, bool stream)
    : pcm_(std::move(interleavedStereo)), frames_(pcm_.size() / 2), stream_(stream) {}

std::shared_ptr<Sound> Sound::decode(const std::filesystem::path& path, bool stream) {
    const std::string name = path.string();
    auto fail = [&](const std::string& why) {
        logError("audio: cannot load " + name + ": " + why);
        return std::shared_ptr<Sound>();
    };
    // With an error code these checks do not throw; a path that cannot be examined just fails
    // them.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return fail("no such file");
    if (!std::filesystem::is_regular_file(path, ec)) return fail("not a file");

    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndFileCloser> file(sf_open(name.c_str(), SFM_READ, &info));
    if (!file) return fail(sf_strerror(nullptr));
    if (info.channels <= 0 || info.samplerate < 1000 || info.samplerate > 768000)
        return fail("unsupported format");

    const int channels = info.channels;
    std::vector<float> stereo;
    std::vector<float> chunk(4096 * static_cast<std::size_t>(channels));
    for (;;) {
        const sf_count_t got = sf_readf_float(file.get(), chunk.data(), 4096);
        if (got <= 0) break;
        for (sf_count_t f = 0; f < got; ++f) {
            const float* frame = &chunk[static_cast<std::size_t>(f) * channels];
            // Corrupt float data must not reach the speakers as NaN.
            float l = std::isfinite(frame[0]) ? frame[0] : 0.f;
            // Mono goes to both sides; beyond two channels, only the first two are used.
            float r = channels > 1 ? (std::isfinite(frame[1]) ? frame[1] : 0.f) : l;
            stereo.push_back(l);
            stereo.push_back(r);
        }
    }
    // A read error ends the loop just as the end of the file does, so it is told apart here and
    // the partial sound is dropped.
    if (sf_error(file.get()) != SF_ERR_NO_ERROR) return fail(sf_strerror(file.get()));
    if (stereo.empty()) return fail("no audio in the file");

    if (info.samplerate != kRate) stereo = resampleStereo(stereo, info.samplerate);
    return std::make_shared<Sound>(std::move(stereo), stream);
}

}  // namespace engine
