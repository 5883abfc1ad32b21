/*
 * Moves display object properties from a start to an end value over time. to() turns the
 * parameters into channels, one for each property given, and update() reads the start values when
 * the delay is over, then writes eased values until the time is up. Tweens are held in a vector
 * sorted by id, and their targets weakly. A tween that ends is first only marked done by finish();
 * erasing waits until no update is running, so indexes and pointers inside update() stay good.
 */
#include "engine/runtime/Tweens.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

// The start value is left at 0 here, since update() reads it when the tween begins.
std::vector<Tweens::Channel> Tweens::channelsOf(const TweenParams& p) {
    std::vector<Channel> out;
    auto add = [&](Prop prop, const std::optional<double>& v) {
        if (v) out.push_back({prop, 0, *v});
    };
    add(Prop::X, p.x);
    add(Prop::Y, p.y);
    add(Prop::XScale, p.xScale);
    add(Prop::YScale, p.yScale);
    add(Prop::Rotation, p.rotation);
    add(Prop::Alpha, p.alpha);
    add(Prop::Width, p.width);
    add(Prop::Height, p.height);
    add(Prop::MaskX, p.maskX);
    add(Prop::MaskY, p.maskY);
    add(Prop::MaskScaleX, p.maskScaleX);
    add(Prop::MaskScaleY, p.maskScaleY);
    // A property lacking its getter or setter is left out. The channel keeps the index i into the
    // full list, so skipped entries do not shift the others.
    for (std::size_t i = 0; i < p.properties.size(); ++i)
        if (p.properties[i].get && p.properties[i].set)
            out.push_back({Prop::Custom, 0, p.properties[i].value, i});
    return out;
}

double Tweens::read(DisplayObject& o, const Channel& ch, const Tween& tw) {
    switch (ch.prop) {
        case Prop::X:
            return o.x;
        case Prop::Y:
            return o.y;
        case Prop::XScale:
            return o.xScale;
        case Prop::YScale:
            return o.yScale;
        case Prop::Rotation:
            return o.rotation;
        case Prop::Alpha:
            return o.alpha;
        case Prop::Width:
            return o.width();
        case Prop::Height:
            return o.height();
        case Prop::MaskX:
            return o.maskX;
        case Prop::MaskY:
            return o.maskY;
        case Prop::MaskScaleX:
            return o.maskScaleX;
        case Prop::MaskScaleY:
            return o.maskScaleY;
        case Prop::Custom:
            return tw.properties[ch.custom].get(o);
    }
    return 0;
}

void Tweens::write(DisplayObject& o, const Channel& ch, Tween& tw, double v) {
    // Built-in properties get a float, while a custom setter gets the full double.
    const auto f = static_cast<float>(v);
    switch (ch.prop) {
        case Prop::X:
            o.x = f;
            break;
        case Prop::Y:
            o.y = f;
            break;
        case Prop::XScale:
            o.xScale = f;
            break;
        case Prop::YScale:
            o.yScale = f;
            break;
        case Prop::Rotation:
            o.rotation = f;
            break;
        case Prop::Alpha:
            o.alpha = f;
            break;
        case Prop::Width:
            o.setWidth(f);
            break;
        case Prop::Height:
            o.setHeight(f);
            break;
        case Prop::MaskX:
            o.maskX = f;
            break;
        case Prop::MaskY:
            o.maskY = f;
            break;
        case Prop::MaskScaleX:
            o.maskScaleX = f;
            break;
        case Prop::MaskScaleY:
            o.maskScaleY = f;
            break;
        case Prop::Custom:
            tw.properties[ch.custom].set(o, v);
            break;
    }
}

TweenHandle Tweens::to(const ObjectPtr& target, TweenParams params) {
    if (!target) {
        logError("tween started without a target");
        return {};
    }
    auto tw = std::make_unique<Tween>();
    tw->id = ++nextId_;
    tw->target = target;
    tw->startTime = clock_.now();
    // The comparison also turns a NaN into 0, as it does for time.
    tw->delay = params.delay > 0 ? params.delay : 0;
    tw->time = params.time > 0 ? params.time : 0;
    tw->easing = params.easing ? params.easing : easing::linear;
    // Must come before the move below, which takes the properties that channelsOf() reads.
    tw->channels = channelsOf(params);
    tw->properties = std::move(params.properties);
    tw->onStart = std::move(params.onStart);
    tw->onComplete = std::move(params.onComplete);
    TweenHandle h{tw->id};
    tweens_.push_back(std::move(tw));
    return h;
}

