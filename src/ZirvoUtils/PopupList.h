#pragma once
// The popups shown now, in the order they were shown (`showPopup`). A popup
// adds itself when it shows and removes itself when it starts to hide; the
// back key goes to the last one when it has a back-key operation.
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/display/DisplayObject.h"

namespace zirvo {

class PopupList {
  public:
    using KeyHandler = std::function<void()>;
    struct Entry {
        std::weak_ptr<engine::DisplayObject> popup;
        KeyHandler onKeyEvent;  // empty: the popup has no back-key operation
    };

    // Appends the popup unless it is listed already; gives its position,
    // counted from 1.
    std::size_t add(const engine::ObjectPtr& popup, KeyHandler onKeyEvent = {});
    // Removes it (found by identity); false when it was not listed.
    bool remove(const engine::DisplayObject* popup);
    bool contains(const engine::DisplayObject* popup) const;

    // The last popup still alive, or null. Popups destroyed without removing
    // themselves are dropped on the way.
    const Entry* last();
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }

  private:
    std::vector<Entry> entries_;
};

// The one list of the run.
PopupList& showPopup();

}  // namespace zirvo
