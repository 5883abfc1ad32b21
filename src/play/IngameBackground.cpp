/*
 * Builds one of three sceneries from a layout and brings its parts in one after another. Building
 * loads the layout, adjusts it, registers the parts with their resting scales, then measures the
 * whole and shrinks them. Showing tweens the parts back to those registered scales, with
 * completion callbacks starting the next part. A part missing from the layout is passed over at
 * once, so the chain still reaches its end.
 */
#include "play/IngameBackground.h"

#include "engine/runtime/Runtime.h"
#include "frame/Application.h"
#include "play/PlayMetrics.h"

namespace {

constexpr float kWaitScale = 0.01f;

void then(const IngameBackground::Done& done) {
    if (done) done();
}

}  // namespace

std::shared_ptr<IngameBackground> IngameBackground::create() {
    if (Application::get().inTutorial) return create(3);
    return create(randomInt(1, 3));
}

std::shared_ptr<IngameBackground> IngameBackground::create(int pick) {
    std::shared_ptr<IngameBackground> s;
    switch (pick) {
        case 1:
            s = std::make_shared<BackgroundMountain>();
            break;
        case 2:
            s = std::make_shared<BackgroundCity>();
            break;
        default:
            s = std::make_shared<BackgroundIsland>();
            break;
    }
    // Runs after construction because build() is virtual and implemented by the subclasses.
    s->build();
    return s;
}

void IngameBackground::load(const zirvo::LayoutRequest& request) {
    gui = zirvo::OrvidUI::loadGUI(request);
    // An empty group keeps gui non-null, so later lookups find no part instead of failing.
    if (!gui) gui = std::make_shared<zirvo::LayoutGroup>();
    insert(gui);
}

void IngameBackground::prepareForPopIn(const std::string& part, std::optional<float> anchorX,
                                       std::optional<float> anchorY) {
    auto o = gui->object(part);
    if (!o) return;
    const engine::Bounds b = o->contentBounds();
    if (anchorX) {
        o->anchorX = *anchorX;
        o->x += (b.width() + visibleArea().ox) * (*anchorX - 0.5f);
    }
    // The shift is counted from a centre anchor of 0.5. With a height of 200 and an anchor of 1, y
    // grows by 100, so the part stays put but now grows up from its foot.
    if (anchorY) {
        o->anchorY = *anchorY;
        o->y += b.height() * (*anchorY - 0.5f);
    }
    // The sign is kept, so a mirrored part grows back mirrored.
    targets_[part] = {o->xScale, o->yScale};
}

void IngameBackground::finishPreparation() {
    // Must come before the loop, which makes the parts too small to measure.
    restBounds = gui->contentBounds();
    for (const auto& [part, scale] : targets_) {
        auto o = gui->object(part);
        // A mirrored part waits at a negative scale; otherwise its tween would pass through zero
        // and flip it on the way.
        o->xScale = o->xScale < 0 ? -kWaitScale : kWaitScale;
        o->yScale = kWaitScale;
    }
}

void IngameBackground::scaleTo(const std::string& part, float factor, double time, double delay,
                               Done done) {
    auto o = gui->object(part);
    auto it = targets_.find(part);
    // A part that was never registered reports done immediately, without the delay, so whatever is
    // chained behind it still runs.
    if (!o || it == targets_.end()) return then(done);
    engine::Runtime::get().tweens().to(o, {.xScale = it->second.first * factor,
                                           .yScale = it->second.second * factor,
                                           .alpha = 1,
                                           .time = time,
                                           .delay = delay,
                                           .easing = engine::easing::outQuad,
                                           .onComplete = std::move(done)});
}

void IngameBackground::popIn(const std::string& part, Done done, double delay) {
    scaleTo(part, 1.1f, 300, delay,
            [this, part, done] { scaleTo(part, 1, 150, 0, [done] { then(done); }); });
}

void IngameBackground::growIn(const std::string& part, Done done, double delay) {
    scaleTo(part, 1, 500, delay, [done] { then(done); });
}

// ---- island