TweenHandle Tweens::from(const ObjectPtr& target, TweenParams params) {
    if (!target) {
        logError("tween started without a target");
        return {};
    }
    // The values given are where the target starts; where it is now is where
    // it ends.
    TweenHandle h = to(target, std::move(params));
    // to() has just appended this tween, so it is the last one.
    Tween& tw = *tweens_.back();
    for (auto& ch : tw.channels) {
        double given = ch.end;
        // Read before the write below overwrites it. With x at 50 and 10 given, the end becomes 50
        // and x jumps to 10 at once, even if the tween has a delay; update() later picks up the
        // current x as the start.
        ch.end = read(*target, ch, tw);
        write(*target, ch, tw, given);
    }
    return h;
}

Tweens::Tween* Tweens::find(std::uint64_t id) const {
    // Binary search works because ids only grow, new tweens go to the back, and erasing keeps the
    // order.
    auto it = std::lower_bound(tweens_.begin(), tweens_.end(), id,
                               [](const auto& tw, std::uint64_t v) { return tw->id < v; });
    if (it == tweens_.end() || (*it)->id != id || (*it)->done) return nullptr;
    return it->get();
}

// Leaves the object in the vector and drops the callbacks with whatever they captured. A second
// call changes nothing.
void Tweens::finish(Tween& tw) {
    tw.done = true;
    tw.onStart = nullptr;
    tw.onComplete = nullptr;
    tw.properties.clear();
    tw.channels.clear();
}

bool Tweens::cancel(TweenHandle h) {
    Tween* tw = h ? find(h.id) : nullptr;
    if (!tw) return false;
    finish(*tw);
    // Inside update() an erase would shift the entries under its loop, so Sweep does it at the
    // end.
    if (!updating_) std::erase_if(tweens_, [](const auto& t) { return t->done; });
    return true;
}

std::size_t Tweens::cancelAll(const DisplayObject& target) {
    std::size_t n = 0;
    for (auto& tw : tweens_) {
        // An expired target locks to null, which never equals the address of a live object.
        if (tw->done || tw->target.lock().get() != &target) continue;
        finish(*tw);
        ++n;
    }
    if (n && !updating_) std::erase_if(tweens_, [](const auto& t) { return t->done; });
    return n;
}

bool Tweens::isActive(TweenHandle h) const {
    return h && find(h.id);
}

void Tweens::update() {
    if (updating_) return;  // an update from inside a callback would step twice
    updating_ = true;
    // A destructor, so that the flag is cleared and finished tweens are erased even if a callback
    // throws. Otherwise every later update would return at once.
    struct Sweep {
        Tweens& self;
        ~Sweep() {
            std::erase_if(self.tweens_, [](const auto& t) { return t->done; });
            self.updating_ = false;
        }
    } sweep{*this};
    const double now = clock_.now();
    // Nothing is erased during the loop, so indexes below count stay valid.
    const std::size_t count = tweens_.size();  // tweens started from callbacks wait
    for (std::size_t i = 0; i < count; ++i) {
        // Index access each time: callbacks may start tweens and grow the
        // vector; the Tween objects themselves stay put.
        Tween* tw = tweens_[i].get();
        if (tw->done) continue;
        // The lock keeps the object alive through the callbacks of this step.
        auto target = tw->target.lock();
        if (!target || target->isDestroyed()) {
            finish(*tw);
            continue;
        }
        // A tween started at 1000 with delay 200 and time 500 has t = 150 at clock time 1350 and
        // completes from 1700 on.
        double t = now - tw->startTime - tw->delay;
        if (t < 0) continue;
        if (!tw->began) {
            // Start values are taken only now, so changes made to the target during the delay
            // count.
            tw->began = true;
            for (auto& ch : tw->channels)
                ch.start = read(*target, ch, *tw);
            if (tw->onStart) {
                // Runs a copy, because a cancel from inside the callback makes finish() clear
                // onStart while it is still executing.
                auto fn = tw->onStart;
                fn();
                // The callback may have cancelled the tween or destroyed its target; either way
                // nothing more may be written.
                if (tw->done || target->isDestroyed()) {
                    finish(*tw);
                    continue;
                }
            }
        }
        // Writes the end value directly, free of easing and rounding error. A time of 0 gets here
        // in the same update that began the tween.
        if (t >= tw->time) {
            for (auto& ch : tw->channels)
                write(*target, ch, *tw, ch.end);
            // Taken out first because finish() clears it. Finishing before the call means the
            // callback finds the tween inactive, and cancelling it there gives false.
            auto fn = std::move(tw->onComplete);
            finish(*tw);
            if (fn) fn();
        } else {
            // Going from 10 to 110 linearly with t = 150 of 500, the value is 10 + 100 * 0.3 = 40.
            for (auto& ch : tw->channels)
                write(*target, ch, *tw, tw->easing(t, tw->time, ch.start, ch.end - ch.start));
        }
    }
}

}  // namespace engine
