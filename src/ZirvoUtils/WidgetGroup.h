#pragma once
// Containers that keep display objects edge to edge, placed by their displayed
// edges: a row and a column with a running offset, the column (and its
// horizontal twin) as an indexed list of item records, and the input blocker.
//
// Positions in the indexed lists count from 1, like the records' `index`.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "ZirvoUtils/Widget.h"

namespace zirvo {

// Moves `element` to `position` (from 1; clamped into the list), shifting the
// others, and gives its former position; nothing when it is not in the list.
template <typename T, typename Eq>
std::optional<std::size_t> moveInList(std::vector<T>& list, std::size_t position, Eq isElement) {
    auto it = std::find_if(list.begin(), list.end(), isElement);
    if (it == list.end()) return std::nullopt;
    const std::size_t from = static_cast<std::size_t>(it - list.begin()) + 1;
    T moved = std::move(*it);
    list.erase(it);
    const std::size_t to = std::clamp<std::size_t>(position, 1, list.size() + 1);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(to - 1), std::move(moved));
    return from;
}

struct ItemRecord {
    engine::ObjectPtr object;
    float gap = 0;      // space after this item, content units
    std::size_t index;  // the position it was added at
};

struct ItemBarParams {
    float startOffset = 0;  // startXOffset of a row, startYOffset of a column
    float gap = 0;
    engine::ObjectPtr background;  // gets the input blocker
};

// A row: each added item goes at a running offset.
class HorizontalItemBar : public Widget {
    ZIRVO_CLASS(HorizontalItemBar, Widget)

  public:
    static std::shared_ptr<HorizontalItemBar> create(const ItemBarParams& params = {});

    // Inserts the item with its left edge at the running offset plus extraGap.
    void addItem(const engine::ObjectPtr& item, float extraGap = 0);

    float currentXOffset = 0;
    float gap = 0;
};

// The indexed list shared by the column and the row of records (the class
// chain of both goes straight to Widget).
class ItemList : public Widget {
  public:
    // Inserts the item into itemGroup and its record at the position (from 1
    // to the number of records + 1; beyond that, the end) and places it.
    void addItemAtIndex(const engine::ObjectPtr& item, float gap, std::size_t index);
    void addItemAtTop(const engine::ObjectPtr& item, float gap = 0) {
        addItemAtIndex(item, gap, 1);
    }
    void addItemAtBottom(const engine::ObjectPtr& item, float gap = 0) {
        addItemAtIndex(item, gap, items.size() + 1);
    }
    // Takes the item out of itemGroup without destroying it; with relayout,
    // the records from its position on are placed again.
    bool removeItem(const engine::ObjectPtr& item, bool relayout = false);
    bool removeItemAtIndex(std::size_t index, bool relayout = false);
    // Destroys every record's object.
    void removeAllItem();
    engine::ObjectPtr getAtIndex(std::size_t index) const;
    engine::ObjectPtr getFirstItem() const;
    engine::ObjectPtr getLastItem() const;
    std::optional<std::size_t> getItemIndex(const engine::ObjectPtr& item) const;
    // Inserts into the bar itself (outside itemGroup and the list) just after
    // or just before the bar's displayed end.
    void insertItemBottom(const engine::ObjectPtr& item, float gap = 0);
    void insertItemTop(const engine::ObjectPtr& item, float gap = 0);

    engine::GroupPtr bottomLayer, itemGroup, topLayer;
    std::vector<ItemRecord> items;

  protected:
    explicit ItemList(bool vertical) : vertical_(vertical) {}
    // The background (with the input blocker) and the three layers.
    void build(const engine::ObjectPtr& background);
    // Places record p (from 1) after its predecessor.
    void placeAfterPrevious(std::size_t p);
    virtual void relayoutFrom(std::size_t from) = 0;

    bool vertical_;
};

// A column: the running offset downwards, and the indexed list.
class VerticalItemBar : public ItemList {
    ZIRVO_CLASS(VerticalItemBar, ItemList)

  public:
    VerticalItemBar() : ItemList(true) {}
    static std::shared_ptr<VerticalItemBar> create(const ItemBarParams& params = {});

    // Inserts the item into itemGroup with its top at the running offset plus
    // extraGap and x = 0; the item gets no record.
    void addItem(const engine::ObjectPtr& item, float extraGap = 0);
    // Places the records from `from` to `to` (default: the last) again, each
    // after its predecessor; the first record is the anchor and stays.
    void updateItem(std::size_t from = 1, std::optional<std::size_t> to = std::nullopt);
    // Moves the item's record to a new position; unless silent, the records
    // between the two positions are placed again. A record moved to (or away
    // from) the first position takes the former first record's top.
    void setItemIndex(const engine::ObjectPtr& item, std::size_t index, bool silent = false);
    // Takes a direct child of the bar out (without destroying it) and moves
    // the running offset back by its height and the gap.
    static void _removeItem(VerticalItemBar& bar, const engine::ObjectPtr& item);

    float currentYOffset = 0;
    float gap = 0;

  protected:
    void relayoutFrom(std::size_t from) override { updateItem(from); }
};

// The row of records, with an ordering by distance from the screen centre.
class HorizontalGroup : public ItemList {
    ZIRVO_CLASS(HorizontalGroup, ItemList)

  public:
    HorizontalGroup() : ItemList(false) {}
    static std::shared_ptr<HorizontalGroup> create(engine::ObjectPtr background = nullptr);

    // Places the records from `from` to the last again.
    void updateItem(std::size_t from = 1);
    // Scales each item's child "content" by 1 - distance / content width
    // (at least 0.01) and stacks the nearest in front.
    void updateOrder();

  protected:
    void relayoutFrom(std::size_t from) override { updateItem(from); }
};

// The input blocker: a touch listener that handles every touch, so nothing
// below the object receives it.
class WidgetGroupUtils {
  public:
    static void addInputBlocker(const engine::ObjectPtr& object);
    static void removeInputBlocker(const engine::ObjectPtr& object);
    static bool inputBlocker(engine::TouchEvent&) { return true; }
};

}  // namespace zirvo