void BackgroundIsland::build() {
    name = kName;
    load({"Background", {"Background_hd", "Background_sd"}});
    // Mirrored before the preparation below, which records the negative scale as the target.
    if (auto tree = gui->object("cay1")) {
        tree->xScale = -tree->xScale;
        tree->x += tree->contentBounds().width();
    }
    for (const char* part : {"daoGiua", "cumCay", "cay3", "cay5"})
        prepareForPopIn(part, std::nullopt, 1);
    for (const char* part : {"cay1", "cay2", "cay4", "cayT", "nuiTrai"})
        prepareForPopIn(part, 0, 1);
    for (const char* part : {"nuiPhai1", "nuiPhai2", "nuiPhai3"})
        prepareForPopIn(part, 1, 1);
    finishPreparation();
}

// The callback travels along the longest branch, while the other tweens run beside it. With all
// parts present it comes after 450 + 450 + 450 + 500 + 1050 + 450 + 500 = 3850 ms.
void BackgroundIsland::show(Done done) {
    growIn("cumCay", {}, 100);
    popIn("daoGiua", [this, done] {
        popIn("cay3", [this, done] {
            popIn("cay1", [this] { growIn("cay4"); });
            popIn("cay2", [this, done] {
                growIn("cay5", [this, done] {
                    popIn("nuiPhai1");
                    popIn("nuiPhai2", {}, 300);
                    popIn(
                        "nuiPhai3",
                        [this, done] { popIn("nuiTrai", [this, done] { growIn("cayT", done); }); },
                        600);
                });
            });
        });
    });
}

// ---- city

void BackgroundCity::build() {
    load({"BgCity", {"BgCity", "BgCity_sd"}});
    const VisibleArea a = visibleArea();
    auto left = gui->object("nha3"), right = gui->object("nha4");
    auto bridge = gui->rectangle("brigdeLength");
    if (left && right && bridge && bridge->width > 0) {
        // The stretch that fits the bridge between the two houses: a gap of 600 over a drawn width
        // of 400 gives 1.5. The posts spread by the same factor around a.cx - a.ox, so one
        // standing 100 to its left ends 150 to its left.
        const float k = (right->contentBounds().xMin - left->contentBounds().xMax) / bridge->width;
        if (auto cable = gui->object("cable")) cable->xScale *= k;
        for (const char* post : {"cot1", "cot2", "cot3", "cot4"})
            if (auto p = gui->object(post)) p->x = a.cx + (p->x - a.cx + a.ox) * k - a.ox;
    }
    for (const char* part :
         {"cot1", "cot2", "cot3", "cot4", "nha1", "nha2", "nha3", "nha4", "nha5", "nha6"})
        prepareForPopIn(part, std::nullopt, 1);
    // No anchor changes, but the call is still needed to register the cable for shrinking and
    // growing.
    prepareForPopIn("cable", std::nullopt, std::nullopt);
    finishPreparation();
}

// The left houses run on their own; the callback follows the right side, the posts and finally the
// cable.
void BackgroundCity::show(Done done) {
    popIn("nha1", [this] { popIn("nha2", [this] { popIn("nha3"); }); });
    popIn("nha6", [this, done] {
        popIn("nha5", [this, done] {
            popIn("nha4", [this, done] {
                growIn("cot1", [this, done] {
                    growIn("cot2", [this, done] {
                        growIn("cot3", [this, done] {
                            growIn("cot4", [this, done] { growIn("cable", done); });
                        });
                    });
                });
            });
        });
    });
}

// ---- mountains

void BackgroundMountain::build() {
    load({"BgMountain", {"BgMountain_hd", "BgMountain_sd"}});
    for (int i = 1; i <= 7; ++i)
        prepareForPopIn("nui" + std::to_string(i), std::nullopt, 1);
    finishPreparation();
}

void BackgroundMountain::show(Done done) {
    // The function holds itself only weakly, since a strong capture would be a cycle that never
    // frees it. The callback of the pending part holds the strong reference that keeps it alive
    // until the next step.
    auto step = std::make_shared<std::function<void(int)>>();
    std::weak_ptr<std::function<void(int)>> weak = step;
    *step = [this, done, weak](int i) {
        auto self = weak.lock();
        if (i > 7) return then(done);
        popIn("nui" + std::to_string(i), [self, i] {
            if (self) (*self)(i + 1);
        });
    };
    (*step)(1);
}
