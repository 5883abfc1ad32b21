/*
 * Builds effects as engine tweens: zoom, fade and rotate are single tweens, while shake,
 * zoomInAppear and elasticZoom chain theirs through completion callbacks. What must outlast a
 * call, such as the shake's origin and step count or elasticZoom's rest scale, sits in a table
 * keyed by object address, with weak references that show when the object has gone. The chains
 * also hold the object weakly between steps, so an effect ends quietly with its object.
 */
#include "ZirvoUtils/Effect.h"

#include <cmath>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "ZirvoUtils/KitMetrics.h"
#include "engine/runtime/Runtime.h"

namespace zirvo {

namespace {

// What the effects remember on an object between calls.
struct EffectState {
    engine::TweenHandle currentEffect;
    // Recorded once and kept, so an elasticZoom that starts while another has the object shrunk
    // still returns to the full scale.
    std::optional<float> elasticScale;
    float originX = 0, originY = 0;
    int indexShake = 0;
    int oldTemp = 1;
};

// The key is a bare address that a later object may reuse, so the weak pointer tells whether the
// state belongs to the object at hand.
struct Entry {
    std::weak_ptr<engine::DisplayObject> object;
    EffectState state;
};

std::map<const engine::DisplayObject*, Entry>& table() {
    static std::map<const engine::DisplayObject*, Entry> t;
    return t;
}

// The state of a live object; a new one for an object seen for the first time
// (or one that took the place of an object that has gone).
EffectState& stateOf(const engine::ObjectPtr& o) {
    auto& t = table();
    // Entries of gone objects are dropped on each call, which keeps the table from growing;
    // std::map leaves references to the other entries valid.
    for (auto it = t.begin(); it != t.end();)
        it = it->second.object.expired() ? t.erase(it) : std::next(it);
    auto& e = t[o.get()];
    if (e.object.lock() != o) e = Entry{o, {}};
    return e.state;
}

engine::Tweens& tweens() {
    return engine::Runtime::get().tweens();
}

std::mt19937& random() {
    static std::mt19937 rng;
    return rng;
}

float sign(float v) {
    return v < 0 ? -1.0f : 1.0f;
}

engine::TweenHandle scaleTo(const engine::ObjectPtr& o, float sx, float sy, double time,
                            std::function<void()> done) {
    engine::TweenParams p;
    p.xScale = sx;
    p.yScale = sy;
    p.time = time;
    p.onComplete = std::move(done);
    return tweens().to(o, std::move(p));
}

void shakeStep(std::weak_ptr<engine::DisplayObject> weak, int count, double time,
               Effect::Done onComplete, int smallest, int largest) {
    auto o = weak.lock();
    if (!o || o->isDestroyed()) return;
    EffectState& s = stateOf(o);
    const int n = s.indexShake + 1;
    engine::TweenParams p;
    p.time = time;
    // The last move is the return: with count 4, calls 1 to 3 jump and the fourth goes to the
    // origin and carries onComplete.
    if (n >= count) {
        s.indexShake = 0;
        p.x = s.originX;
        p.y = s.originY;
        p.onComplete = std::move(onComplete);
        tweens().to(o, std::move(p));
        return;
    }
    s.indexShake = n;
    int quadrant = std::uniform_int_distribution<int>(1, 4)(random());
    // A repeat moves on to the next quadrant, 4 wrapping to 1. oldTemp starts at 1, so an object's
    // first jump is not into quadrant 1.
    if (quadrant == s.oldTemp) quadrant = quadrant % 4 + 1;
    s.oldTemp = quadrant;
    std::uniform_int_distribution<int> offset(smallest, largest);
    const float dx = static_cast<float>(offset(random()));
    const float dy = static_cast<float>(offset(random()));
    const float sx = (quadrant == 1 || quadrant == 4) ? 1.0f : -1.0f;
    const float sy = (quadrant == 1 || quadrant == 2) ? 1.0f : -1.0f;
    // Offsets are from the recorded origin, not the current position, so jumps do not add up to a
    // drift.
    p.x = s.originX + sx * dx;
    p.y = s.originY + sy * dy;
    p.onComplete = [weak, count, time, onComplete = std::move(onComplete), smallest, largest] {
        shakeStep(weak, count, time, onComplete, smallest, largest);
    };
    tweens().to(o, std::move(p));
}

}  // namespace

engine::TweenHandle Effect::zoom(const engine::ObjectPtr& o, float scale, double time,
                                 Done onComplete, engine::EasingFunction curve) {
    engine::TweenParams p;
    p.xScale = scale;
    p.yScale = scale;
    p.time = time;
    p.easing = curve ? curve : engine::easing::linear;
    p.onComplete = std::move(onComplete);
    return tweens().to(o, std::move(p));
}

engine::TweenHandle Effect::fade(const engine::ObjectPtr& o, float alpha, double time,
                                 Done onComplete, engine::EasingFunction curve) {
    engine::TweenParams p;
    p.alpha = alpha;
    p.time = time;
    p.easing = curve ? curve : engine::easing::linear;
    p.onComplete = std::move(onComplete);
    return tweens().to(o, std::move(p));
}

engine::TweenHandle Effect::rotate(const engine::ObjectPtr& o, float rotation, double time,
                                   Done onComplete) {
    engine::TweenParams p;
    p.rotation = rotation;
    p.time = time;
    p.easing = engine::easing::inQuad;
    p.onComplete = std::move(onComplete);
    return tweens().to(o, std::move(p));
}

void Effect::shake(const engine::ObjectPtr& o, int count, double time, Done onComplete,
                   std::optional<float> smallest, std::optional<float> largest) {
    if (!o || o->isDestroyed()) return;
    const float ds = kit::deviceScale();
    // Bounds are cut to whole numbers: at a device scale of 1.5 the defaults 7.5 and 15 become 7
    // and 15. hi is raised to lo because uniform_int_distribution requires an ordered range.
    const int lo = static_cast<int>(std::floor(smallest ? *smallest : 5 * ds));
    const int hi = std::max(lo, static_cast<int>(std::floor(largest ? *largest : 10 * ds)));
    random().seed(static_cast<std::mt19937::result_type>(std::time(nullptr)));
    EffectState& s = stateOf(o);
    s.originX = o->x;
    s.originY = o->y;
    // A count below 1 would never reach its end: it is just the return.
    shakeStep(o, std::max(count, 1), time, std::move(onComplete), lo, hi);
}

void Effect::zoomInAppear(const engine::ObjectPtr& o, double time, Done onComplete) {
    if (!o) return;
    EffectState& s = stateOf(o);
    if (s.currentEffect) tweens().cancel(s.currentEffect);
    const float sx = o->xScale, sy = o->yScale;
    // An xScale of -1 starts at -0.1, goes to -1.2 and settles at -1; with time 100 the legs take
    // 25 and 75 ms.
    o->xScale = 0.1f * sign(sx);
    o->yScale = 0.1f * sign(sy);
    std::weak_ptr<engine::DisplayObject> weak = o;
    scaleTo(o, 1.2f * sx, 1.2f * sy, time / 4, [weak, sx, sy, time, onComplete] {
        if (auto obj = weak.lock())
            scaleTo(obj, sx, sy, time * 3 / 4, [onComplete] {
                if (onComplete) onComplete();
            });
    });
}

engine::TweenHandle Effect::elasticZoom(const engine::ObjectPtr& o, double time, Done onComplete) {
    if (!o || o->isDestroyed()) return {};
    EffectState& s = stateOf(o);
    if (s.currentEffect) tweens().cancel(s.currentEffect);
    if (!s.elasticScale) s.elasticScale = o->xScale;
    const float b = *s.elasticScale;
    // Height must be read before the scale drops to 0.1. With a rest scale of 1, a taller object
    // passes 1.1, 0.975, 1.05 and 1, others 1.2, 0.95, 1.1 and 1, each step taking the full time.
    const float a = o->contentBounds().height() > 120 * kit::deviceScale() ? 0.1f : 0.2f;
    o->xScale = o->yScale = 0.1f;
    auto steps = std::make_shared<std::vector<float>>(
        std::vector<float>{(1 + a) * b, (1 - a / 4) * b, (1 + a / 2) * b, b});
    std::weak_ptr<engine::DisplayObject> weak = o;
    // Each step's completion holds the chain; a cancelled step lets it go.
    auto run = std::make_shared<std::function<void(std::size_t)>>();
    // The function refers to itself weakly, as a strong capture would form a cycle that never
    // frees it.
    std::weak_ptr<std::function<void(std::size_t)>> chain = run;
    *run = [weak, steps, time, onComplete, chain](std::size_t i) {
        auto obj = weak.lock();
        if (!obj) return;
        EffectState& st = stateOf(obj);
        if (i == steps->size()) {
            // Cleared before onComplete, so a callback that starts a new elasticZoom does not have
            // its handle overwritten.
            st.currentEffect = {};
            if (onComplete) onComplete();
            return;
        }
        st.currentEffect = zoom(obj, (*steps)[i], time, [next = chain.lock(), i] {
            if (next) (*next)(i + 1);
        });
    };
    (*run)(0);
    return stateOf(o).currentEffect;
}

engine::TweenHandle Effect::currentEffect(const engine::DisplayObject& o) {
    auto& t = table();
    auto it = t.find(&o);
    if (it == t.end() || it->second.object.expired()) return {};
    return it->second.state.currentEffect;
}

}  // namespace zirvo
