#pragma once
// What one frame draws, as plain data: triangles in target pixels grouped into
// commands that share a texture, a blend and a clip. Built from the tree by
// GeometryBuilder, submitted to SDL by Renderer.
#include <cstdint>
#include <vector>

namespace engine {

struct Texture;

// Laid out as SDL_Vertex (position, colour, texture coordinate).
struct Vertex {
    float x, y;
    std::uint8_t r, g, b, a;
    float u, v;
};

enum class DrawBlend : std::uint8_t {
    Normal,         // source over
    Add,            // additive
    MaskMultiply,   // multiplies the target (colour and alpha) by the source alpha
    Premultiplied,  // source over for premultiplied pixels (layers)
};

struct ClipRect {
    bool enabled = false;
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const ClipRect&, const ClipRect&) = default;
};

struct DrawCommand {
    enum class Op : std::uint8_t {
        Draw,        // triangles
        BeginLayer,  // draw into a new transparent layer the size of the target
        EndLayer,    // composite the layer onto what is below it
    };
    Op op = Op::Draw;
    DrawBlend blend = DrawBlend::Normal;
    Texture* texture = nullptr;  // null: vertex colours only
    ClipRect clip;
    std::uint32_t firstVertex = 0, vertexCount = 0;
    // Indices count from firstVertex.
    std::uint32_t firstIndex = 0, indexCount = 0;
};

struct DrawList {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<DrawCommand> commands;
    int targetWidth = 0, targetHeight = 0;

    // Empties the list and keeps the memory.
    void clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
};

}  // namespace engine
