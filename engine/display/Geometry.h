#pragma once
// Small value types of the display tree.
#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

struct Point {
    float x = 0, y = 0;
};

struct RectF {
    float x = 0, y = 0, w = 0, h = 0;
};

// Axis-aligned bounds; empty() when nothing was added.
struct Bounds {
    float xMin = std::numeric_limits<float>::infinity();
    float yMin = std::numeric_limits<float>::infinity();
    float xMax = -std::numeric_limits<float>::infinity();
    float yMax = -std::numeric_limits<float>::infinity();

    Bounds() = default;
    Bounds(float x0, float y0, float x1, float y1) : xMin(x0), yMin(y0), xMax(x1), yMax(y1) {}
    bool empty() const { return xMin > xMax || yMin > yMax; }
    float width() const { return empty() ? 0 : xMax - xMin; }
    float height() const { return empty() ? 0 : yMax - yMin; }
    void add(Point p) {
        xMin = std::min(xMin, p.x);
        yMin = std::min(yMin, p.y);
        xMax = std::max(xMax, p.x);
        yMax = std::max(yMax, p.y);
    }
    void add(const Bounds& b) {
        if (b.empty()) return;
        add(Point{b.xMin, b.yMin});
        add(Point{b.xMax, b.yMax});
    }
    bool contains(Point p) const {
        return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax;
    }
};

// Colour components 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

// 2D affine map: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Affine scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine rotateDegrees(float deg) {
        float r = deg * 3.14159265358979f / 180.0f;
        float cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }
    // this * o: apply o first, then this.
    Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    float determinant() const { return a * d - b * c; }
    bool invertible() const { return std::fabs(determinant()) > 1e-12f; }
    // The inverse, or identity when the map is degenerate.
    Affine inverse() const {
        float det = determinant();
        if (std::fabs(det) <= 1e-12f) return {};
        float id = 1.0f / det;
        return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    }
};

}  // namespace engine
