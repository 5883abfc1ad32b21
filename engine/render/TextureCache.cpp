/*
 * Loads image files once and hands out shared Texture entries, with pictures and masks in separate
 * maps so one file can serve as both. Requests go through lookup(), which calls load() for a new
 * file or for one whose texture went away with its renderer. Entries stay until clear(), so
 * returned pointers hold until then.
 */
#include "engine/render/TextureCache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "engine/core/Log.h"

namespace engine {

TextureCache::TextureCache() {
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

TextureCache::~TextureCache() {
    clear();
}

// SDL destroys a renderer's textures along with it, so call this while the old renderer still
// exists.
void TextureCache::setRenderer(SDL_Renderer* renderer) {
    if (renderer == renderer_) return;
    for (Map* m : {&images_, &masks_})
        for (auto& [file, t] : *m) {
            t->releaseTexture();
            // A failed upload says nothing about the next renderer, so it gets another try.
            t->failed = false;
        }
    renderer_ = renderer;
    // Without this, image() would take its shortcut past lookup(), and the dropped texture would
    // not be read again.
    lastKey_ = nullptr;
    lastImage_ = nullptr;
}

Texture* TextureCache::image(const std::string& file) {
    if (lastImage_ && *lastKey_ == file) return lastImage_->width > 0 ? lastImage_ : nullptr;
    return lookup(images_, file, false);
}

Texture* TextureCache::mask(const std::string& file) {
    return lookup(masks_, file, true);
}

std::optional<ImageSize> TextureCache::imageSize(const std::string& file) {
    Texture* t = image(file);
    if (!t) return std::nullopt;
    return ImageSize{t->width, t->height};
}

Texture* TextureCache::lookup(Map& map, const std::string& file, bool asMask) {
    auto it = map.find(file);
    if (it == map.end()) {
        auto t = std::make_unique<Texture>();
        t->label = file;
        // The zero-sized entry stays in the map, so later requests give null without reading the
        // file or logging again.
        if (!load(*t, file, asMask)) t->width = t->height = 0;  // remembered as unreadable
        it = map.emplace(file, std::move(t)).first;
    }
    Texture* t = it->second.get();
    // A texture dropped with its renderer is read again from the file.
    if (t->width > 0 && !t->texture && !t->surface && renderer_) load(*t, file, asMask);
    if (!asMask) {
        // Growing an unordered_map does not move its keys, so this pointer stays good until
        // clear().
        lastKey_ = &it->first;
        lastImage_ = t;
    }
    return t->width > 0 ? t : nullptr;
}

bool TextureCache::load(Texture& t, const std::string& file, bool asMask) {
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s) {
        logWarning("render: cannot read image " + file + ": " + IMG_GetError());
        return false;
    }
    if (asMask) {
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        if (!rgba) {
            logWarning("render: cannot convert mask " + file + ": " + SDL_GetError());
            return false;
        }
        // White shows, black hides; a transparent pixel hides.
        SDL_LockSurface(rgba);
        for (int y = 0; y < rgba->h; ++y) {
            auto* p = static_cast<Uint8*>(rgba->pixels) + y * rgba->pitch;
            for (int x = 0; x < rgba->w; ++x, p += 4) {
                // The weights add up to 256, so white stays 255. Pure red gives 255 * 54 >> 8 =
                // 53, and with alpha 128 the result is 53 * 128 / 255 = 26.
                unsigned lum = (p[0] * 54u + p[1] * 183u + p[2] * 19u) >> 8;  // Rec. 709
                p[3] = static_cast<Uint8>(lum * p[3] / 255u);
                p[0] = p[1] = p[2] = 255;
            }
        }
        SDL_UnlockSurface(rgba);
        s = rgba;
    }
    // The old surface goes only after the new one is ready; a failed load leaves the entry as it
    // was.
    if (t.surface) SDL_FreeSurface(t.surface);
    t.surface = s;
    t.width = s->w;
    t.height = s->h;
    t.failed = false;
    return true;
}

std::size_t TextureCache::textureBytes() const {
    std::size_t n = 0;
    for (const Map* m : {&images_, &masks_})
        for (const auto& [file, t] : *m)
            n += t->bytes();
    return n;
}

void TextureCache::clear() {
    images_.clear();
    masks_.clear();
    lastKey_ = nullptr;
    lastImage_ = nullptr;
}

}  // namespace engine
