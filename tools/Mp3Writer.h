#pragma once
// Writes mono float samples as an MP3 through libsndfile; the sound tools share it.
#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace tools {

inline bool writeMp3(const char* tool, const std::filesystem::path& path,
                     const std::vector<float>& samples, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) {
        std::fprintf(stderr, "%s: %s: %s\n", tool, path.c_str(), sf_strerror(nullptr));
        return false;
    }
    double level = 0.3;  // 0 is the best quality; this keeps short sounds small
    sf_command(f, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    sf_count_t n = static_cast<sf_count_t>(samples.size());
    bool ok = sf_writef_float(f, samples.data(), n) == n;
    if (sf_close(f) != 0) ok = false;
    if (!ok) std::fprintf(stderr, "%s: %s: write failed\n", tool, path.c_str());
    return ok;
}

}  // namespace tools
