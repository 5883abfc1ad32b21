/*
 * Runs tweens as shared records in a registry keyed by id, each driven by its own frame listener.
 * Both kinds of target are reduced to an Access of three callables, so the stepping code never
 * sees the target type. start reads the current values and registers the tween; step then computes
 * and writes new values per frame until the time is up, the target is gone or cancel is called.
 * from swaps values first and then takes the same path.
 */
#include "ZirvoUtils/Easing.h"

#include <cstdio>
#include <vector>

#include "ZirvoUtils/FrameListener.h"
#include "engine/core/Log.h"
#include "engine/runtime/Easing.h"
#include "engine/runtime/Runtime.h"

namespace zirvo {

namespace {

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// How a tween reads and writes its target, and whether the target still exists.
struct Access {
    std::function<std::optional<double>(const std::string&)> get;
    std::function<void(const std::string&, double)> set;
    std::function<bool()> alive;
};

std::optional<double> readField(const engine::DisplayObject& o, const std::string& n) {
    if (n == "x") return o.x;
    if (n == "y") return o.y;
    if (n == "xScale") return o.xScale;
    if (n == "yScale") return o.yScale;
    if (n == "rotation") return o.rotation;
    if (n == "alpha") return o.alpha;
    if (n == "width") return o.width();
    if (n == "height") return o.height();
    return std::nullopt;
}

void writeField(engine::DisplayObject& o, const std::string& n, double value) {
    const auto v = static_cast<float>(value);
    if (n == "x")
        o.x = v;
    else if (n == "y")
        o.y = v;
    else if (n == "xScale")
        o.xScale = v;
    else if (n == "yScale")
        o.yScale = v;
    else if (n == "rotation")
        o.rotation = v;
    else if (n == "alpha")
        o.alpha = v;
    else if (n == "width")
        o.setWidth(v);
    else if (n == "height")
        o.setHeight(v);
}

// The tween holds the display object weakly, so a running animation does not keep a removed object
// in memory; the alive check lets step end it.
Access accessOf(const engine::ObjectPtr& target) {
    std::weak_ptr<engine::DisplayObject> weak = target;
    return {
        [weak](const std::string& n) -> std::optional<double> {
            auto o = weak.lock();
            return o ? readField(*o, n) : std::nullopt;
        },
        [weak](const std::string& n, double v) {
            if (auto o = weak.lock()) writeField(*o, n, v);
        },
        [weak] {
            auto o = weak.lock();
            return o && !o->isDestroyed();
        },
    };
}

// A record is held strongly and counts as alive throughout, so it stays in memory until its tween
// completes or is cancelled.
Access accessOf(const std::shared_ptr<EasingTarget>& target) {
    return {
        [target](const std::string& n) { return target->getField(n); },
        [target](const std::string& n, double v) { target->setField(n, v); },
        [] { return true; },
    };
}

// Start and distance rather than the end value, the form a curve takes: y from 100 to 300 is
// stored as start 100, change 200, and linear gives 200 at half time.
struct Field {
    std::string name;
    double start, change;
};

struct Tween {
    EasingId id;
    Access access;
    double startTime;
    double time;
    EasingCurve curve;
    std::vector<Field> fields;
    std::function<void(const EasingValues&)> onUpdate;
    std::function<void()> onComplete;
    bool debug;
    std::shared_ptr<FrameListener> frame;
};

std::map<EasingId, std::shared_ptr<Tween>>& registry() {
    static std::map<EasingId, std::shared_ptr<Tween>> r;
    return r;
}

EasingId nextId() {
    static EasingId next = 0;
    return ++next;
}

// Removes both the listener and the registry entry. The caller must hold its own shared_ptr, since
// erasing the entry may drop the last other reference.
void finish(const std::shared_ptr<Tween>& tw) {
    if (tw->frame) tw->frame->remove();
    registry().erase(tw->id);
}

void step(const std::shared_ptr<Tween>& tw) {
    if (!tw->access.alive()) {  // the target went away: end without a word
        finish(tw);
        return;
    }
    const double elapsed = engine::Runtime::get().now() - tw->startTime;
    if (tw->debug) engine::logInfo("running time=" + num(elapsed) + "/" + num(tw->time));
    if (elapsed >= tw->time) {
        // The tween leaves the registry before onComplete runs, so the callback finds isActive
        // false and may start a new tween. End values come from start + change, not from the
        // curve, so the target lands there whatever the curve returns. A time of 0 ends here on
        // the first step.
        finish(tw);
        for (const auto& f : tw->fields) {
            tw->access.set(f.name, f.start + f.change);
            if (tw->debug)
                engine::logInfo("set property:" + f.name + "=" + num(f.start + f.change));
        }
        if (tw->debug) engine::logInfo("easing id =" + std::to_string(tw->id) + " is completed");
        if (tw->onComplete) tw->onComplete();
        return;
    }
    EasingValues values;
    for (const auto& f : tw->fields)
        values[f.name] = tw->curve(elapsed, tw->time, f.start, f.change);
    for (const auto& [name, v] : values) {
        tw->access.set(name, v);
        if (tw->debug) engine::logInfo("set property:" + name + "=" + num(v));
    }
    if (tw->onUpdate) tw->onUpdate(values);
}

EasingId start(Access access, const EasingParams& params, bool debug) {
    auto tw = std::make_shared<Tween>();
    tw->id = nextId();
    tw->startTime = engine::Runtime::get().now();
    tw->time = params.time;
    tw->curve = params.transition ? params.transition : EasingCurve(engine::easing::linear);
    tw->onUpdate = params.onUpdate;
    tw->onComplete = params.onComplete;
    tw->debug = debug;
    // Fields the target lacks are dropped here. With none left the tween still runs its time and
    // calls onComplete.
    for (const auto& [name, target] : params.values)
        if (auto now = access.get(name)) tw->fields.push_back({name, *now, target - *now});
    tw->access = std::move(access);
    if (debug) {
        std::string text = "{time=" + num(params.time);
        for (const auto& [name, v] : params.values)
            text += ", " + name + "=" + num(v);
        engine::logInfo("Easing to target: id=" + std::to_string(tw->id) + " " + text + "}");
    }
    registry()[tw->id] = tw;
    // The tween owns its listener, so the listener's callback holds the tween weakly; a strong
    // capture would make the two keep each other alive.
    std::weak_ptr<Tween> weak = tw;
    tw->frame = FrameListener::add([weak](const engine::FrameEvent&) {
        if (auto t = weak.lock()) step(t);
    });
    return tw->id;
}

// Swaps the target's values with the caller's for every field the target has.
void swapIn(const Access& access, EasingParams& params) {
    // With y at 300 and params.values y = 0, the target goes to 0 and params holds 300, which to
    // then animates towards. Fields the target lacks keep the caller's value.
    for (auto& [name, v] : params.values) {
        if (auto now = access.get(name)) {
            access.set(name, v);
            v = *now;
        }
    }
}

}  // namespace

EasingId Easing::to(const engine::ObjectPtr& target, const EasingParams& params, bool debug) {
    if (!target) return 0;
    return start(accessOf(target), params, debug);
}

EasingId Easing::to(const std::shared_ptr<EasingTarget>& target, const EasingParams& params,
                    bool debug) {
    if (!target) return 0;
    return start(accessOf(target), params, debug);
}

EasingId Easing::from(const engine::ObjectPtr& target, EasingParams& params, bool debug) {
    if (!target) return 0;
    swapIn(accessOf(target), params);
    return to(target, params, debug);
}

EasingId Easing::from(const std::shared_ptr<EasingTarget>& target, EasingParams& params,
                      bool debug) {
    if (!target) return 0;
    swapIn(accessOf(target), params);
    return to(target, params, debug);
}

void Easing::cancel(EasingId id) {
    auto it = registry().find(id);
    if (it == registry().end()) return;
    // This copy keeps the tween alive while finish erases the map entry that it->second lives in.
    auto tw = it->second;
    finish(tw);
}

bool Easing::isActive(EasingId id) {
    return registry().count(id) != 0;
}

EasingCurve Easing::curve(const std::string& name) {
    if (auto fn = engine::easingByName(name)) return fn;
    return {};
}

}  // namespace zirvo
