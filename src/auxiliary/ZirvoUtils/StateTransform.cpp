/*
 * Saves named sets of display properties for registered objects and moves the objects from one set
 * to another. saveState takes the snapshots, setDelay and setTime adjust their timing, and
 * changeState puts the objects at the start values, waits out a delay timer per object and then
 * starts a tween. Objects must be added before saveState, and a move needs snapshots of both
 * states. A move's delay and time are kept in the snapshot of the state it goes to, under the name
 * of the state it comes from.
 */
#include "auxiliary/ZirvoUtils/StateTransform.h"

#include <algorithm>
#include <stdexcept>

#include "ZirvoUtils/ManagedTimers.h"
#include "engine/runtime/Runtime.h"

namespace zirvo {

namespace {

// Reads and writes one property as a double, so that saving, setting and tweening can all work by
// name.
struct Field {
    double (*get)(const engine::DisplayObject&);
    void (*set)(engine::DisplayObject&, double);
};

#define KEYLARK_STATE_FIELD(name)                                             \
    {                                                                         \
#name, Field {                                                        \
            [](const engine::DisplayObject& o) -> double { return o.name; },  \
                [](engine::DisplayObject& o, double v) { o.name = float(v); } \
        }                                                                     \
    }

// The table of properties that can be saved. create and saveObjectProperty check names against it
// before the at() lookups, which would throw for an unknown one.
const std::map<std::string, Field>& fields() {
    static const std::map<std::string, Field> f{
        KEYLARK_STATE_FIELD(x),
        KEYLARK_STATE_FIELD(y),
        KEYLARK_STATE_FIELD(xScale),
        KEYLARK_STATE_FIELD(yScale),
        KEYLARK_STATE_FIELD(rotation),
        KEYLARK_STATE_FIELD(alpha),
        KEYLARK_STATE_FIELD(anchorX),
        KEYLARK_STATE_FIELD(anchorY),
        KEYLARK_STATE_FIELD(maskX),
        KEYLARK_STATE_FIELD(maskY),
        KEYLARK_STATE_FIELD(maskScaleX),
        KEYLARK_STATE_FIELD(maskScaleY),
        {"width", Field{[](const engine::DisplayObject& o) -> double { return o.width(); },
                        [](engine::DisplayObject& o, double v) { o.setWidth(float(v)); }}},
        {"height", Field{[](const engine::DisplayObject& o) -> double { return o.height(); },
                         [](engine::DisplayObject& o, double v) { o.setHeight(float(v)); }}},
    };
    return f;
}

#undef KEYLARK_STATE_FIELD

// Matches when the object's name contains one of the texts: "btn" finds "btnPlay". An unnamed
// object or an empty filter never matches.
bool matches(const engine::DisplayObject& o, const StateFilter& filter) {
    if (o.name.empty()) return false;
    return std::any_of(filter.begin(), filter.end(), [&](const std::string& text) {
        return o.name.find(text) != std::string::npos;
    });
}

double valueOr(const std::map<std::string, double>& m, const std::string& key, double fallback) {
    auto it = m.find(key);
    return it == m.end() ? fallback : it->second;
}

void putAt(engine::DisplayObject& o, const std::map<std::string, double>& values) {
    for (const auto& [name, v] : values)
        fields().at(name).set(o, v);
}

// Throws where saveObjectProperty quietly does nothing, so setDelay and setTime need a registered
// object with the state already saved.
StateSnapshot& snapshotOf(StateObject* entry, const std::string& state) {
    if (!entry) throw std::invalid_argument("StateTransform: the object is not registered");
    auto it = entry->tParams.find(state);
    if (it == entry->tParams.end())
        throw std::invalid_argument("StateTransform: the object has no state " + state);
    return it->second;
}

}  // namespace

std::shared_ptr<StateTransform> StateTransform::create(std::vector<std::string> properties) {
    if (properties.empty()) properties = {"x", "y", "xScale", "yScale"};
    for (const auto& p : properties)
        if (!fields().count(p))
            throw std::invalid_argument("StateTransform: unknown property " + p);
    auto t = std::make_shared<StateTransform>();
    t->properties = std::move(properties);
    return t;
}

void StateTransform::addObject(const engine::ObjectPtr& object) {
    if (object) objects.push_back({object});
}

StateObject* StateTransform::entryOf(const engine::ObjectPtr& object) {
    for (auto& e : objects)
        if (e.object == object) return &e;
    return nullptr;
}

// Replaces the whole snapshot, so delays and times set earlier for s are lost and have to be set
// after this call. After saveState("open", "closed", 300), the move from "closed" to "open" takes
// 300 ms; without a from, its time counts as 0 until setTime gives one.
void StateTransform::saveState(const std::string& s, const std::optional<std::string>& from,
                               std::optional<double> time) {
    for (auto& e : objects) {
        StateSnapshot snap;
        for (const auto& p : properties)
            snap.values[p] = fields().at(p).get(*e.object);
        if (from) snap.timeFrom[*from] = time.value_or(kDefaultTimeMs);
        e.tParams[s] = std::move(snap);
    }
}

void StateTransform::setDelay(const engine::ObjectPtr& object, double delay, const std::string& s,
                              const std::string& from) {
    snapshotOf(entryOf(object), s).delayFrom[from] = delay;
}

