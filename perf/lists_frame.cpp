// The lists' per-frame work over 1,000 rows: one inertia frame of the first
// list (friction, elastic position, "onScroll"), and one culling pass of the
// second. Aim: under 0.2 ms each.
#include <benchmark/benchmark.h>

#include <memory>

#include "ZirvoUtils/ListView.h"
#include "auxiliary/ZirvoUtils/ListViewBackup.h"
#include "engine/runtime/Runtime.h"

namespace {

constexpr int kRows = 1000;
constexpr float kRowHeight = 60;

struct Loop {
    Loop() : clock(std::make_shared<engine::ManualClock>()) {
        engine::Runtime::install(std::make_shared<engine::Runtime>(clock));
        stage = engine::Group::create();
    }
    ~Loop() { engine::Runtime::reset(); }
    std::shared_ptr<engine::ManualClock> clock;
    engine::GroupPtr stage;
};

template <typename List>
void fill(List& list) {
    for (int i = 0; i < kRows; ++i)
        list.addItem(engine::Rect::create(400, kRowHeight, 12));
}

}  // namespace

static void BM_InertiaFrameOfTheFirstList(benchmark::State& state) {
    Loop loop;
    auto list = zirvo::ListView::create({.viewableHeight = 640});
    loop.stage->insert(list);
    fill(*list);
    const float start = -1000;
    list->setScroll(start);
    int scrolls = 0;
    list->addEventListener("onScroll", [&](const zirvo::WidgetEvent&) { ++scrolls; });
    engine::FrameEvent frame;
    for (auto _ : state) {
        // Keep it coasting: a fresh push, and back into the middle now and then.
        list->vy = -2;
        if (list->getScroll() < -list->getMaxScroll() / 2) list->setScroll(start);
        loop.clock->step(16);
        frame.time = loop.clock->now();
        list->extraMove(frame);
    }
    if (scrolls < state.iterations()) state.SkipWithError("the list did not move every frame");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InertiaFrameOfTheFirstList)->Unit(benchmark::kMicrosecond);

static void BM_CullingPassOfTheSecondList(benchmark::State& state) {
    Loop loop;
    auto list = zirvo::ListViewBackup::ListView::create({.viewableHeight = 640});
    loop.stage->insert(list);
    fill(*list);
    list->setScroll(-kRows * kRowHeight / 2, true);
    int direction = 1;
    for (auto _ : state) {
        list->scrollDirection = direction;
        direction = -direction;
        list->checkView();
    }
    int shown = 0;
    for (const auto& row : list->itemGroup->children())
        shown += row->isVisible ? 1 : 0;
    // The band from -H / 5 to 6 H / 5 of a 640 screen holds 15 or 16 rows.
    if (shown < 14 || shown > 17) state.SkipWithError("the band shows the wrong rows");
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_CullingPassOfTheSecondList)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
