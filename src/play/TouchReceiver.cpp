/*
 * Turns raw touches into a count of held fingers, a marker for each and press or release signals.
 * `down_` decides whether a touch counts, `numTouch` follows it, and `idFocused` stays true while
 * moves and releases are to be consumed. Touches arrive only once initTouch has been called.
 */
#include "play/TouchReceiver.h"

#include "ZirvoUtils/device.h"
#include "engine/platform/App.h"
#include "play/PlayFrames.h"

std::shared_ptr<TouchReceiver> TouchReceiver::create(const TouchReceiverParams& params) {
    auto surface = std::make_shared<TouchReceiver>(params);
    surface->insert(surface->rect);
    return surface;
}

// Without a running app the size falls back to 960 by 640 and multitouch is left as it is.
TouchReceiver::TouchReceiver(const TouchReceiverParams& params) {
    auto* app = engine::App::current();
    if (app) app->input().setMultitouch(true);
    const float w = params.width.value_or(app ? app->contentWidth() : 960.0f);
    const float h = params.height.value_or(app ? app->contentHeight() : 640.0f);
    rect = engine::Rect::create(w, h);
    rect->x = params.left + w / 2;
    rect->y = params.top + h / 2;
    if (params.debug) {
        rect->fill = {0, 1, 0, 0.5f};
    } else {
        // Practically invisible, yet it takes every touch on it.
        rect->fill = {0, 1, 0, 0.01f};
        rect->alpha = 0.01f;
    }
}

// A repeated call does nothing. The listener holds a weak pointer, so it does not keep the surface
// alive. The object must already be owned by a shared_ptr, so the constructor cannot call this.
void TouchReceiver::initTouch() {
    if (listener_) return;
    std::weak_ptr<TouchReceiver> self = std::static_pointer_cast<TouchReceiver>(shared_from_this());
    listener_ = addTouchListener([self](engine::TouchEvent& e) {
        auto s = self.lock();
        return s && s->touch(e);
    });
}

bool TouchReceiver::touch(engine::TouchEvent& e) {
    const std::string id = std::to_string(e.id);
    const engine::Point local = contentToLocal({e.x, e.y});
    switch (e.phase) {
        case engine::TouchPhase::Began: {
            idFocused = true;
            // A second press with a known id replaces the marker but leaves the count alone, so
            // one finger is not counted twice.
            if (!down_.insert(id).second) {
                removeMarker(id);  // a press whose release never came
            } else {
                ++numTouch;
            }
            auto marker = PlayFrames::get("not_tiep_xuc.png");
            marker->xScale = marker->yScale = static_cast<float>(zirvo::device().resourceScale);
            marker->x = local.x;
            marker->y = local.y;
            insert(marker);
            pointers[id] = marker;
            events.fingerPress.emit({numTouch, e.x, e.y, e.phase, id});
            return true;
        }
        case engine::TouchPhase::Moved:
            if (!idFocused) return false;
            if (auto it = pointers.find(id); it != pointers.end()) {
                it->second->x = local.x;
                it->second->y = local.y;
            }
            return true;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled:
            if (!idFocused) return false;
            // A finger that went down before the last clear (or elsewhere)
            // has nothing to release here.
            if (down_.erase(id) == 0) return true;
            // Lowered before the signal: with two fingers down, the first release reports 1. A
            // handler may call clear() during the signal, as the steps after it accept an empty
            // state.
            --numTouch;
            events.fingerPress.emit({numTouch, e.x, e.y, e.phase, id});
            if (numTouch == 0) idFocused = false;
            removeMarker(id);
            return true;
    }
    return false;
}

void TouchReceiver::removeMarker(const std::string& id) {
    auto it = pointers.find(id);
    if (it == pointers.end()) return;
    it->second->removeSelf();
    pointers.erase(it);
}

// Sends no release signals and keeps the listener. A finger still held is ignored when it lifts,
// and counts again at its next press.
void TouchReceiver::clear() {
    for (auto& [id, marker] : pointers)
        marker->removeSelf();
    pointers.clear();
    down_.clear();
    idFocused = false;
    numTouch = 0;
}
