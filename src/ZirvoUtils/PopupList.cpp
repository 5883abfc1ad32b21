/*
 * Keeps the shown popups as weak references in the order they were added, so being listed keeps no
 * popup alive. Lookups compare object identity, and dead entries are cleared only from the tail,
 * when the last live popup is asked for.
 */
#include "ZirvoUtils/PopupList.h"

#include <algorithm>

namespace zirvo {

std::size_t PopupList::add(const engine::ObjectPtr& popup, KeyHandler onKeyEvent) {
    if (!popup) return 0;
    // A popup listed already keeps its place and its first handler; the new handler is dropped.
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].popup.lock() == popup) return i + 1;
    entries_.push_back({popup, std::move(onKeyEvent)});
    return entries_.size();
}

bool PopupList::remove(const engine::DisplayObject* popup) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.popup.lock().get() == popup; });
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
}

bool PopupList::contains(const engine::DisplayObject* popup) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.popup.lock().get() == popup; });
}

const PopupList::Entry* PopupList::last() {
    while (!entries_.empty()) {
        auto p = entries_.back().popup.lock();
        // This points into the vector, so a later add, remove or clear can invalidate it.
        if (p && !p->isDestroyed()) return &entries_.back();
        entries_.pop_back();
    }
    return nullptr;
}

PopupList& showPopup() {
    static PopupList list;
    return list;
}

}  // namespace zirvo
