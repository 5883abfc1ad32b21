/*
 * Turns font names into open SDL_ttf fonts, measures text with them and keeps white pictures of
 * drawn text. A name resolves to a file, the file and a whole pixel size to an open font, and the
 * font with the text, wrap width and alignment to a cached picture. Measuring and drawing share
 * the same size rounding and wrapped rendering, so layout agrees with the picture. Each request
 * stamps its picture with the frame counter that endFrame advances, which is how stale pictures
 * are found. Registering a font or changing the renderer empties the picture cache.
 */
#include "engine/render/Fonts.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Text pictures not drawn for this many frames are dropped (checked now and then).
constexpr std::uint64_t kKeepFrames = 120;
constexpr std::uint64_t kSweepEvery = 60;

int ttfAlign(TextAlign a) {
    switch (a) {
        case TextAlign::Center:
            return TTF_WRAPPED_ALIGN_CENTER;
        case TextAlign::Right:
            return TTF_WRAPPED_ALIGN_RIGHT;
        default:
            return TTF_WRAPPED_ALIGN_LEFT;
    }
}

// Renders white text; wrapped (or broken at line breaks) when asked.
SDL_Surface* renderWhite(TTF_Font* f, const std::string& text, float wrapPixels, TextAlign align) {
    const SDL_Color white{255, 255, 255, 255};
    bool wrapped = wrapPixels > 0 || text.find('\n') != std::string::npos;
    if (!wrapped) return TTF_RenderUTF8_Blended(f, text.c_str(), white);
    // Alignment is state kept in the shared font, so it is set before each wrapped render; another
    // text may have left a different one.
    TTF_SetFontWrappedAlign(f, ttfAlign(align));
    // 0 breaks only at line breaks.
    Uint32 len = wrapPixels > 0 ? Uint32(std::max(1L, std::lround(wrapPixels))) : 0;
    return TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, len);
}

// Rounds to a whole size from 1 to 2048: 0.3 gives 1, 12.5 gives 13, 5000 gives 2048.
int pixelSizeOf(float size) {
    if (!(size > 0)) return 1;  // also NaN
    return int(std::clamp(std::lround(size), 1L, 2048L));
}

}  // namespace

Fonts::Fonts() {
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_) logError(std::string("render: SDL_ttf does not start: ") + TTF_GetError());
}

Fonts::~Fonts() {
    // Fonts must be closed while SDL_ttf is still running, so this comes before TTF_Quit.
    clear();
    if (ttfReady_) TTF_Quit();
}

void Fonts::registerFont(const std::string& name, const std::string& file) {
    names_[name] = file;
    warned_.erase(name);
    texts_.clear();  // pictures drawn with the face the name stood for before
}

const std::string& Fonts::fileFor(const std::string& name) {
    static const std::string fallback = kDefaultFontFile;
    auto it = names_.find(name);
    if (it != names_.end()) return it->second;
    if (warned_.insert(name).second)
        logWarning("render: font \"" + name + "\" is not registered; using " + fallback);
    return fallback;
}

TTF_Font* Fonts::openFile(const std::string& file, int pixelSize) {
    auto key = std::make_pair(file, pixelSize);
    if (auto it = open_.find(key); it != open_.end()) return it->second;
    // A failed pair of file and size is remembered, so text drawn each frame neither retries the
    // disk nor repeats the warning until clear().
    if (!ttfReady_ || failedOpen_.count(key)) return nullptr;
    TTF_Font* f = TTF_OpenFont(file.c_str(), pixelSize);
    if (!f) {
        failedOpen_.insert(key);
        logWarning("render: cannot open font " + file + ": " + TTF_GetError());
        return nullptr;
    }
    open_.emplace(key, f);
    return f;
}

TTF_Font* Fonts::font(const std::string& name, int pixelSize) {
    pixelSize = std::max(1, pixelSize);
    const std::string& file = fileFor(name);
    if (TTF_Font* f = openFile(file, pixelSize)) return f;
    if (file == kDefaultFontFile) return nullptr;
    return openFile(kDefaultFontFile, pixelSize);
}

Point Fonts::measure(const std::string& text, const std::string& fontName, float size,
                     float wrapWidth) {
    TTF_Font* f = font(fontName, pixelSizeOf(size));
    if (!f) return {};
    // Empty text still has the height of a line.
    if (text.empty()) return {0, float(TTF_FontHeight(f))};
    if (wrapWidth > 0 || text.find('\n') != std::string::npos) {
        // Measured by rendering, so that the measure is exactly what is drawn.
        SDL_Surface* s = renderWhite(f, text, wrapWidth, TextAlign::Left);
        if (!s) return {0, float(TTF_FontHeight(f))};
        Point p{float(s->w), float(s->h)};
        SDL_FreeSurface(s);
        return p;
    }
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return {0, float(TTF_FontHeight(f))};
    return {float(w), float(h)};
}

void Fonts::install() {
    // shared_from_this needs this object to be owned by a shared_ptr already; otherwise it throws.
    setTextMeasurer(shared_from_this());
}

Texture* Fonts::textTexture(const std::string& text, const std::string& fontName, float pixelSize,
                            float wrapPixels, TextAlign align) {
    if (text.empty()) return nullptr;
    int px = pixelSizeOf(pixelSize);
    int wrap = wrapPixels > 0 ? int(std::max(1L, std::lround(wrapPixels))) : 0;
    // The separators keep text "ab" with font "c" apart from text "a" with font "bc". Sizes go in
    // rounded, so 15.6 and 16.2 share the picture for 16.
    key_.clear();
    key_.append(text).push_back('\x1f');
    key_.append(fontName).push_back('\x1f');
    key_.append(std::to_string(px)).push_back('\x1f');
    key_.append(std::to_string(wrap)).push_back('\x1f');
    key_.push_back(char('0' + int(align)));
    auto it = texts_.find(key_);
    if (it == texts_.end()) {
        TextEntry e;
        e.texture = std::make_unique<Texture>();
        e.texture->label = "text \"" + text.substr(0, 40) + "\"";
        if (TTF_Font* f = font(fontName, px)) {
            if (SDL_Surface* s = renderWhite(f, text, float(wrap), align)) {
                e.texture->surface = s;
                e.texture->width = s->w;
                e.texture->height = s->h;
            }
        }
        // Stored even when rendering failed: the entry without a picture gives null below and
        // saves a new attempt on each draw.
        it = texts_.emplace(key_, std::move(e)).first;
    }
    it->second.lastFrame = frame_;
    Texture* t = it->second.texture.get();
    return t->width > 0 ? t : nullptr;
}

void Fonts::endFrame() {
    ++frame_;
    // Sweeps run on multiples of 60. A picture last used in frame 10 survives the sweep at 120,
    // since 10 + 120 is not below 120, and goes at 180.
    if (frame_ % kSweepEvery) return;
    std::erase_if(texts_,
                  [&](const auto& kv) { return kv.second.lastFrame + kKeepFrames < frame_; });
}

void Fonts::setRenderer(SDL_Renderer* renderer) {
    if (renderer == renderer_) return;
    texts_.clear();  // their textures belong to the old renderer
    renderer_ = renderer;
}

std::size_t Fonts::textureBytes() const {
    std::size_t n = 0;
    for (const auto& [k, e] : texts_)
        n += e.texture->bytes();
    return n;
}

// Forgetting the failed opens as well lets those files be tried again.
void Fonts::clear() {
    texts_.clear();
    for (auto& [k, f] : open_)
        TTF_CloseFont(f);
    open_.clear();
    failedOpen_.clear();
}

}  // namespace engine
