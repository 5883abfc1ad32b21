/*
 * Turns the display tree into a DrawList and plays it to SDL, nesting mask layers as render
 * targets. submit() walks the commands in order, with depth counting the layers really open and
 * open_ noting for each BeginLayer whether it got a texture. Layer textures are kept between
 * frames and rebuilt when the target size changes. The recorded clip saves repeated SDL calls and
 * must be forgotten whenever the target switches.
 */
#include "engine/render/Renderer.h"

#include <SDL2/SDL.h>

#include <cstddef>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"

namespace engine {

// Vertex fields go to SDL through casts and a stride of sizeof(Vertex), so a layout that drifts
// apart has to stop the build.
static_assert(sizeof(Vertex) == sizeof(SDL_Vertex) &&
                  offsetof(Vertex, r) == offsetof(SDL_Vertex, color) &&
                  offsetof(Vertex, u) == offsetof(SDL_Vertex, tex_coord),
              "Vertex is laid out as SDL_Vertex");

namespace {

SDL_BlendMode sdlBlend(DrawBlend b) {
    switch (b) {
        case DrawBlend::Add:
            return SDL_BLENDMODE_ADD;
        case DrawBlend::MaskMultiply:
            // The layer stays premultiplied: colour and alpha both scale by the mask.
            return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA,
                                              SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                                              SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
        // Content blended into a layer cleared to transparent leaves colours already multiplied by
        // alpha; plain blending would multiply them a second time. Colour 100 at alpha 128 over
        // 200 gives 100 + 200 x 127/255, about 200.
        case DrawBlend::Premultiplied:
            return SDL_ComposeCustomBlendMode(
                SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
        default:
            return SDL_BLENDMODE_BLEND;
    }
}

}  // namespace

Renderer::Renderer(SDL_Renderer* sdl, TextureCache& textures, Fonts* fonts, bool masks)
    : sdl_(sdl), builder_(textures, fonts), masks_(masks) {}

// Has to run while sdl_ is still alive, as the layers belong to it.
Renderer::~Renderer() {
    releaseLayers();
}

void Renderer::draw(const DisplayObject& root, const Affine& view, int width, int height) {
    builder_.build(root, view, width, height, list_);
    submit(list_);
}

void Renderer::releaseLayers() {
    for (SDL_Texture* t : layers_)
        if (t) SDL_DestroyTexture(t);
    layers_.clear();
    layerFailed_ = false;
}

std::size_t Renderer::layerBytes() const {
    return layers_.size() * std::size_t(layerW_) * std::size_t(layerH_) * 4;
}

// Makes layers on demand. submit() asks for the next free depth, so at most one is added per call.
// After a failure, layers already made are still handed out.
SDL_Texture* Renderer::layer(std::size_t depth) {
    while (layers_.size() <= depth) {
        if (layerFailed_) return nullptr;
        SDL_Texture* t = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                           layerW_, layerH_);
        if (!t) {
            // Said once; masked content is then drawn unmasked.
            layerFailed_ = true;
            logError(std::string("render: cannot make a mask layer: ") + SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
        SDL_SetTextureBlendMode(t, sdlBlend(DrawBlend::Premultiplied));
        layers_.push_back(t);
    }
    return layers_[depth];
}

void Renderer::applyClip(const ClipRect& c) {
    if (clipKnown_ && c == clip_) return;
    if (c.enabled) {
        SDL_Rect r{c.x, c.y, c.w, c.h};
        SDL_RenderSetClipRect(sdl_, &r);
    } else {
        SDL_RenderSetClipRect(sdl_, nullptr);
    }
    clip_ = c;
    clipKnown_ = true;
}

// White, opaque vertices leave the layer's colours as they are. The last argument is the size of
// one index in bytes, so it has to change along with the type of idx.
void Renderer::composite(SDL_Texture* layer, int w, int h) {
    const float fw = float(w), fh = float(h);
    const Vertex v[4] = {{0, 0, 255, 255, 255, 255, 0, 0},
                         {fw, 0, 255, 255, 255, 255, 1, 0},
                         {fw, fh, 255, 255, 255, 255, 1, 1},
                         {0, fh, 255, 255, 255, 255, 0, 1}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometryRaw(sdl_, layer, &v[0].x, sizeof(Vertex),
                          reinterpret_cast<const SDL_Color*>(&v[0].r), sizeof(Vertex), &v[0].u,
                          sizeof(Vertex), 4, idx, 6, 4);
}

void Renderer::submit(DrawList& list) {
    const int w = list.targetWidth, h = list.targetHeight;
    if (w != layerW_ || h != layerH_) {
        releaseLayers();
        layerW_ = w;
        layerH_ = h;
    }
    SDL_Texture* base = SDL_GetRenderTarget(sdl_);
    std::size_t depth = 0;  // layers really drawn into
    open_.clear();
    clipKnown_ = false;

    for (const DrawCommand& c : list.commands) {
        switch (c.op) {
            case DrawCommand::Op::BeginLayer: {
                // Without a texture the content is drawn straight into the current target, and
                // depth stays put.
                SDL_Texture* t = masks_ ? layer(depth) : nullptr;
                bool ok = t && SDL_SetRenderTarget(sdl_, t) == 0;
                if (ok) {
                    ++depth;
                    clipKnown_ = false;
                    applyClip({});
                    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
                    // Layer textures are reused and still hold their last picture, so each starts
                    // from transparent black.
                    SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 0);
                    SDL_RenderClear(sdl_);
                }
                open_.push_back(ok);
                break;
            }
            case DrawCommand::Op::EndLayer: {
                if (open_.empty()) break;
                // Begin made, Begin failed, End, End: open_ holds true, false while depth is 1.
                // The first End pops false and does nothing; the second pops true and composites
                // layers_[0] into base.
                bool ok = open_.back();
                open_.pop_back();
                if (!ok) break;
                SDL_Texture* t = layers_[--depth];
                SDL_SetRenderTarget(sdl_, depth > 0 ? layers_[depth - 1] : base);
                clipKnown_ = false;
                applyClip(c.clip);
                composite(t, w, h);
                break;
            }
            case DrawCommand::Op::Draw: {
                if (c.indexCount == 0) break;
                // Mask passes only make sense inside a layer.
                if (c.blend == DrawBlend::MaskMultiply && (open_.empty() || !open_.back())) break;
                applyClip(c.clip);
                SDL_Texture* tex = nullptr;
                if (c.texture) {
                    tex = uploadTexture(sdl_, *c.texture);
                    if (!tex) break;
                    // Set for each draw, since one texture may be used with different blends.
                    SDL_SetTextureBlendMode(tex, sdlBlend(c.blend));
                } else {
                    SDL_SetRenderDrawBlendMode(sdl_, sdlBlend(c.blend));
                }
                // Indices count from the command's own first vertex, since that is the pointer SDL
                // gets.
                const Vertex* v = list.vertices.data() + c.firstVertex;
                SDL_RenderGeometryRaw(
                    sdl_, tex, &v->x, sizeof(Vertex), reinterpret_cast<const SDL_Color*>(&v->r),
                    sizeof(Vertex), tex ? &v->u : nullptr, tex ? int(sizeof(Vertex)) : 0,
                    int(c.vertexCount), list.indices.data() + c.firstIndex, int(c.indexCount), 4);
                break;
            }
        }
    }
    // A list that ends inside a layer still leaves the target as it found it.
    if (depth > 0) SDL_SetRenderTarget(sdl_, base);
    // Forces the reset past the recorded clip, so the caller gets the target back without one.
    clipKnown_ = false;
    applyClip({});
}

}  // namespace engine
