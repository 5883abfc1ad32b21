#pragma once
// Font names to files, open fonts per (file, size), text measuring for the
// display tree and text pictures for the renderer, all through SDL_ttf.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/display/DisplayObject.h"
#include "engine/render/Texture.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

class Fonts : public TextMeasurer, public std::enable_shared_from_this<Fonts> {
  public:
    static constexpr const char* kDefaultFontFile =
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    Fonts();
    ~Fonts() override;
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // Makes `name` stand for a font file (a later call replaces it).
    void registerFont(const std::string& name, const std::string& file);
    // The file a name stands for; unknown names give the default font (said
    // once per name).
    const std::string& fileFor(const std::string& name);
    // The open font for a name at a pixel size (at least 1); null when neither
    // the font nor the default font opens.
    TTF_Font* font(const std::string& name, int pixelSize);

    // TextMeasurer: size in pixels of `text` at `size`, wrapped to `wrapWidth`
    // when above 0. Line breaks in the text always break.
    Point measure(const std::string& text, const std::string& font, float size,
                  float wrapWidth) override;
    // Makes these fonts the display tree's text measurer.
    void install();

    // A white picture of the text (tinted when drawn), cached while it is
    // drawn; null for empty text or when no font opens. Wrapped lines are
    // aligned inside the wrap width.
    Texture* textTexture(const std::string& text, const std::string& font, float pixelSize,
                         float wrapPixels, TextAlign align);
    // Ends a frame: text pictures not drawn for a while are dropped.
    void endFrame();

    void setRenderer(SDL_Renderer* renderer);
    SDL_Renderer* renderer() const { return renderer_; }
    std::size_t textureBytes() const;
    // Drops every open font and text picture (registrations stay).
    void clear();

  private:
    struct TextEntry {
        std::unique_ptr<Texture> texture;
        std::uint64_t lastFrame = 0;
    };
    TTF_Font* openFile(const std::string& file, int pixelSize);

    std::map<std::string, std::string> names_;
    std::set<std::string> warned_;
    std::map<std::pair<std::string, int>, TTF_Font*> open_;
    std::set<std::pair<std::string, int>> failedOpen_;
    std::unordered_map<std::string, TextEntry> texts_;
    std::string key_;  // reused for lookups
    std::uint64_t frame_ = 1;
    SDL_Renderer* renderer_ = nullptr;
    bool ttfReady_ = false;
};

}  // namespace engine