void StateTransform::setTime(const engine::ObjectPtr& object, double time, const std::string& s,
                             const std::string& from) {
    snapshotOf(entryOf(object), s).timeFrom[from] = time;
}

// The property need not be among those the transform saves; this one object then moves it as well.
void StateTransform::saveObjectProperty(const engine::ObjectPtr& object, const std::string& s,
                                        const std::string& property, double value) {
    StateObject* e = entryOf(object);
    if (!e || !fields().count(property)) return;
    if (auto it = e->tParams.find(s); it != e->tParams.end()) it->second.values[property] = value;
}

// Applies the values at once, sends no event and leaves pending timers and tweens as they are.
void StateTransform::setState(const std::string& s) {
    for (auto& e : objects)
        if (auto it = e.tParams.find(s); it != e.tParams.end()) putAt(*e.object, it->second.values);
}

void StateTransform::cancelMove(StateObject& e) {
    // A move is either waiting on its timer or tweening. The timer handle is cleared when it
    // fires, so a set one means that the tween has not begun.
    if (e.timerDelay) {
        timer::cancel(e.timerDelay);
        e.timerDelay = {};
    } else {
        engine::Runtime::get().tweens().cancel(e.currentTrans);
    }
}

void StateTransform::changeState(const std::string& from, const std::string& to,
                                 std::function<void()> completion, const StateFilter& only,
                                 const StateFilter& except, std::optional<double> extraDelay) {
    // Set before onStart goes out, so listeners already see the new state.
    state = to;
    const double extra = extraDelay.value_or(0);
    // Holds the transform for the length of this call, since a listener or the completion may let
    // go of the last other reference.
    auto keep = std::static_pointer_cast<StateTransform>(shared_from_this());
    events_.emit({"onStart", from, to});

    struct Pick {
        std::size_t index;
        double delay, time;
    };
    std::vector<Pick> picked;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        StateObject& e = objects[i];
        // An object must pass both filters, and except wins over only. Since unnamed objects never
        // match, a non-empty only leaves them out and except never does.
        if (!only.empty() && !matches(*e.object, only)) continue;
        if (!except.empty() && matches(*e.object, except)) continue;
        auto target = e.tParams.find(to);
        if (target == e.tParams.end() || !e.tParams.count(from)) continue;
        picked.push_back({i, valueOr(target->second.delayFrom, from, 0),
                          valueOr(target->second.timeFrom, from, 0)});
        // Stops the earlier move first, so that two moves do not write the same properties.
        cancelMove(e);
    }
    // With nothing to move, completion is reported at once, so the caller is not left waiting.
    if (picked.empty()) {
        events_.emit({"onComplete", from, to});
        if (completion) completion();
        return;
    }
    // The move that ends last reports for the whole change. With 0 + 500 ms and 200 + 400 ms the
    // second carries it, 600 against 500; on a tie the first stays. The extra delay is the same
    // for all of them and so plays no part.
    std::size_t carrier = 0;
    for (std::size_t k = 1; k < picked.size(); ++k)
        if (picked[k].delay + picked[k].time > picked[carrier].delay + picked[carrier].time)
            carrier = k;

    std::weak_ptr<StateTransform> weak = keep;
    for (std::size_t k = 0; k < picked.size(); ++k) {
        StateObject& e = objects[picked[k].index];
        // Done before the delay, so the object shows the start state while it waits. With
        // skipStartSet it moves from wherever it stands.
        if (!e.skipStartSet) putAt(*e.object, e.tParams[from].values);
        const double time = picked[k].time;
        std::function<void()> done;
        if (k == carrier)
            done = [weak, from, to, completion] {
                auto self = weak.lock();
                if (!self) return;
                self->events_.emit({"onComplete", from, to});
                if (completion) completion();
            };
        const engine::ObjectPtr object = e.object;
        // Captures the object and not its entry, which is looked up again when the timer fires
        // because the list may have changed by then. The target values are read at that moment
        // too, so a saveObjectProperty call during the delay still counts.
        e.timerDelay = timer::performWithDelay(picked[k].delay + extra, [weak, object, to, time,
                                                                         done] {
            auto self = weak.lock();
            if (!self) return;
            StateObject* entry = self->entryOf(object);
            if (!entry) return;
            // From here on cancelMove has to reach the tween instead of the timer.
            entry->timerDelay = {};
            engine::TweenParams move;
            move.time = time;
            for (const auto& [name, v] : entry->tParams[to].values) {
                const Field& f = fields().at(name);
                move.properties.push_back(
                    {[get = f.get](engine::DisplayObject& o) { return get(o); },
                     [set = f.set](engine::DisplayObject& o, double value) { set(o, value); }, v});
            }
            move.onComplete = done;
            entry->currentTrans = engine::Runtime::get().tweens().to(object, move);
        });
    }
}

void StateTransform::cancelEffect(const StateFilter& filter) {
    for (auto& e : objects)
        if (matches(*e.object, filter)) cancelMove(e);
}

// All listeners share one signal, and the wrapper lets through the events of the given name,
// "onStart" or "onComplete". An empty function connects nothing and gives 0.
engine::Connection StateTransform::addEventListener(
    const std::string& name, std::function<void(const StateTransformEvent&)> fn) {
    if (!fn) return 0;
    return events_.connect([name, fn = std::move(fn)](const StateTransformEvent& e) {
        if (e.name == name) fn(e);
    });
}

}  // namespace zirvo
