/*
 * Flattens a display tree into a DrawList of triangles in target pixels. build sets the output
 * list, clip and text scale for one pass, then visit walks the tree, carrying the transform, alpha
 * and additive flag down to the children. Each drawing method shapes its object in the object's
 * own units, often in the shared scratch outlines, and hands it to fan, quad or ring, which
 * transform the points and append them. batch decides whether they extend the last command or
 * start a new one. The clip is shared state, so whoever narrows it restores it afterwards. A
 * masked object is drawn inside a layer, whose alpha is then multiplied down before the layer is
 * closed.
 */
#include "engine/render/GeometryBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/render/Fonts.h"
#include "engine/render/TextureCache.h"

namespace engine {

// How a filled shape colours and textures its vertices.
struct GeometryBuilder::Paint {
    Texture* texture = nullptr;
    RectF uv{0, 0, 1, 1};  // texture coordinates of the own rectangle
    float w = 1, h = 1;    // the own rectangle
    Color top, bottom;     // equal unless there is a gradient
    bool gradient = false;
    float alpha = 1;
    DrawBlend blend = DrawBlend::Normal;
};

namespace {

constexpr float kPi = 3.14159265358979f;

float clamp01(float v) {
    return v > 0 ? (v < 1 ? v : 1) : 0;  // NaN gives 0
}

// Adding 0.5 rounds to nearest: 0.5 becomes 128. Values outside 0 to 1 saturate instead of
// wrapping around.
std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(clamp01(v) * 255.0f + 0.5f);
}

// Alpha scales only the colour's own alpha; red, green and blue stay unmultiplied.
Vertex makeVertex(Point p, Color c, float alpha, float u, float v) {
    return {p.x, p.y, toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a * alpha), u, v};
}

