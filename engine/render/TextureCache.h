#pragma once
// Pictures from files, shared: every image, sprite and fill of one file uses
// one Texture. Works without a renderer too (pixel sizes for headless set-up);
// textures are made lazily when a renderer first draws them.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/render/Texture.h"

namespace engine {

struct ImageSize {
    int width = 0, height = 0;
    friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

class TextureCache {
  public:
    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The renderer textures are made for (null: none). Changing it drops the
    // textures made for the previous one; files are read again when needed.
    void setRenderer(SDL_Renderer* renderer);
    SDL_Renderer* renderer() const { return renderer_; }

    // The picture of a file (loaded on first use); null when the file cannot be
    // read (said once per file).
    Texture* image(const std::string& file);
    // The file as a mask: alpha from luminance (white shows, black hides).
    Texture* mask(const std::string& file);
    // Pixel size of a file, without needing a renderer.
    std::optional<ImageSize> imageSize(const std::string& file);

    // Makes the texture on the current renderer if it is not made yet.
    SDL_Texture* upload(Texture& t) { return uploadTexture(renderer_, t); }

    // Bytes of texture memory held by textures made so far (4 bytes a pixel).
    std::size_t textureBytes() const;
    // Drops every picture and texture.
    void clear();

  private:
    using Map = std::unordered_map<std::string, std::unique_ptr<Texture>>;
    Texture* lookup(Map& map, const std::string& file, bool asMask);
    bool load(Texture& t, const std::string& file, bool asMask);

    SDL_Renderer* renderer_ = nullptr;
    Map images_, masks_;
    // Consecutive lookups of one file (sprites of one sheet) skip the hash.
    const std::string* lastKey_ = nullptr;
    Texture* lastImage_ = nullptr;
};

}  // namespace engine
