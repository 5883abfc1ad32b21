#pragma once
// Writes a small texture atlas of glyph pictures into a resource folder:
// gfx/<name>.png and gfx/<name>.json in the atlas frame format, one frame
// "glyph_<c>.png" per character, drawn from a TrueType font in one colour
// with a soft glow. The bitmap-text pictures of the developer tools and
// tests are made this way; the game ships none.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace glyphsheet {

inline bool write(const std::filesystem::path& resources, const std::string& name,
                  const std::string& characters, const std::string& fontFile, int size,
                  SDL_Color colour) {
    const bool own = TTF_WasInit() == 0;
    if (own && TTF_Init() != 0) return false;
    TTF_Font* font = TTF_OpenFont(fontFile.c_str(), size);
    if (!font) return false;
    std::vector<SDL_Surface*> glyphs;
    int width = 2, height = 0;
    for (char c : characters) {
        const char text[2] = {c, 0};
        SDL_Surface* g = TTF_RenderUTF8_Blended(font, text, colour);
        if (!g) continue;
        glyphs.push_back(g);
        width += g->w + 4;
        height = std::max(height, g->h);
    }
    TTF_CloseFont(font);
    const int pad = 6;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(
        0, width + 2 * pad * int(glyphs.size()), height + 2 * pad, 32, SDL_PIXELFORMAT_RGBA32);
    nlohmann::json frames = nlohmann::json::array();
    int x = 2;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        SDL_Surface* g = glyphs[i];
        const int w = g->w + 2 * pad, h = height + 2 * pad;
        // A faint halo under the glyph, then the glyph itself.
        SDL_SetSurfaceAlphaMod(g, 60);
        for (int dx = -2; dx <= 2; dx += 2)
            for (int dy = -2; dy <= 2; dy += 2) {
                SDL_Rect at{x + pad + dx, pad + dy, g->w, g->h};
                SDL_BlitSurface(g, nullptr, sheet, &at);
            }
        SDL_SetSurfaceAlphaMod(g, 255);
        SDL_Rect at{x + pad, pad, g->w, g->h};
        SDL_BlitSurface(g, nullptr, sheet, &at);
        const std::string frame = std::string("glyph_") + characters[i] + ".png";
        frames.push_back({{"name", frame},
                          {"spriteColorRect", {{"x", 0}, {"y", 0}, {"width", w}, {"height", h}}},
                          {"textureRect", {{"x", x}, {"y", 0}, {"width", w}, {"height", h}}},
                          {"spriteSourceSize", {{"width", w}, {"height", h}}},
                          {"spriteTrimmed", false},
                          {"textureRotated", false}});
        x += w + 4;
        SDL_FreeSurface(g);
    }
    std::sort(frames.begin(), frames.end(),
              [](const auto& a, const auto& b) { return a["name"] < b["name"]; });
    std::filesystem::create_directories(resources / "gfx");
    const bool saved = IMG_SavePNG(sheet, (resources / "gfx" / (name + ".png")).c_str()) == 0;
    SDL_FreeSurface(sheet);
    std::ofstream data(resources / "gfx" / (name + ".json"));
    data << nlohmann::json{{"frames", frames}}.dump(1);
    if (own) TTF_Quit();
    return saved && data.good();
}

}  // namespace glyphsheet
