/*
 * Owns the SDL window and renderer and runs a frame through them: render() clears and draws,
 * present() shows, readPixels() copies the frame back. create() builds the parts in the order they
 * depend on each other, and a failure halfway leaves the clean-up to the destructor, which checks
 * what exists. Pixel size and content size feed updateView(), whose transform serves both drawing
 * and coordinate mapping, so a change to either size has to run it. A screenshot is kept until the
 * next render() marks it stale.
 */
#include "engine/render/Graphics.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Position in SDL's driver list, or -1, which SDL_CreateRenderer takes as leave to pick the first
// driver that fits the flags.
int driverIndex(const char* name) {
    for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && SDL_strcmp(info.name, name) == 0) return i;
    }
    return -1;
}

SDL_Window* makeWindow(const GraphicsConfig& c, Uint32 extra) {
    Uint32 flags = extra;
    if (c.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (c.hidden) flags |= SDL_WINDOW_HIDDEN;
    // Both sides must be positive: 800 x 0 goes on to the usable area just as 0 x 0 does.
    if (c.windowWidth > 0 && c.windowHeight > 0)
        return SDL_CreateWindow(c.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                c.windowWidth, c.windowHeight, flags);
    SDL_Rect area;
    if (SDL_GetDisplayUsableBounds(0, &area) != 0 || area.w <= 0 || area.h <= 0) {
        logWarning(std::string("render: no usable display area known (") + SDL_GetError() +
                   "); the window opens at 960 x 640");
        area = {int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), 960, 640};
    }
    SDL_Window* w = SDL_CreateWindow(c.title.c_str(), area.x, area.y, std::max(1, area.w),
                                     std::max(1, area.h), flags);
    // Where the window manager already tells its frame, the frame fits too.
    int top = 0, left = 0, bottom = 0, right = 0;
    // SDL sizes and places the area inside the frame, so the borders come off: a usable 1920 x
    // 1040 at (0, 0) with a 30 pixel title bar gives 1920 x 1010 at (0, 30).
    if (w && SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) == 0 &&
        (top || left || bottom || right)) {
        SDL_SetWindowSize(w, std::max(1, area.w - left - right),
                          std::max(1, area.h - top - bottom));
        SDL_SetWindowPosition(w, area.x + left, area.y + top);
    }
    return w;
}

// Whether the renderer blends with the custom modes masks need.
bool hasCustomBlending(SDL_Renderer* r) {
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, 4, 4);
    if (!t) return false;
    // The same factors as MaskMultiply in Renderer.cpp; if the two differ, the probe answers for a
    // mode that is not drawn with.
    SDL_BlendMode m = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA,
                                                 SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                                                 SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    bool ok = SDL_SetTextureBlendMode(t, m) == 0;
    SDL_DestroyTexture(t);
    return ok;
}

}  // namespace

// Each early return destroys g, so the destructor may see a half-built object: whatever is set up
// here must be recorded in its member at once.
std::unique_ptr<Graphics> Graphics::create(const GraphicsConfig& config) {
    std::unique_ptr<Graphics> g(new Graphics());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logError(std::string("render: SDL video does not start: ") + SDL_GetError());
        return nullptr;
    }
    g->videoUp_ = true;
    // Asking for a driver by name turns batching off unless asked for too.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    const Uint32 vsync = config.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;

    std::string whyNot = "asked for";
    if (!config.software) {
        int gl = driverIndex("opengl");
        g->window_ = makeWindow(config, SDL_WINDOW_OPENGL);
        if (g->window_ && gl >= 0)
            g->sdl_ = SDL_CreateRenderer(
                g->window_, gl, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | vsync);
        if (!g->sdl_) {
            // The error text is copied before the window goes, since destroying it may replace the
            // message. The window is not reused: it was opened with the OpenGL flag, and the
            // fallback opens a plain one.
            whyNot = gl < 0 ? "no OpenGL driver" : SDL_GetError();
            if (g->window_) SDL_DestroyWindow(g->window_);
            g->window_ = nullptr;
        }
    }
    if (!g->sdl_) {
        g->window_ = makeWindow(config, 0);
        if (!g->window_) {
            logError(std::string("render: cannot open a window: ") + SDL_GetError());
            return nullptr;
        }
        g->sdl_ = SDL_CreateRenderer(g->window_, driverIndex("software"),
                                     SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        if (!g->sdl_) {
            logError(std::string("render: no renderer at all: ") + SDL_GetError());
            return nullptr;
        }
        g->software_ = true;
        logWarning("render: OpenGL renderer not used (" + whyNot +
                   "); drawing with the software renderer, masks are skipped");
    }
    g->masks_ = hasCustomBlending(g->sdl_);
    if (!g->software_ && !g->masks_)
        logWarning("render: the renderer has no custom blend modes; masks are skipped");

    if (SDL_GetRendererOutputSize(g->sdl_, &g->pixelW_, &g->pixelH_) != 0)
        SDL_GetWindowSize(g->window_, &g->pixelW_, &g->pixelH_);
    g->contentW_ = std::max(0, config.contentWidth);
    g->contentH_ = std::max(0, config.contentHeight);
    // One missing side discards both: 1280 x 0 becomes the opening pixel size with
    // fixContentAtStart, otherwise 0 x 0, which makes contentWidth() and contentHeight() follow
    // the window.
    if (g->contentW_ == 0 || g->contentH_ == 0) {
        g->contentW_ = config.fixContentAtStart ? g->pixelW_ : 0;
        g->contentH_ = config.fixContentAtStart ? g->pixelH_ : 0;
    }
    g->updateView();

    g->textures_.setRenderer(g->sdl_);
    g->fonts_ = std::make_shared<Fonts>();
    g->fonts_->setRenderer(g->sdl_);
    g->fonts_->install();
    g->renderer_ = std::make_unique<Renderer>(g->sdl_, g->textures_, g->fonts_.get(), g->masks_);
    return g;
}

