#pragma once
// Pixels read back from the renderer: RGBA, 8 bits a channel, rows top down.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct Pixel {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

class Screenshot {
  public:
    Screenshot() = default;
    Screenshot(int width, int height, std::vector<std::uint8_t> rgba)
        : w_(width), h_(height), rgba_(std::move(rgba)) {}

    int width() const { return w_; }
    int height() const { return h_; }
    bool empty() const { return rgba_.empty(); }
    const std::vector<std::uint8_t>& rgba() const { return rgba_; }
    // The pixel at (x, y); transparent black outside the picture.
    Pixel at(int x, int y) const;
    // Writes a PNG; false (and a log line) when it cannot be written.
    bool savePng(const std::string& path) const;

  private:
    int w_ = 0, h_ = 0;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace engine
