// Cost of one frame of a busy stage: 500 rotated, scaled, tinted sprites of one
// sheet at 960 x 640. BuildStage measures the tree walk and geometry alone (the
// goal is well under 1 ms); RenderStage adds submission to the offscreen OpenGL
// renderer (Mesa's software rasteriser on machines without a GPU).
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/GeometryBuilder.h"
#include "engine/render/Graphics.h"
#include "engine/render/TextureCache.h"

namespace {

using namespace engine;

constexpr int kWidth = 960, kHeight = 640, kSprites = 500;

// A 256 x 256 sheet of 16 frames, written once into a temporary folder.
const std::string& sheetFile() {
    static const std::string path = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "keylark-perf-XXXXXX").string();
        if (!mkdtemp(dir.data())) return std::string();
        std::string file = dir + "/sheet.png";
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
                p[0] = Uint8(x);
                p[1] = Uint8(y);
                p[2] = 200;
                p[3] = Uint8((x % 64) * 4);
            }
        IMG_SavePNG(s, file.c_str());
        SDL_FreeSurface(s);
        return file;
    }();
    return path;
}

GroupPtr makeStage() {
    std::vector<RectF> frames;
    for (int i = 0; i < 16; ++i)
        frames.push_back({float(i % 4) * 64, float(i / 4) * 64, 64, 64});
    auto sheet = std::make_shared<ImageSheet>(sheetFile(), 256, 256, frames);
    auto stage = Group::create();
    for (int i = 0; i < kSprites; ++i) {
        auto s = Sprite::create(sheet, std::size_t(i % 16 + 1));
        s->x = float((i * 37) % kWidth);
        s->y = float((i * 53) % kHeight);
        s->rotation = float(i * 13 % 360);
        s->xScale = s->yScale = 0.5f + float(i % 7) * 0.1f;
        s->fill = {1, float(i % 5) / 5, float(i % 3) / 3, 0.9f};
        stage->insert(s);
    }
    return stage;
}

// Turns every sprite a little each frame, as a running game would.
void animate(Group& stage, int frame) {
    for (const ObjectPtr& o : stage.children())
        o->rotation += frame % 2 ? 0.5f : -0.5f;
}

void BM_BuildStage(benchmark::State& state) {
    TextureCache textures;
    GeometryBuilder builder(textures, nullptr);
    DrawList list;
    auto stage = makeStage();
    int frame = 0;
    for (auto _ : state) {
        animate(*stage, frame++);
        builder.build(*stage, {}, kWidth, kHeight, list);
        benchmark::DoNotOptimize(list.vertices.data());
    }
    state.counters["commands"] = double(list.commands.size());
    state.counters["vertices"] = double(list.vertices.size());
}
BENCHMARK(BM_BuildStage)->Unit(benchmark::kMicrosecond);

void BM_RenderStage(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto g = Graphics::create({.windowWidth = kWidth, .windowHeight = kHeight});
    if (!g) {
        state.SkipWithError("no renderer");
        return;
    }
    auto stage = makeStage();
    int frame = 0;
    for (auto _ : state) {
        animate(*stage, frame++);
        g->render(*stage);
        g->present();
    }
}
BENCHMARK(BM_RenderStage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
