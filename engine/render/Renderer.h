#pragma once
// Draws the display tree with an SDL_Renderer: builds the frame's DrawList and
// submits it (SDL_RenderGeometry per command, clip rectangles, layers for
// masks). Without custom blend modes (the software renderer) masks are
// skipped and the masked content is drawn unmasked.
#include <cstddef>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/GeometryBuilder.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Renderer {
  public:
    Renderer(SDL_Renderer* sdl, TextureCache& textures, Fonts* fonts, bool masks);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws `root` onto the renderer's current target, width x height pixels,
    // with `view` mapping content to pixels. Neither clears nor presents.
    void draw(const DisplayObject& root, const Affine& view, int width, int height);
    // Draws an already built list.
    void submit(DrawList& list);

    const DrawList& drawList() const { return list_; }
    bool masks() const { return masks_; }
    // Texture memory of the mask layers (kept between frames).
    std::size_t layerBytes() const;
    void releaseLayers();

  private:
    SDL_Texture* layer(std::size_t depth);
    void applyClip(const ClipRect& c);
    void composite(SDL_Texture* layer, int w, int h);

    SDL_Renderer* sdl_;
    GeometryBuilder builder_;
    DrawList list_;
    bool masks_;
    std::vector<SDL_Texture*> layers_;
    int layerW_ = 0, layerH_ = 0;
    bool layerFailed_ = false;
    std::vector<bool> open_;  // per begun layer: whether it is really drawn into
    ClipRect clip_;
    bool clipKnown_ = false;
};

}  // namespace engine
