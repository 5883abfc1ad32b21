/*
 * Turns touches and keys into listener calls. A touch first passes the single-touch filter, then
 * gets its start point, then goes either to the live object holding its focus or to the hit list
 * that collectHits builds from the stage. Start points, focus entries and the primary touch are
 * kept by touch id between calls and dropped once the last phase is delivered, so the phases of
 * one touch must arrive in order. Keys skip all of this and walk a copy of the listener list.
 */
#include "engine/input/Input.h"

#include <algorithm>

namespace engine {

namespace {

bool alive(const ObjectPtr& o) {
    return o && !o->isDestroyed();
}

// The point is in the object's own space, where a circle's centre sits at (r, r). With width 10
// and the point (8, 9), dx is 3 and dy is 4, so 25 <= 25 and the rim counts as a hit.
bool insideLeaf(const DisplayObject& o, Point q) {
    if (o.kind() == Kind::Circle) {
        float r = o.width() / 2;
        float dx = q.x - r, dy = q.y - r;
        return dx * dx + dy * dy <= r * r;
    }
    return o.ownBounds().contains(q);
}

// Appends, top first, every object under p that takes the touch; a group
// follows its descendants. Returns whether anything in the subtree took it.
struct Inherited {
    // Handed down by value, so siblings start from the same parent state. The defaults stand for a
    // stage without a parent.
    bool visible = true;
    float alpha = 1;
    bool testable = false;
    bool anyAlpha = false;
};

bool collectHits(const ObjectPtr& o, const Affine& parentToContent, Point p, Inherited above,
                 std::vector<ObjectPtr>& out) {
    if (o->isDestroyed()) return false;
    const Affine m = parentToContent * o->localTransform();
    // This must come before the calls to inverse(), which answers identity for a degenerate map
    // and would test the content point as if it were local.
    if (!m.invertible()) return false;  // collapsed: nothing in it can be touched
    Inherited here;
    here.visible = above.visible && o->isVisible;
    here.alpha = above.alpha * o->alpha;
    here.testable = above.testable || o->isHitTestable;
    here.anyAlpha = above.anyAlpha || o->hitsAtAnyAlpha;
    const bool takes = (here.visible && (here.alpha > 0 || here.anyAlpha)) || here.testable;

    if (!o->isGroup()) {
        if (!takes || !insideLeaf(*o, m.inverse().apply(p))) return false;
        out.push_back(o);
        return true;
    }
    if (o->kind() == Kind::Container && !o->ownBounds().contains(m.inverse().apply(p)))
        return false;
    const auto& kids = static_cast<const Group&>(*o).children();
    bool any = false;
    // The recursive call stands left of || so that it runs for each child. The other way round,
    // the first hit would hide the siblings below it from the list.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        any = collectHits(*it, m, p, here, out) || any;
    // A group that does not take touches itself still reports the hit, so its ancestors can join
    // the list.
    if (any && takes) out.push_back(o);
    return any;
}

}  // namespace

Input::Input(GroupPtr stage, std::shared_ptr<const Clock> clock)
    : stage_(std::move(stage)), clock_(std::move(clock)) {}

bool Input::dispatch(TouchEvent e) {
    if (clock_) e.time = clock_->now();
    const bool began = e.phase == TouchPhase::Began;
    const bool last = e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled;

    if (!multitouch_) {
        if (began && !primary_) primary_ = e.id;
        // A touch that was delivered when it began (multitouch was on then)
        // goes on to its end, so whatever holds its focus hears the release.
        const bool delivered = !began && starts_.count(e.id) != 0;
        // A touch refused here leaves no entry in starts_, so its later phases are refused too,
        // even after the primary touch has lifted.
        if (primary_ != e.id && !delivered) return false;
    }

    if (began) {
        starts_[e.id] = {e.x, e.y};
        e.xStart = e.x;
        e.yStart = e.y;
    } else if (auto it = starts_.find(e.id); it != starts_.end()) {
        e.xStart = it->second.x;
        e.yStart = it->second.y;
    }

    bool handled = false;
    // Focus is exclusive: when the focused object does not handle the touch, nothing under the
    // point is tried.
    if (ObjectPtr focus = focusOf(e.id)) {
        e.focused = true;
        handled = focus->dispatchTouch(e);
    } else {
        // Drop focus that died, so a later object at the same place is not shadowed.
        touchFocus_.erase(e.id);
        if (!alive(globalFocus_.lock())) globalFocus_.reset();

        // Holds owning pointers, so an object stays valid while listeners rearrange the tree.
        std::vector<ObjectPtr> hits;
        if (stage_) {
            auto parent = stage_->parent();
            Inherited above;
            if (parent) {
                above.visible = parent->isVisibleInTree();
                above.alpha = parent->alphaInTree();
            }
            collectHits(stage_, parent ? parent->contentTransform() : Affine{}, {e.x, e.y}, above,
                        hits);
        }
        e.focused = false;
        for (const auto& o : hits) {
            // Earlier listeners may have removed what lies below.
            if (!alive(o) || !o->hasTouchListeners()) continue;
            if (o->dispatchTouch(e)) {
                handled = true;
                break;
            }
        }
    }

    // Runs after delivery because listeners of the last phase may still ask for the focus. A focus
    // they set for this id is dropped as well.
    if (last) {
        starts_.erase(e.id);
        touchFocus_.erase(e.id);
        if (primary_ == e.id) primary_.reset();
    }
    return handled;
}

bool Input::dispatchTo(const ObjectPtr& obj, TouchEvent& e) {
    if (!alive(obj)) return false;
    return obj->dispatchTouch(e);
}

void Input::setFocus(const ObjectPtr& obj, TouchId id) {
    if (obj)
        touchFocus_[id] = obj;
    else
        touchFocus_.erase(id);
}

void Input::setFocus(const ObjectPtr& obj) {
    globalFocus_ = obj;
}

ObjectPtr Input::focusOf(TouchId id) const {
    // A dead per-touch focus falls through to the global one.
    if (auto it = touchFocus_.find(id); it != touchFocus_.end())
        if (auto o = it->second.lock(); alive(o)) return o;
    if (auto o = globalFocus_.lock(); alive(o)) return o;
    return nullptr;
}

ListenerId Input::addKeyListener(KeyListener fn) {
    keyListeners_.push_back({++nextKeyId_, std::move(fn)});
    return nextKeyId_;
}

bool Input::removeKeyListener(ListenerId id) {
    auto it = std::find_if(keyListeners_.begin(), keyListeners_.end(),
                           [id](const KeyEntry& k) { return k.id == id; });
    if (it == keyListeners_.end()) return false;
    keyListeners_.erase(it);
    return true;
}

bool Input::dispatchKey(KeyEvent e) {
    // A snapshot, so listeners may add or remove listeners; removed ones are skipped.
    auto snapshot = keyListeners_;
    // The event is shared, so a change made by one listener is seen by the next. Listeners added
    // during the walk wait for the next key.
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        bool live = std::any_of(keyListeners_.begin(), keyListeners_.end(),
                                [&](const KeyEntry& k) { return k.id == it->id; });
        if (live && it->fn(e)) return true;
    }
    return false;
}

}  // namespace engine