Color lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// Twice the signed area of the triangle o, a, b: positive when the turn from a to b is clockwise
// on a screen whose y grows downwards. applyMask uses the sign to tell the sides of an edge.
float cross(Point o, Point a, Point b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Texture coordinates of a pixel rectangle of a w x h picture.
RectF uvOf(const RectF& px, float w, float h) {
    // A picture without a size gives the whole texture rather than a division by zero.
    if (!(w > 0 && h > 0)) return {0, 0, 1, 1};
    float u0 = clamp01(px.x / w), v0 = clamp01(px.y / h);
    // Both edges are clamped before subtracting, so a rectangle from 96 to 160 in a picture 128
    // wide gives u 0.75 and width 0.25.
    float u1 = clamp01((px.x + px.w) / w), v1 = clamp01((px.y + px.h) / h);
    return {u0, v0, u1 - u0, v1 - v0};
}

// Clockwise outline of a rectangle whose corners are arcs of radius r with
// `segs` segments each (segs 0: the four corners).
void roundedOutline(std::vector<Point>& out, float x0, float y0, float x1, float y1, float r,
                    int segs) {
    out.clear();
    if (segs <= 0) {
        out.insert(out.end(), {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
        return;
    }
    const Point centres[4] = {
        {x0 + r, y0 + r}, {x1 - r, y0 + r}, {x1 - r, y1 - r}, {x0 + r, y1 - r}};
    // Each corner adds segs + 1 points, even when r is 0 and they coincide. Two outlines made with
    // the same segs therefore pair up point by point, as ring needs.
    for (int c = 0; c < 4; ++c) {
        float start = kPi * (1.0f + 0.5f * float(c));  // left, top, right, bottom
        for (int i = 0; i <= segs; ++i) {
            float t = start + 0.5f * kPi * float(i) / float(segs);
            out.push_back({centres[c].x + r * std::cos(t), centres[c].y + r * std::sin(t)});
        }
    }
}

void circleOutline(std::vector<Point>& out, Point c, float r, int n) {
    out.clear();
    // The first point is not repeated at the end; fan and ring close the shape themselves.
    for (int i = 0; i < n; ++i) {
        float t = 2 * kPi * float(i) / float(n);
        out.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
    }
}

// Direction of a wipe angle: 0 at twelve o'clock, growing clockwise on screen.
Point wipeDirection(float t) {
    return {std::sin(t), -std::cos(t)};
}

// Where the ray from c at wipe angle t leaves the rectangle 0,0,w,h.
Point rectExit(Point c, float w, float h, float t) {
    Point d = wipeDirection(t);
    // Finds the nearest side ahead of the ray. Sides nearly parallel to it are skipped to avoid
    // dividing by almost zero. From (50, 20) in a 100 x 40 rectangle, angle 0 points up, the top
    // is 20 away, and the exit is (50, 0).
    float best = std::numeric_limits<float>::infinity();
    if (d.x > 1e-6f) best = std::min(best, (w - c.x) / d.x);
    if (d.x < -1e-6f) best = std::min(best, -c.x / d.x);
    if (d.y > 1e-6f) best = std::min(best, (h - c.y) / d.y);
    if (d.y < -1e-6f) best = std::min(best, -c.y / d.y);
    if (!std::isfinite(best)) best = 0;
    return {c.x + d.x * best, c.y + d.y * best};
}

// The part of the rectangle swept from twelve o'clock clockwise through
// `progress` of a turn around the wipe's centre: the centre first, then the
// boundary in sweep order (star-shaped around the centre).
void rectWedge(std::vector<Point>& out, float w, float h, const RadialWipe& wipe, float progress) {
    out.clear();
    Point c{clamp01(wipe.centerX) * w, clamp01(wipe.centerY) * h};
    float end = progress * 2 * kPi;
    out.push_back(c);
    out.push_back(rectExit(c, w, h, 0));
    struct Corner {
        Point p;
        float angle;
    } corners[4] = {{{w, 0}, 0}, {{w, h}, 0}, {{0, h}, 0}, {{0, 0}, 0}};
    for (Corner& k : corners) {
        // The inverse of wipeDirection, moved into the range from 0 to a full turn so that it
        // compares directly with the end angle.
        k.angle = std::atan2(k.p.x - c.x, -(k.p.y - c.y));
        if (k.angle < 0) k.angle += 2 * kPi;
    }
    // The corners' angles depend on where the centre lies, so they are sorted to keep the boundary
    // in sweep order; otherwise the fan's triangles would overlap.
    std::sort(std::begin(corners), std::end(corners),
              [](const Corner& a, const Corner& b) { return a.angle < b.angle; });
    // Half a turn around the middle of a 100 x 100 rectangle takes in (100, 0) and (100, 100),
    // between the exits (50, 0) and (50, 100). A corner at angle 0 is left out because the first
    // exit is already that point.
    for (const Corner& k : corners)
        if (k.angle > 0 && k.angle < end) out.push_back(k.p);
    out.push_back(rectExit(c, w, h, end));
}

void circleWedge(std::vector<Point>& out, Point c, float r, int fullSegments, float progress) {
    out.clear();
    out.push_back(c);
    // Segments shrink with the sweep: a quarter of a 64-segment circle uses 16, which makes 17 rim
    // points and the centre.
    int n = std::max(1, int(std::ceil(float(fullSegments) * progress)));
    float end = progress * 2 * kPi;
    for (int i = 0; i <= n; ++i) {
        Point d = wipeDirection(end * float(i) / float(n));
        out.push_back({c.x + r * d.x, c.y + r * d.y});
    }
}

// Text drawn one texel to one pixel stays sharp only on whole pixels: shifts
// an unrotated, unscaled placement onto the pixel grid.
Affine snapped(const Affine& m, Point corner, float texW, float quadW) {
    // Besides rotation and uneven scale, a drawn width more than half a pixel from the texture's
    // rules out snapping, as the text is then resampled anyway.
    if (m.b != 0 || m.c != 0 || std::fabs(m.a * quadW - texW) > 0.5f || m.a != m.d) return m;
    Point p = m.apply(corner);
    // The shift multiplies from the left, so it is in target pixels: a corner landing at x 10.3
    // moves by -0.3.
    return Affine::translate(std::round(p.x) - p.x, std::round(p.y) - p.y) * m;
}

}  // namespace

void GeometryBuilder::build(const DisplayObject& root, const Affine& view, int width, int height,
                            DrawList& out) {
    out.clear();
    out.targetWidth = width;
    out.targetHeight = height;
    out_ = &out;
    clip_ = {};
    // The square root of the area scale is the length scale: a view that doubles both axes has
    // determinant 4 and gives 2. Text is rasterised at this scale, and later divided by it to
    // return to content units.
    textScale_ = std::sqrt(std::fabs(view.determinant()));
    if (!(textScale_ > 0) || !std::isfinite(textScale_)) textScale_ = 1;
    // A subtree is drawn where it sits in the content.
    Affine parent = view;
    float alpha = 1;
    // Drawing starts below the tree's top here, so the transform and alpha of the ancestors have
    // to be brought in by hand.
    if (auto p = root.parent()) {
        parent = view * p->contentTransform();
        alpha = p->alphaInTree();
    }
    visit(root, parent, alpha, false);
    out_ = nullptr;
}

void GeometryBuilder::visit(const DisplayObject& o, const Affine& parent, float alpha, bool add) {
    if (!o.isVisible || o.isDestroyed()) return;
    float a = alpha * clamp01(o.alpha);
    // Zero alpha, including NaN, drops the whole subtree, since the children's alpha is multiplied
    // by it.
    if (!(a > 0)) return;
    Affine m = parent * o.localTransform();
    // Written as a negated comparison so that a NaN determinant is rejected too.
    if (!(std::fabs(m.determinant()) > 1e-12f)) return;  // collapsed to nothing
    // Additive blending is inherited: once an object sets it, its descendants draw additively
    // whatever their own mode.
    add = add || o.blendMode == BlendMode::Add;
    const DrawBlend blend = add ? DrawBlend::Add : DrawBlend::Normal;
    const Kind kind = o.kind();

    const ClipRect saved = clip_;
    // Clip rectangles are axis-aligned: a rotated container clips to its
    // bounding box.
    if (kind == Kind::Container && !clipTo(o.ownBounds(), m)) {
        // clipTo has already changed the clip when it reports nothing visible, and the siblings
        // still to come would inherit it.
        clip_ = saved;
        return;
    }
    // Looked up before any layer opens. Both layer commands depend on this same pointer, which
    // keeps them paired.
    Texture* mask = nullptr;
    if (o.mask && !o.mask->file.empty() && (o.isGroup() || kind == Kind::Image))
        mask = textures_.mask(o.mask->file);  // unreadable: drawn unmasked (said once)
    if (mask) layerCommand(DrawCommand::Op::BeginLayer);

    switch (kind) {
        case Kind::Group:
        case Kind::Container:
            // List order is paint order: later children land on top of earlier ones.
            for (const ObjectPtr& c : static_cast<const Group&>(o).children())
                visit(*c, m, a, add);
            break;
        case Kind::Image:
            drawImage(static_cast<const Image&>(o), m, a, blend);
            break;
        case Kind::Sprite:
            drawSprite(static_cast<const Sprite&>(o), m, a, blend);
            break;
        case Kind::Rect:
            drawRect(static_cast<const Rect&>(o), m, a, blend);
            break;
        case Kind::Circle:
            drawCircle(static_cast<const Circle&>(o), m, a, blend);
            break;
        case Kind::Line:
            drawLine(static_cast<const Line&>(o), m, a, blend);
            break;
        case Kind::Text:
            drawText(static_cast<const Text&>(o), m, a, blend);
            break;
        case Kind::TextField:
            drawTextField(static_cast<const TextField&>(o), m, a, blend);
            break;
    }

    if (mask) {
        // The mask works on the layer's content, so it comes after the object and its children and
        // before the layer is composited. The clip is still the one the layer began with.
        applyMask(o, m, *mask);
        layerCommand(DrawCommand::Op::EndLayer);
    }
    clip_ = saved;
}

// Shared by images and sprites: the object's size sets the shape, uv picks the part of the
// texture, and the fill or gradient becomes the vertex colour that tints it.
void GeometryBuilder::drawPicture(const FilledObject& o, Texture* tex, RectF uv, const Affine& m,
                                  float alpha, DrawBlend blend) {
    float w = o.width(), h = o.height();
    if (!(w > 0 && h > 0)) return;
    Paint p;
    p.texture = tex;
    p.uv = uv;
    p.w = w;
    p.h = h;
    p.alpha = alpha;
    p.blend = blend;
    p.top = p.bottom = o.fill;
    if (o.gradient) {
        p.gradient = true;
        p.top = o.gradient->top;
        p.bottom = o.gradient->bottom;
    }
    // A wipe at 1 or above takes the plain quad; at 0 or below nothing is drawn.
    if (o.radialWipe && o.radialWipe->progress < 1) {
        float progress = clamp01(o.radialWipe->progress);
        if (progress <= 0) return;
        rectWedge(pts_, w, h, *o.radialWipe, progress);
        fan(pts_, m, p);
    } else {
        quad(0, 0, w, h, m, p);
    }
}

void GeometryBuilder::drawImage(const Image& o, const Affine& m, float alpha, DrawBlend blend) {
    Texture* tex = textures_.image(o.file);
    if (!tex) return;
    RectF uv = o.sourceRect ? uvOf(*o.sourceRect, float(tex->width), float(tex->height))
                            : RectF{0, 0, 1, 1};
    drawPicture(o, tex, uv, m, alpha, blend);
}

void GeometryBuilder::drawSprite(const Sprite& o, const Affine& m, float alpha, DrawBlend blend) {
    const ImageSheet* sheet = o.sheet.get();
    // Frames count from 1, so 0 and anything past the sheet's count draw nothing.
    if (!sheet || o.frame < 1 || o.frame > sheet->frameCount()) return;
    Texture* tex = textures_.image(sheet->file());
    if (!tex) return;
    // Frames are given in the sheet's own pixel size, which may differ from
    // the file's (a sheet drawn at another resolution).
    float tw = sheet->textureWidth() > 0 ? float(sheet->textureWidth()) : float(tex->width);
    float th = sheet->textureHeight() > 0 ? float(sheet->textureHeight()) : float(tex->height);
    // A frame at x 128 in a sheet declared 512 wide starts at u 0.25, even when the file itself is
    // 1024 wide.
    drawPicture(o, tex, uvOf(sheet->frame(o.frame), tw, th), m, alpha, blend);
}

void GeometryBuilder::drawRect(const Rect& o, const Affine& m, float alpha, DrawBlend blend) {
    float w = o.width(), h = o.height();
    if (!(w > 0 && h > 0)) return;
    // The radius stops at half the shorter side, so opposite arcs cannot cross: 30 on a 100 x 40
    // rectangle becomes 20. Negative and NaN radii become square corners below.
    float r = std::min({o.cornerRadius, w / 2, h / 2});
    if (!(r > 0)) r = 0;

    Paint p;
    p.w = w;
    p.h = h;
    p.alpha = alpha;
    p.blend = blend;
    p.top = p.bottom = o.fill;
    if (o.gradient) {
        p.gradient = true;
        p.top = o.gradient->top;
        p.bottom = o.gradient->bottom;
    }
    bool fillShows = p.gradient || o.fill.a > 0;
    if (!o.fillImage.empty()) {
        p.texture = textures_.image(o.fillImage);
        // With a fill image, visibility depends on the image alone; one that cannot be loaded
        // leaves the fill out, and the stroke is still drawn.
        fillShows = p.texture != nullptr;
    }
    if (fillShows) {
        if (o.radialWipe && o.radialWipe->progress < 1) {
            float progress = clamp01(o.radialWipe->progress);
            if (progress > 0) {
                rectWedge(pts_, w, h, *o.radialWipe, progress);
                fan(pts_, m, p);
            }
        } else if (r > 0) {
            roundedOutline(pts_, 0, 0, w, h, r, segmentsFor(r, m, 0.25f, 2, 32));
            fan(pts_, m, p);
        } else {
            quad(0, 0, w, h, m, p);
        }
    }
    if (o.strokeWidth > 0 && o.stroke.a > 0) {
        // Centred on the edge.
        float hs = o.strokeWidth / 2;
        // Counted once, from the larger outer radius, and used for both outlines so that their
        // points match in ring.
        int segs = r > 0 ? segmentsFor(r + hs, m, 0.25f, 2, 32) : 0;
        // Keeps the inner outline from turning inside out under a thick stroke: on a rectangle 10
        // wide and 40 high, a stroke of 30 has hs 15 but insets by 5, which closes the hole.
        float in = std::min({hs, w / 2, h / 2});
        // Adding and subtracting hs keeps the two corner arcs on the same centre. A 4 wide stroke
        // on a 100 x 50 rectangle runs from -2 to 102 outside and from 2 to 98 inside.
        roundedOutline(pts_, -hs, -hs, w + hs, h + hs, r > 0 ? r + hs : 0, segs);
        roundedOutline(inner_, in, in, w - in, h - in, std::max(0.0f, r - hs), segs);
        ring(pts_, inner_, m, o.stroke, alpha, blend);
    }
}

void GeometryBuilder::drawCircle(const Circle& o, const Affine& m, float alpha, DrawBlend blend) {
    float r = o.radius();
    if (!(r > 0)) return;
    // The circle's own box runs from 0 to 2r, so its centre is (r, r); gradients and texture
    // coordinates are measured across that box.
    Point c{r, r};
    Paint p;
    p.w = p.h = 2 * r;
    p.alpha = alpha;
    p.blend = blend;
    p.top = p.bottom = o.fill;
    if (o.gradient) {
        p.gradient = true;
        p.top = o.gradient->top;
        p.bottom = o.gradient->bottom;
    }
    bool fillShows = p.gradient || o.fill.a > 0;
    if (!o.fillImage.empty()) {
        p.texture = textures_.image(o.fillImage);
        fillShows = p.texture != nullptr;
    }
    if (fillShows) {
        int n = segmentsFor(r, m, 1, 12, 128);
        if (o.radialWipe && o.radialWipe->progress < 1) {
            float progress = clamp01(o.radialWipe->progress);
            if (progress > 0) {
                circleWedge(pts_, c, r, n, progress);
                fan(pts_, m, p);
            }
        } else {
            circleOutline(pts_, c, r, n);
            fan(pts_, m, p);
        }
    }
    if (o.strokeWidth > 0 && o.stroke.a > 0) {
        float hs = o.strokeWidth / 2;
        int n = segmentsFor(r + hs, m, 1, 12, 128);
        circleOutline(pts_, c, r + hs, n);
        // When the stroke is at least as wide as the diameter, the inner circle shrinks to the
        // centre and the ring becomes a full disc.
        circleOutline(inner_, c, std::max(0.0f, r - hs), n);
        ring(pts_, inner_, m, o.stroke, alpha, blend);
    }
}

void GeometryBuilder::drawLine(const Line& o, const Affine& m, float alpha, DrawBlend blend) {
    if (o.points.size() < 2 || !(o.strokeWidth > 0) || !(o.stroke.a > 0)) return;
    const float hs = o.strokeWidth / 2;
    // The reference stays good through the loop because only vertices and indices grow there;
    // another batch call could move the commands.
    DrawCommand& cmd = batch(nullptr, blend);
    auto& verts = out_->vertices;
    auto& idx = out_->indices;
    for (std::size_t i = 0; i + 1 < o.points.size(); ++i) {
        Point p = o.points[i], q = o.points[i + 1];
        float dx = q.x - p.x, dy = q.y - p.y;
        float len = std::sqrt(dx * dx + dy * dy);
        // Repeated points have no direction, and normalising them would divide by zero.
        if (!(len > 0)) continue;
        // The perpendicular scaled to half the width: a stroke of 4 from (0, 0) to (10, 0) gives
        // (0, 2), so the quad spans y -2 to 2.
        float nx = -dy / len * hs, ny = dx / len * hs;
        auto base = std::uint32_t(verts.size() - cmd.firstVertex);
        for (Point s : {Point{p.x + nx, p.y + ny}, Point{q.x + nx, q.y + ny},
                        Point{q.x - nx, q.y - ny}, Point{p.x - nx, p.y - ny}})
            verts.push_back(makeVertex(m.apply(s), o.stroke, alpha, 0, 0));
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        cmd.vertexCount += 4;
        cmd.indexCount += 6;
    }
    // Round joins fill the notches between the segments of a thick line.
    if (o.points.size() < 3 || hs * std::sqrt(std::fabs(m.determinant())) < 1.5f) return;
    // Lines without an inner point, or with a half width under 1.5 target pixels, have returned
    // already.
    Paint p;
    p.top = p.bottom = o.stroke;
    p.alpha = alpha;
    p.blend = blend;
    const int n = segmentsFor(hs, m, 1, 8, 32);
    // Only inner points get a disc, so the line's ends stay flat: four points make two discs.
    for (std::size_t i = 1; i + 1 < o.points.size(); ++i) {
        circleOutline(pts_, o.points[i], hs, n);
        fan(pts_, m, p);
    }
}

void GeometryBuilder::drawText(const Text& o, const Affine& m, float alpha, DrawBlend blend) {
    if (!fonts_ || o.text().empty()) return;
    // The picture is made at target resolution and laid on a quad in the object's units: size 24
    // under a view scale of 2 is rasterised at 48.
    Texture* tex = fonts_->textTexture(o.text(), o.font(), o.fontSize() * textScale_,
                                       o.wrapWidth() * textScale_, o.align);
    if (!tex) return;
    float w = o.width(), h = o.height();
    if (!(w > 0 && h > 0)) {  // measured before any measurer was installed
        w = float(tex->width) / textScale_;
        h = float(tex->height) / textScale_;
    }
    Paint p;
    p.texture = tex;
    p.w = w;
    p.h = h;
    p.alpha = alpha;
    p.blend = blend;
    p.top = p.bottom = o.fill;
    if (o.gradient) {
        p.gradient = true;
        p.top = o.gradient->top;
        p.bottom = o.gradient->bottom;
    }
    quad(0, 0, w, h, snapped(m, {0, 0}, float(tex->width), w), p);
}

void GeometryBuilder::drawTextField(const TextField& o, const Affine& m, float alpha,
                                    DrawBlend blend) {
    if (!fonts_) return;
    float w = o.width(), h = o.height();
    if (!(w > 0 && h > 0)) return;
    // An empty field shows its placeholder, fainter.
    bool empty = o.text().empty();
    const std::string& shown = empty ? o.placeholder : o.text();
    if (shown.empty()) return;
    Texture* tex =
        fonts_->textTexture(shown, o.font(), o.fontSize() * textScale_, 0, TextAlign::Left);
    if (!tex) return;
    const ClipRect saved = clip_;
    // Long text is cut at the field's edges, since the quad below takes its size from the picture
    // and not from the field.
    if (clipTo(Bounds{0, 0, w, h}, m)) {
        float tw = float(tex->width) / textScale_, th = float(tex->height) / textScale_;
        // Centres the line: a 24 high picture in a 40 high field starts at 8. A taller one starts
        // above the field and is clipped at both ends.
        float y0 = (h - th) / 2;
        Paint p;
        p.texture = tex;
        p.w = tw;
        p.h = th;
        p.alpha = empty ? alpha * 0.5f : alpha;
        p.blend = blend;
        p.top = p.bottom = o.fill;
        quad(0, y0, tw, y0 + th, snapped(m, {0, y0}, float(tex->width), tw), p);
    }
    // Restored on both paths, because clipTo changes the clip even when it returns false.
    clip_ = saved;
}

void GeometryBuilder::applyMask(const DisplayObject& o, const Affine& m, Texture& mask) {
    const float mw = o.mask->width > 0 ? float(o.mask->width) : float(mask.width);
    const float mh = o.mask->height > 0 ? float(o.mask->height) : float(mask.height);
    // The mask's centre sits at the object's origin, moved and scaled in the
    // object's own units.
    Point origin = o.isGroup() ? Point{} : Point{o.anchorX * o.width(), o.anchorY * o.height()};
    // Reads from right to left: centre the mask on zero, scale it, move it to the origin plus its
    // offset, then apply the object's transform. A 64 x 64 mask on a 100 x 50 image anchored at
    // its middle spans x 18 to 82 and y -7 to 57.
    Affine mm = m * Affine::translate(origin.x + o.maskX, origin.y + o.maskY) *
                Affine::scale(o.maskScaleX, o.maskScaleY) * Affine::translate(-mw / 2, -mh / 2);
    const float tw = float(out_->targetWidth), th = float(out_->targetHeight);
    const Point target[4] = {{0, 0}, {tw, 0}, {tw, th}, {0, th}};
    float det = mm.determinant();
    if (!(std::fabs(det) > 1e-12f)) {  // a collapsed mask hides everything
        maskOut(target, 4);
        return;
    }
    const Point q[4] = {mm.apply({0, 0}), mm.apply({mw, 0}), mm.apply({mw, mh}), mm.apply({0, mh})};
    {
        // The block ends this reference before maskOut calls batch again, which may reallocate the
        // command vector.
        DrawCommand& cmd = batch(&mask, DrawBlend::MaskMultiply);
        auto base = std::uint32_t(out_->vertices.size() - cmd.firstVertex);
        const Color white;
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i)
            out_->vertices.push_back(makeVertex(q[i], white, 1, uv[i][0], uv[i][1]));
        out_->indices.insert(out_->indices.end(),
                             {base, base + 1, base + 2, base, base + 2, base + 3});
        cmd.vertexCount += 4;
        cmd.indexCount += 6;
    }
    // Outside the mask's rectangle nothing shows: cut the target along each
    // edge of the (convex) rectangle; what falls outside an edge is hidden.
    const float side = det > 0 ? 1.0f : -1.0f;
    // Cutting a convex polygon by a line adds at most one corner to the part kept, so four cuts
    // turn 4 corners into at most 8 and the arrays have room to spare.
    Point rest[16], in[16], outside[16];
    int nRest = 4;
    std::copy(std::begin(target), std::end(target), rest);
    // Each edge hides what lies beyond it and passes the rest on, so the hidden pieces do not
    // overlap. For a mask from 20 to 80 on a 100 x 100 target these are the full top strip, the
    // right strip below it, the bottom strip up to x 80, and the left strip from y 20 to 80.
    for (int e = 0; e < 4 && nRest >= 3; ++e) {
        Point a = q[e], b = q[(e + 1) % 4];
        int nIn = 0, nOut = 0;
        for (int i = 0; i < nRest; ++i) {
            Point p = rest[i], n = rest[(i + 1) % nRest];
            float dp = side * cross(a, b, p), dn = side * cross(a, b, n);
            // A corner exactly on the edge belongs to both parts and needs no crossing point, so
            // the two share a border without a gap.
            if (dp >= 0) in[nIn++] = p;
            if (dp <= 0) outside[nOut++] = p;
            if ((dp > 0 && dn < 0) || (dp < 0 && dn > 0)) {
                // In the example above, going down the right side of the target past the top edge,
                // dp is -1200 and dn is 4800, so t is 0.2 and the crossing lies at y 20.
                float t = dp / (dp - dn);
                Point x{p.x + (n.x - p.x) * t, p.y + (n.y - p.y) * t};
                in[nIn++] = x;
                outside[nOut++] = x;
            }
        }
        if (nOut >= 3) maskOut(outside, nOut);
        std::copy(in, in + nIn, rest);
        nRest = nIn;
    }
}

// Multiplies the area by zero alpha, which clears it. The points must form a convex polygon in
// order, and n must be at least 3 because the counts use n - 2.
void GeometryBuilder::maskOut(const Point* pts, int n) {
    DrawCommand& cmd = batch(nullptr, DrawBlend::MaskMultiply);
    auto base = std::uint32_t(out_->vertices.size() - cmd.firstVertex);
    const Color clear{0, 0, 0, 0};
    for (int i = 0; i < n; ++i)
        out_->vertices.push_back(makeVertex(pts[i], clear, 1, 0, 0));
    for (int i = 1; i + 1 < n; ++i)
        out_->indices.insert(out_->indices.end(),
                             {base, base + std::uint32_t(i), base + std::uint32_t(i + 1)});
    cmd.vertexCount += std::uint32_t(n);
    cmd.indexCount += std::uint32_t(3 * (n - 2));
}

// Narrows the current clip to the bounding box of the transformed rectangle and returns whether
// any pixel is left. The clip changes either way, so callers save it first.
bool GeometryBuilder::clipTo(const Bounds& own, const Affine& m) {
    Bounds b;
    b.add(m.apply({own.xMin, own.yMin}));
    b.add(m.apply({own.xMax, own.yMin}));
    b.add(m.apply({own.xMin, own.yMax}));
    b.add(m.apply({own.xMax, own.yMax}));
    if (!(std::isfinite(b.xMin) && std::isfinite(b.yMin) && std::isfinite(b.xMax) &&
          std::isfinite(b.yMax))) {
        // Coordinates that are not finite cannot be rounded to pixels, so the clip becomes empty.
        clip_ = {true, 0, 0, 0, 0};
        return false;
    }
    const float tw = float(out_->targetWidth), th = float(out_->targetHeight);
    // Clamping to the target before rounding keeps huge coordinates within the range of int.
    int x0 = int(std::lround(std::clamp(b.xMin, 0.0f, tw)));
    int y0 = int(std::lround(std::clamp(b.yMin, 0.0f, th)));
    int x1 = int(std::lround(std::clamp(b.xMax, 0.0f, tw)));
    int y1 = int(std::lround(std::clamp(b.yMax, 0.0f, th)));
    if (clip_.enabled) {
        x0 = std::max(x0, clip_.x);
        y0 = std::max(y0, clip_.y);
        x1 = std::min(x1, clip_.x + clip_.w);
        y1 = std::min(y1, clip_.y + clip_.h);
    }
    // Disjoint rectangles give crossed edges: 150 to 200 inside a clip of 0 to 100 leaves x0 150
    // and x1 100, which becomes width 0.
    clip_ = {true, x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    return clip_.w > 0 && clip_.h > 0;
}

// Returns the command to append to. Only the last one can be extended, so paint order is kept, and
// a layer command in between forces a new one. The caller must append its vertices and indices and
// raise both counts before the next batch call, which may also invalidate the reference.
DrawCommand& GeometryBuilder::batch(Texture* t, DrawBlend blend) {
    auto& cmds = out_->commands;
    if (!cmds.empty()) {
        DrawCommand& last = cmds.back();
        if (last.op == DrawCommand::Op::Draw && last.texture == t && last.blend == blend &&
            last.clip == clip_)
            return last;
    }
    DrawCommand c;
    c.texture = t;
    c.blend = blend;
    c.clip = clip_;
    c.firstVertex = std::uint32_t(out_->vertices.size());
    c.firstIndex = std::uint32_t(out_->indices.size());
    cmds.push_back(c);
    return cmds.back();
}

// Carries no triangles, but standing in the command list it stops draws from before and after it
// being merged.
void GeometryBuilder::layerCommand(DrawCommand::Op op) {
    DrawCommand c;
    c.op = op;
    c.clip = clip_;
    c.firstVertex = std::uint32_t(out_->vertices.size());
    c.firstIndex = std::uint32_t(out_->indices.size());
    out_->commands.push_back(c);
}

// Every triangle shares the first point, so the outline must be convex or, like the wedges,
// star-shaped around that point.
void GeometryBuilder::fan(const std::vector<Point>& pts, const Affine& m, const Paint& p) {
    if (pts.size() < 3) return;
    DrawCommand& cmd = batch(p.texture, p.blend);
    auto& verts = out_->vertices;
    // Indices count from the command's first vertex: with firstVertex 100 and 104 vertices
    // present, the new ones start at 4.
    auto base = std::uint32_t(verts.size() - cmd.firstVertex);
    for (Point s : pts) {
        // Colour follows the height in the object's own units, before the transform, so a gradient
        // turns with its object. At y 25 of 100 it is a quarter of the way to the bottom colour.
        Color c = p.gradient ? lerp(p.top, p.bottom, clamp01(s.y / p.h)) : p.top;
        float u = 0, v = 0;
        if (p.texture) {
            // Clamped because arc points can land slightly outside the own rectangle through
            // rounding and would then sample beyond the chosen part of the texture.
            u = p.uv.x + clamp01(s.x / p.w) * p.uv.w;
            v = p.uv.y + clamp01(s.y / p.h) * p.uv.h;
        }
        verts.push_back(makeVertex(m.apply(s), c, p.alpha, u, v));
    }
    auto n = std::uint32_t(pts.size());
    for (std::uint32_t i = 1; i + 1 < n; ++i)
        out_->indices.insert(out_->indices.end(), {base, base + i, base + i + 1});
    cmd.vertexCount += n;
    cmd.indexCount += 3 * (n - 2);
}

// Stretches the whole uv rectangle over the given corners and ignores the paint's w and h, unlike
// fan. That lets a text field place its picture at any y0.
void GeometryBuilder::quad(float x0, float y0, float x1, float y1, const Affine& m,
                           const Paint& p) {
    DrawCommand& cmd = batch(p.texture, p.blend);
    auto& verts = out_->vertices;
    auto base = std::uint32_t(verts.size() - cmd.firstVertex);
    const Color top = p.top, bottom = p.gradient ? p.bottom : p.top;
    const float u0 = p.uv.x, v0 = p.uv.y, u1 = p.uv.x + p.uv.w, v1 = p.uv.y + p.uv.h;
    verts.push_back(makeVertex(m.apply({x0, y0}), top, p.alpha, u0, v0));
    verts.push_back(makeVertex(m.apply({x1, y0}), top, p.alpha, u1, v0));
    verts.push_back(makeVertex(m.apply({x1, y1}), bottom, p.alpha, u1, v1));
    verts.push_back(makeVertex(m.apply({x0, y1}), bottom, p.alpha, u0, v1));
    out_->indices.insert(out_->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    cmd.vertexCount += 4;
    cmd.indexCount += 6;
}

void GeometryBuilder::ring(const std::vector<Point>& outer, const std::vector<Point>& inner,
                           const Affine& m, Color c, float alpha, DrawBlend blend) {
    const std::size_t n = std::min(outer.size(), inner.size());
    if (n < 3) return;
    DrawCommand& cmd = batch(nullptr, blend);
    auto& verts = out_->vertices;
    auto base = std::uint32_t(verts.size() - cmd.firstVertex);
    // Outer and inner points alternate, so pair i sits at base + 2i and base + 2i + 1.
    for (std::size_t i = 0; i < n; ++i) {
        verts.push_back(makeVertex(m.apply(outer[i]), c, alpha, 0, 0));
        verts.push_back(makeVertex(m.apply(inner[i]), c, alpha, 0, 0));
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t o0 = base + 2 * i, i0 = o0 + 1;
        // The modulo joins the last pair back to the first. Four pairs make 8 vertices and 24
        // indices.
        std::uint32_t o1 = base + 2 * std::uint32_t((i + 1) % n), i1 = o1 + 1;
        out_->indices.insert(out_->indices.end(), {o0, o1, i1, o0, i1, i0});
    }
    cmd.vertexCount += std::uint32_t(2 * n);
    cmd.indexCount += std::uint32_t(6 * n);
}

// Picks how many segments an arc of `turn` turns needs. A radius of 40 target pixels gives 51 for
// a full circle and 13 for a quarter, before the limits lo and hi.
int GeometryBuilder::segmentsFor(float radius, const Affine& m, float turn, int lo, int hi) {
    // About one segment every 5 target pixels of arc.
    float px = radius * std::sqrt(std::fabs(m.determinant()));
    float n = std::ceil(2 * kPi * px * turn / 5.0f);
    // The negated test sends NaN to lo, and an infinite count falls to hi, so neither is converted
    // to int.
    if (!(n > float(lo))) return lo;
    return n < float(hi) ? int(n) : hi;
}

}  // namespace engine
