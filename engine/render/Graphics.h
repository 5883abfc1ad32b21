#pragma once
// The window and its renderer: SDL video, an OpenGL SDL_Renderer (headless
// under SDL_VIDEODRIVER=offscreen through Mesa's EGL), the software renderer
// as a last fallback. Maps the game's content size onto the window's pixels
// (letterboxed when they differ) and reads frames back for tests and shots.
#include <memory>
#include <string>

#include "engine/display/DisplayObject.h"
#include "engine/render/Fonts.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/TextureCache.h"

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

struct GraphicsConfig {
    std::string title = "Keylark";
    // 0 x 0: the usable area of the first display (without its panels and,
    // where the window manager tells them, the window's borders).
    int windowWidth = 960, windowHeight = 640;
    // The game's coordinate size; 0 x 0 is the window's pixels: with
    // fixContentAtStart the ones it opened with, later sizes letterboxed,
    // otherwise following the window.
    int contentWidth = 0, contentHeight = 0;
    bool fixContentAtStart = false;
    bool vsync = false;
    bool resizable = true;
    bool hidden = false;
    bool software = false;  // skip OpenGL and use the fallback on purpose
};

class Graphics {
  public:
    // Null (and a log line) when no window or renderer can be made.
    static std::unique_ptr<Graphics> create(const GraphicsConfig& config = {});
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    SDL_Window* window() const { return window_; }
    SDL_Renderer* sdlRenderer() const { return sdl_; }
    bool isSoftware() const { return software_; }
    bool supportsMasks() const { return masks_; }

    // Window size in pixels, and the content drawn into it.
    int pixelWidth() const { return pixelW_; }
    int pixelHeight() const { return pixelH_; }
    int contentWidth() const;
    int contentHeight() const;
    // 0 x 0 (or anything not positive) follows the window again.
    void setContentSize(int width, int height);
    // The window now has this many pixels.
    void onResize(int width, int height);
    // The renderer's output size as SDL tells it now; false when it cannot.
    bool queryOutputSize(int& width, int& height) const;
    // The part of the content plane the window shows: its top-left corner
    // (negative beside letterbox bars) and size, in content units.
    RectF visibleArea() const;
    // Content to window pixels: a uniform scale, centred (letterbox).
    const Affine& contentToPixels() const { return view_; }
    float contentScale() const { return view_.a; }
    Point windowToContent(Point p) const;
    Point contentToWindow(Point p) const { return view_.apply(p); }

    Color backgroundColor{0, 0, 0, 1};
    // Clears to the background and draws the tree (no present). A new output
    // size is not taken up here: the owner hears of it (onResize).
    void render(const DisplayObject& root);
    void present();

    // The frame last rendered.
    const Screenshot& readPixels();
    Pixel pixelAt(int x, int y);
    bool savePng(const std::string& path);

    TextureCache& textures() { return textures_; }
    Fonts& fonts() { return *fonts_; }
    const std::shared_ptr<Fonts>& fontsPtr() const { return fonts_; }
    Renderer& renderer() { return *renderer_; }
    // Texture memory in use: pictures, text pictures and mask layers.
    std::size_t textureMemoryBytes() const;

  private:
    Graphics() = default;
    void updateView();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    bool software_ = false, masks_ = false, videoUp_ = false;
    int pixelW_ = 0, pixelH_ = 0;
    int contentW_ = 0, contentH_ = 0;  // 0: follow the window
    Affine view_;
    TextureCache textures_;
    std::shared_ptr<Fonts> fonts_;
    std::unique_ptr<Renderer> renderer_;
    Screenshot shot_;
    bool shotValid_ = false;
};

}  // namespace engine
