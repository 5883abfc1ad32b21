// Cost of one frame of a finger-thrown list and carousel: the engine's update
// (the glide or fling, the render window building and parking rows, the
// carousel placing and ordering its cards) plus the tree walk and geometry of
// the stage, no GPU. A list of 10,000 records and a carousel of 500 cards,
// each thrown again whenever it has come to rest. The aim is under 0.2 ms a
// frame; only the rows and cards near the screen may exist, which each
// benchmark checks.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "ZirvoUtils/NewList.h"
#include "ZirvoUtils/NewSlide.h"
#include "ZirvoUtils/ZirvoUtils.h"
#include "ZirvoUtils/environment.h"
#include "engine/platform/App.h"
#include "engine/render/GeometryBuilder.h"

namespace {

// One frame at 60 Hz in milliseconds, about 16.67. The manual clock moves by this much per frame,
// so the motion does not depend on how fast the machine draws.
constexpr double kFrame = 1000.0 / 60;

// One offscreen app with a hand-driven clock, shared by both benchmarks. app stays null when no
// renderer could be made, so a caller must test it before using any method here.
struct Stage {
    std::unique_ptr<engine::App> app;
    std::shared_ptr<engine::ManualClock> clock;

    Stage() {
        // The last argument 0 keeps a value already in the environment, so a driver chosen outside
        // wins.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        clock = std::make_shared<engine::ManualClock>();
        engine::AppConfig config;
        config.hiddenWindow = true;
        config.clock = clock;
        app = engine::App::create(config);
        if (app) zirvo::ZirvoUtils::load(app->contentWidth(), app->contentHeight());
    }
    void touch(engine::TouchPhase phase, float x, float y) {
        // Only phase and position are set. The finger's id keeps its default, so all events of a
        // throw carry the same one.
        engine::TouchEvent t;
        t.phase = phase;
        t.x = x;
        t.y = y;
        app->input().dispatch(t);
    }
    void frame() {
        clock->step(kFrame);
        app->runtime().update();
    }
    // A quick throw from (x, y) by (dx, dy) over three frames.
    void fling(float x, float y, float dx, float dy) {
        // Thrown by dy = -300 from y = 560, the moves report 460, 360 and 260, and the lift
        // repeats 260. A frame runs before each move and before the lift, so clock time passes
        // between the events; at a single instant they would give no speed.
        touch(engine::TouchPhase::Began, x, y);
        for (int i = 1; i <= 3; ++i) {
            frame();
            touch(engine::TouchPhase::Moved, x + dx * i / 3, y + dy * i / 3);
        }
        frame();
        touch(engine::TouchPhase::Ended, x + dx, y + dy);
    }
    void clear() { app->stage().scenes()->removeAllChildren(); }
};

Stage& stage() {
    // Built at the first call and kept for the process. The library may call a benchmark several
    // times while it settles the iteration count, and each call gets this same app.
    static Stage s;
    return s;
}

engine::ObjectPtr row(int i) {
    auto item = zirvo::ListItem::create();
    auto plate = engine::Rect::create(600, 80, 16);
    plate->fill = {0.2f, 0.24f, 0.56f, 0.9f};
    item->insert(plate);
    auto name = engine::Text::create("Player " + std::to_string(i), zirvo::kSystemFont, 24);
    name->x = -150;
    item->insert(name);
    // The scores run from 100000 down to 90001 for the last of the 10,000 records.
    auto score = engine::Text::create(std::to_string(100000 - i), zirvo::kSystemFont, 24);
    score->x = 200;
    item->insert(score);
    return item;
}

void ListFling(benchmark::State& state) {
    auto& s = stage();
    if (!s.app) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    // The app outlives each call, so anything an earlier run left in the scenes would be built and
    // drawn along with this one.
    s.clear();
    auto list = zirvo::NewList::create({.top = 80, .bottom = 640, .disableShift = true});
    list->x = 480;
    s.app->stage().scenes()->insert(list);
    // Each record holds only a small closure; row(i) runs when the list asks for it. i is captured
    // by value because the loop variable is gone by then.
    for (int i = 0; i < 10000; ++i)
        list->addItem(zirvo::ListData::make([i] { return row(i); }, 8));
    list->initRender();
    for (int i = 0; i < 10; ++i)  // its first glide into place
        s.frame();
    engine::TextureCache& textures = s.app->graphics().textures();
    engine::GeometryBuilder builder(textures, &s.app->graphics().fonts());
    engine::DrawList draw;
    const auto& root = *s.app->stage().root();
    std::size_t most = 0, deepest = 0;
    const float startY = list->listItems->y;
    // Throwing up the list makes this y smaller, so the minimum seen shows how far the list got.
    float lowest = startY;
    for (auto _ : state) {
        if (list->velocity == 0) {  // at rest: throw it again, up the list
            // The throw runs frames of its own, which must not count as measured ones.
            state.PauseTiming();
            s.fling(480, 560, 0, -300);
            state.ResumeTiming();
        }
        s.frame();
        builder.build(root, s.app->graphics().contentToPixels(), 960, 640, draw);
        benchmark::DoNotOptimize(draw.vertices.data());
        most = std::max(most, list->listItems->items.size());
        lowest = std::min(lowest, list->listItems->y);
        // The test is for the presence of an index, so record 0 counts too; with no index the
        // frame leaves deepest alone.
        if (auto first = list->getDataIndex(list->dataOf(list->listItems->getFirstItem())))
            deepest = std::max(deepest, *first);
    }
    // The band is 560 high and a plate 80, so seven plates fill it. A limit of 60 leaves ample
    // room for rows kept ready around it, yet fails at once if the 10,000 records are all built.
    if (most > 60) state.SkipWithError("rows far from the band were built");
    // Without at least 100 units of travel the figure would be that of a list standing still.
    if (lowest > startY - 100) state.SkipWithError("the list never moved");
    state.SetLabel(std::to_string(most) + " rows at most, down to record " +
                   std::to_string(deepest));
    list->removeSelf();
}
BENCHMARK(ListFling)->Unit(benchmark::kMicrosecond);

void CarouselFling(benchmark::State& state) {
    auto& s = stage();
    if (!s.app) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    s.clear();
    auto carousel = zirvo::NewSlide::create({.itemSize = 250, .height = 480});
    carousel->x = 480;
    carousel->y = 300;
    s.app->stage().scenes()->insert(carousel);
    // Starts true so that the first iteration throws. The listener refers to this local, so the
    // carousel must not report a stop after the function has returned.
    bool resting = true;
    carousel->addEventListener("onStop", [&](const zirvo::WidgetEvent&) { resting = true; });
    for (int i = 0; i < 500; ++i)
        carousel->addItem({.id = std::to_string(i), .onCreate = [] {
                               auto card = zirvo::ListItem::create();
                               auto plate = engine::Rect::create(300, 420, 28);
                               plate->fill = {0.2f, 0.23f, 0.55f, 0.96f};
                               card->insert(plate);
                               auto cover = engine::Rect::create(250, 250, 12);
                               cover->fill = {0.3f, 0.5f, 0.7f, 1};
                               cover->y = -70;
                               card->insert(cover);
                               return card;
                           }});
    carousel->onMove(0);
    engine::GeometryBuilder builder(s.app->graphics().textures(), &s.app->graphics().fonts());
    engine::DrawList draw;
    const auto& root = *s.app->stage().root();
    std::size_t most = 0;
    float travelled = 0;
    int direction = -1;
    for (auto _ : state) {
        if (resting) {  // thrown again, back the other way near the ends
            state.PauseTiming();
            // The first card's rx serves as the position of the whole row. Above -1000 the throw
            // goes left, below -100000 (400 item sizes of 250) it goes right, and in between the
            // last direction holds.
            const float first = carousel->itemTable.front()->rx;
            if (first > -1000) direction = -1;
            if (first < -100000) direction = 1;
            // Cleared before the throw, because the throw runs frames: a stop reported during them
            // must survive, or the carousel would not be thrown again.
            resting = false;
            // Direction -1 drags from x = 680 to 280, direction 1 from 280 to 680, so both cross
            // the middle of the screen.
            s.fling(480 - direction * 200.0f, 300, direction * 400.0f, 0);
            state.ResumeTiming();
        }
        // Read after the throw, so only movement within measured frames is added up. The absolute
        // value keeps throws in opposite directions from cancelling out.
        const float before = carousel->itemTable.front()->rx;
        s.frame();
        builder.build(root, s.app->graphics().contentToPixels(), 960, 640, draw);
        benchmark::DoNotOptimize(draw.vertices.data());
        most = std::max(most, carousel->itemGroup->numChildren());
        travelled += std::abs(carousel->itemTable.front()->rx - before);
    }
    // The screen is 960 / 250, not quite four item sizes wide, so 12 leaves about three times
    // that.
    if (most > 12) state.SkipWithError("cards far from the centre were built");
    if (travelled <= 0) state.SkipWithError("the carousel never moved");
    state.SetLabel(std::to_string(most) + " cards at most");
    carousel->removeSelf();
}
BENCHMARK(CarouselFling)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
