/*
 * Reads single pixels out of a captured RGBA buffer and writes the whole buffer to a PNG through
 * SDL_image.
 */
#include "engine/render/Screenshot.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "engine/core/Log.h"

namespace engine {

Pixel Screenshot::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return {};
    // Four bytes a pixel, no row padding: in a picture 10 wide, (3, 2) starts at byte (2 * 10 + 3)
    // * 4 = 92.
    const std::uint8_t* p = rgba_.data() + (std::size_t(y) * std::size_t(w_) + std::size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

bool Screenshot::savePng(const std::string& path) const {
    if (empty()) {
        logError("render: no pixels to save to " + path);
        return false;
    }
    // The surface borrows rgba_ rather than copying it, so SDL_FreeSurface below leaves the pixels
    // alone.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba_.data()), w_,
                                                        h_, 32, w_ * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        logError(std::string("render: cannot save ") + path + ": " + SDL_GetError());
        return false;
    }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    if (!ok) logError(std::string("render: cannot save ") + path + ": " + IMG_GetError());
    return ok;
}

}  // namespace engine