Graphics::~Graphics() {
    // Our textures go before the renderer that owns them.
    renderer_.reset();
    textures_.setRenderer(nullptr);
    // Fonts are shared and may outlive this object, so they are cut off from the renderer here.
    // The measurer is cleared only while it is still ours, which spares one installed since.
    if (fonts_) {
        fonts_->setRenderer(nullptr);
        if (textMeasurer() == fonts_.get()) setTextMeasurer(nullptr);
    }
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Graphics::contentWidth() const {
    return contentW_ > 0 ? contentW_ : pixelW_;
}
int Graphics::contentHeight() const {
    return contentH_ > 0 ? contentH_ : pixelH_;
}

void Graphics::setContentSize(int width, int height) {
    if (width > 0 && height > 0) {
        contentW_ = width;
        contentH_ = height;
    } else {
        contentW_ = contentH_ = 0;
    }
    updateView();
}

void Graphics::onResize(int width, int height) {
    if (width <= 0 || height <= 0) return;  // minimised
    pixelW_ = width;
    pixelH_ = height;
    updateView();
    // Layers have the old target size; releasing them also lets a layer that could not be made be
    // tried again.
    if (renderer_) renderer_->releaseLayers();
}

void Graphics::updateView() {
    float cw = float(contentWidth()), ch = float(contentHeight());
    if (!(cw > 0 && ch > 0) || pixelW_ <= 0 || pixelH_ <= 0) {
        view_ = {};
        return;
    }
    // The smaller ratio fits both sides: 500 x 300 content in 1000 x 800 pixels gives min(2, 2.67)
    // = 2, leaving 200 spare rows, so the content starts at y = 100.
    float s = std::min(float(pixelW_) / cw, float(pixelH_) / ch);
    view_ = {s, 0, 0, s, (float(pixelW_) - cw * s) / 2, (float(pixelH_) - ch * s) / 2};
}

bool Graphics::queryOutputSize(int& width, int& height) const {
    return SDL_GetRendererOutputSize(sdl_, &width, &height) == 0;
}

// Takes the window's corner back through the view: with scale 2 and a 100 pixel bar on top, 1000 x
// 800 pixels show 500 x 400 units from (0, -50). A scale that is not positive counts as 1 to keep
// the division defined.
RectF Graphics::visibleArea() const {
    const float s = contentScale() > 0 ? contentScale() : 1;
    const Point origin = windowToContent({0, 0});
    return {origin.x, origin.y, float(pixelW_) / s, float(pixelH_) / s};
}

Point Graphics::windowToContent(Point p) const {
    return view_.inverse().apply(p);
}

void Graphics::render(const DisplayObject& root) {
    // The renderer's submit() draws into whichever target it finds set, so the window has to be
    // chosen here.
    SDL_SetRenderTarget(sdl_, nullptr);
    SDL_RenderSetClipRect(sdl_, nullptr);
    const Color& c = backgroundColor;
    auto byte = [](float v) { return Uint8(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    SDL_SetRenderDrawColor(sdl_, byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    SDL_RenderClear(sdl_);
    renderer_->draw(root, view_, pixelW_, pixelH_);
    fonts_->endFrame();
    shotValid_ = false;
}

// SDL treats the back buffer as invalid after this, so a readPixels() meant for this frame comes
// before it.
void Graphics::present() {
    SDL_RenderPresent(sdl_);
}

// A failed read returns an empty Screenshot and leaves shotValid_ false, so the next call reads
// again. The buffer is four bytes a pixel without row padding: 960 x 640 takes 2,457,600 bytes.
const Screenshot& Graphics::readPixels() {
    if (shotValid_) return shot_;
    std::vector<std::uint8_t> px(std::size_t(pixelW_) * std::size_t(pixelH_) * 4);
    if (px.empty() ||
        SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), pixelW_ * 4) != 0) {
        logError(std::string("render: cannot read the frame back: ") + SDL_GetError());
        shot_ = {};
        return shot_;
    }
    shot_ = Screenshot(pixelW_, pixelH_, std::move(px));
    shotValid_ = true;
    return shot_;
}

Pixel Graphics::pixelAt(int x, int y) {
    if (!shotValid_) readPixels();
    return shot_.at(x, y);
}

bool Graphics::savePng(const std::string& path) {
    return readPixels().savePng(path);
}

std::size_t Graphics::textureMemoryBytes() const {
    return textures_.textureBytes() + (fonts_ ? fonts_->textureBytes() : 0) +
           (renderer_ ? renderer_->layerBytes() : 0);
}

}  // namespace engine
