#pragma once
// A picture as the renderer uses it: pixels on the CPU until first drawn, then
// a texture of the renderer that drew it.
#include <cstddef>
#include <string>

struct SDL_Surface;
struct SDL_Texture;
struct SDL_Renderer;

namespace engine {

struct Texture {
    int width = 0, height = 0;       // pixels
    SDL_Surface* surface = nullptr;  // waiting for upload; freed once uploaded
    SDL_Texture* texture = nullptr;
    bool failed = false;  // upload failed once; not retried every frame
    std::string label;    // for the one log line when something fails

    Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture() { release(); }

    // Frees the surface and the texture.
    void release();
    // Frees only the texture (its renderer goes away); the surface, if still
    // held, stays.
    void releaseTexture();
    std::size_t bytes() const { return texture ? std::size_t(width) * height * 4 : 0; }
};

// The texture of `t` on `renderer`, made from its surface on first use (linear
// filtering); null when there is nothing to upload or the upload failed.
SDL_Texture* uploadTexture(SDL_Renderer* renderer, Texture& t);

}  // namespace engine
