#pragma once
// Walks the display tree and turns it into a DrawList: every primitive as
// triangles in target pixels under its full transform. Touches no renderer
// (files are read through the caches, text pictures made on the CPU), so it
// can be measured and tested on its own.
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/render/DrawList.h"

namespace engine {

class TextureCache;
class Fonts;

class GeometryBuilder {
  public:
    // fonts may be null: texts are then not drawn.
    GeometryBuilder(TextureCache& textures, Fonts* fonts) : textures_(textures), fonts_(fonts) {}

    // Builds the frame of `root` into `out` (emptied first). `view` maps
    // content coordinates to target pixels; the target is width x height.
    void build(const DisplayObject& root, const Affine& view, int width, int height, DrawList& out);

  private:
    struct Paint;
    void visit(const DisplayObject& o, const Affine& parent, float alpha, bool add);
    void drawImage(const Image& o, const Affine& m, float alpha, DrawBlend blend);
    void drawSprite(const Sprite& o, const Affine& m, float alpha, DrawBlend blend);
    void drawRect(const Rect& o, const Affine& m, float alpha, DrawBlend blend);
    void drawCircle(const Circle& o, const Affine& m, float alpha, DrawBlend blend);
    void drawLine(const Line& o, const Affine& m, float alpha, DrawBlend blend);
    void drawText(const Text& o, const Affine& m, float alpha, DrawBlend blend);
    void drawTextField(const TextField& o, const Affine& m, float alpha, DrawBlend blend);
    void drawPicture(const FilledObject& o, Texture* tex, RectF uv, const Affine& m, float alpha,
                     DrawBlend blend);
    void applyMask(const DisplayObject& o, const Affine& m, Texture& mask);

    // Narrows the clip to the pixel bounds of `own` under m; false when
    // nothing is left.
    bool clipTo(const Bounds& own, const Affine& m);
    DrawCommand& batch(Texture* t, DrawBlend blend);
    void layerCommand(DrawCommand::Op op);
    // A fan from pts[0] over a star-shaped polygon in own coordinates.
    void fan(const std::vector<Point>& pts, const Affine& m, const Paint& p);
    void quad(float x0, float y0, float x1, float y1, const Affine& m, const Paint& p);
    // The ring between two outlines with as many points each.
    void ring(const std::vector<Point>& outer, const std::vector<Point>& inner, const Affine& m,
              Color c, float alpha, DrawBlend blend);
    // Hides a convex polygon of target pixels in the current layer.
    void maskOut(const Point* pts, int n);
    // Segments for `turn` of a full circle of this radius (own units) under m.
    static int segmentsFor(float radius, const Affine& m, float turn, int lo, int hi);

    TextureCache& textures_;
    Fonts* fonts_;
    DrawList* out_ = nullptr;
    ClipRect clip_;
    float textScale_ = 1;
    std::vector<Point> pts_, inner_;  // reused outlines
};

}  // namespace engine
