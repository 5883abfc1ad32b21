/*
 * Frees a picture's surface and texture, and turns the surface into a texture on first use.
 */
#include "engine/render/Texture.h"

#include <SDL2/SDL.h>

#include "engine/core/Log.h"

namespace engine {

void Texture::release() {
    releaseTexture();
    if (surface) SDL_FreeSurface(surface);
    surface = nullptr;
}

void Texture::releaseTexture() {
    if (texture) SDL_DestroyTexture(texture);
    texture = nullptr;
}

SDL_Texture* uploadTexture(SDL_Renderer* renderer, Texture& t) {
    if (t.texture) return t.texture;
    if (!renderer || !t.surface || t.failed) return nullptr;
    t.texture = SDL_CreateTextureFromSurface(renderer, t.surface);
    if (!t.texture) {
        t.failed = true;
        logError("render: cannot make a texture of " + t.label + ": " + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
    // The texture has its own copy of the pixels. Once the surface is gone, a texture lost with
    // its renderer has to come from the file again, which TextureCache::lookup does.
    SDL_FreeSurface(t.surface);
    t.surface = nullptr;
    return t.texture;
}

}  // namespace engine
