/*
 * Lays out rows and columns by measuring displayed edges in content coordinates and placing
 * objects against them through align. The bars' addItem works from a running offset kept in the
 * bar's own coordinates, while ItemList keeps records counted from 1 and derives a record's place
 * from its predecessor, so one change has to ripple forward through the list. The create methods
 * run build before handing out a list, because the item methods insert into itemGroup, which
 * exists only after that. Backgrounds also get an input blocker, tracked in one registry shared by
 * the whole program.
 */
#include "ZirvoUtils/WidgetGroup.h"

#include <map>

#include "ZirvoUtils/KitMetrics.h"

namespace zirvo {

namespace {

void insertBackground(Widget& bar, const engine::ObjectPtr& background) {
    if (!background) return;
    bar.insert(background);
    background->x = background->y = 0;
    WidgetGroupUtils::addInputBlocker(background);
}

}  // namespace

// HorizontalItemBar

std::shared_ptr<HorizontalItemBar> HorizontalItemBar::create(const ItemBarParams& params) {
    auto bar = std::make_shared<HorizontalItemBar>();
    bar->gap = params.gap;
    bar->currentXOffset = params.startOffset;
    if (params.background) {
        insertBackground(*bar, params.background);
        // Turns an offset measured from the background's left edge into the bar's coordinates.
        // With the bar at x 0, that edge at -100 and a start offset of 10, the result is 10 - (0 +
        // 100) = -90.
        bar->currentXOffset =
            params.startOffset - (bar->x - params.background->contentBounds().xMin);
    }
    return bar;
}

void HorizontalItemBar::addItem(const engine::ObjectPtr& item, float extraGap) {
    if (!item) return;
    insert(item);
    item->y = 0;
    // The running offset is local to the bar but align takes content coordinates, so it is
    // converted on each call and stays valid after the bar has moved.
    const engine::Point at = localToContent({currentXOffset, 0});
    align(*item, {.left = at.x + extraGap});
    // In an unscaled bar at the origin, an offset of 0, width 50, gap 10 and extraGap 5 put the
    // left edge at 5 and the next offset at 65.
    currentXOffset += item->width() + gap + extraGap;
}

// ItemList

void ItemList::build(const engine::ObjectPtr& background) {
    // Insertion order is stacking order: the background goes in first and so lies beneath the
    // three layers.
    insertBackground(*this, background);
    bottomLayer = engine::Group::create();
    itemGroup = engine::Group::create();
    topLayer = engine::Group::create();
    insert(bottomLayer);
    insert(itemGroup);
    insert(topLayer);
}

namespace {

float nearEdge(const engine::DisplayObject& o, bool vertical) {
    const engine::Bounds b = o.contentBounds();
    return vertical ? b.yMin : b.xMin;
}

float farEdge(const engine::DisplayObject& o, bool vertical) {
    const engine::Bounds b = o.contentBounds();
    return vertical ? b.yMax : b.xMax;
}

void alignNear(engine::DisplayObject& o, bool vertical, float v) {
    Widget::align(o, vertical ? Edges{.top = v} : Edges{.left = v});
}

void alignFar(engine::DisplayObject& o, bool vertical, float v) {
    Widget::align(o, vertical ? Edges{.bottom = v} : Edges{.right = v});
}

}  // namespace

// Needs p of at least 2, since the predecessor is items[p - 2]. The space used is the
// predecessor's gap, not the placed record's own: a far edge at 120 with gap 8 puts the near edge
// at 128.
void ItemList::placeAfterPrevious(std::size_t p) {
    const ItemRecord& prev = items[p - 2];
    alignNear(*items[p - 1].object, vertical_, farEdge(*prev.object, vertical_) + prev.gap);
}

void ItemList::addItemAtIndex(const engine::ObjectPtr& item, float gap, std::size_t index) {
    if (!item) return;
    // With 3 records, index 9 becomes 4 (append) and index 0 becomes 1.
    const std::size_t i = std::clamp<std::size_t>(index, 1, items.size() + 1);
    const bool wasEmpty = items.empty();
    itemGroup->insert(item);
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(i - 1), ItemRecord{item, gap, i});
    if (i == 1) {
        if (!wasEmpty) {
            // Adding at the top grows the list backwards: nothing else moves.
            alignFar(*item, vertical_, nearEdge(*items[1].object, vertical_) - gap);
        } else if (vertical_) {
            // The first item of an empty list has no neighbour to align to; half its height puts
            // the top of an item with a centred origin at the group's 0.
            item->y = item->contentBounds().height() / 2;
        } else {
            item->x = item->contentBounds().width() / 2;
        }
        return;
    }
    placeAfterPrevious(i);
    // The records after the new one still stand where they were, so they are pushed along by its
    // size and gap.
    relayoutFrom(i);
}

bool ItemList::removeItem(const engine::ObjectPtr& item, bool relayout) {
    auto at = getItemIndex(item);
    return at && removeItemAtIndex(*at, relayout);
}

bool ItemList::removeItemAtIndex(std::size_t index, bool relayout) {
    if (index < 1 || index > items.size() || !items[index - 1].object) return false;
    // This copy keeps the object alive while its record is erased.
    engine::ObjectPtr object = items[index - 1].object;
    itemGroup->detach(object);
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(index - 1));
    // The follower now has the removed record's position and closes up to the one before it. After
    // removing the first or last record this places nothing, so the rest stay where they are.
    if (relayout) relayoutFrom(index);
    return true;
}

void ItemList::removeAllItem() {
    // The list is emptied before the first object goes, so code running during the removal finds
    // no half-destroyed records.
    auto records = std::move(items);
    items.clear();
    for (auto& r : records)
        if (r.object) r.object->removeSelf();
}

engine::ObjectPtr ItemList::getAtIndex(std::size_t index) const {
    if (index < 1 || index > items.size()) return nullptr;
    return items[index - 1].object;
}

engine::ObjectPtr ItemList::getFirstItem() const {
    return items.empty() ? nullptr : items.front().object;
}

engine::ObjectPtr ItemList::getLastItem() const {
    return items.empty() ? nullptr : items.back().object;
}

std::optional<std::size_t> ItemList::getItemIndex(const engine::ObjectPtr& item) const {
    if (!item) return std::nullopt;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].object == item) return i + 1;
    return std::nullopt;
}

void ItemList::insertItemBottom(const engine::ObjectPtr& item, float gap) {
    if (!item) return;
    // Measured before the insertion, because afterwards the new item would count towards the bar's
    // own bounds.
    const float end = farEdge(*this, vertical_);
    insert(item);
    alignNear(*item, vertical_, end + gap);
}

void ItemList::insertItemTop(const engine::ObjectPtr& item, float gap) {
    if (!item) return;
    const float start = nearEdge(*this, vertical_);
    insert(item);
    alignFar(*item, vertical_, start - gap);
    (vertical_ ? item->x : item->y) = 0;
}

// VerticalItemBar

std::shared_ptr<VerticalItemBar> VerticalItemBar::create(const ItemBarParams& params) {
    auto bar = std::make_shared<VerticalItemBar>();
    bar->gap = params.gap;
    bar->build(params.background);
    bar->currentYOffset = params.startOffset;
    if (params.background)
        bar->currentYOffset =
            params.startOffset - (bar->y - params.background->contentBounds().yMin);
    return bar;
}

void VerticalItemBar::addItem(const engine::ObjectPtr& item, float extraGap) {
    if (!item) return;
    itemGroup->insert(item);
    const engine::Point at = localToContent({0, currentYOffset});
    align(*item, {.top = at.y + extraGap});
    item->x = 0;
    currentYOffset += item->height() + gap + extraGap;
}

void VerticalItemBar::updateItem(std::size_t from, std::optional<std::size_t> to) {
    if (from <= 1 || from > items.size()) return;
    const std::size_t last = std::min(to ? *to : items.size(), items.size());
    // Runs in ascending order, as each placement reads the edge its predecessor has just been
    // given.
    for (std::size_t p = from; p <= last; ++p)
        placeAfterPrevious(p);
}

void VerticalItemBar::setItemIndex(const engine::ObjectPtr& item, std::size_t index, bool silent) {
    if (!item || !getItemIndex(item)) return;
    const engine::ObjectPtr oldFirst = items.front().object;
    const float anchorTop = nearEdge(*oldFirst, true);
    auto from = moveInList(items, index, [&](const ItemRecord& r) { return r.object == item; });
    if (!from || silent) return;
    // Looked up again because moveInList clamps: index 99 in a list of 4 ends at 4.
    const std::size_t to = *getItemIndex(item);
    // Only this span is placed again. Its records merely swap order, so their heights and gaps add
    // up to the same length and the records beyond hi still fit. Moving record 3 to 1 gives lo 1
    // and hi 3.
    const std::size_t lo = std::min(*from, to), hi = std::max(*from, to);
    if (lo > 1) {
        updateItem(lo, hi);
        return;
    }
    // The first record changed: the new one takes the old one's place, and
    // the rest follow it like any other row.
    if (items.front().object != oldFirst) align(*items.front().object, {.top = anchorTop});
    updateItem(2, hi);
}

void VerticalItemBar::_removeItem(VerticalItemBar& bar, const engine::ObjectPtr& item) {
    if (!item) return;
    for (const auto& child : bar.children()) {
        if (child != item) continue;
        bar.detach(item);
        // Gives back height and gap but no extraGap: an offset of 130 with height 40 and gap 10
        // becomes 80. The loop ends here, since detaching alters the children being walked.
        bar.currentYOffset -= item->height() + bar.gap;
        return;
    }
}

// HorizontalGroup

std::shared_ptr<HorizontalGroup> HorizontalGroup::create(engine::ObjectPtr background) {
    auto g = std::make_shared<HorizontalGroup>();
    g->build(background);
    return g;
}

void HorizontalGroup::updateItem(std::size_t from) {
    if (from <= 1 || from > items.size()) return;
    for (std::size_t p = from; p <= items.size(); ++p)
        placeAfterPrevious(p);
}

void HorizontalGroup::updateOrder() {
    const float c = kit::contentWidth() / 2;
    // Also guards the division by 2 * c below.
    if (!(c > 0)) return;
    struct Entry {
        engine::ObjectPtr object;
        float distance;
    };
    std::vector<Entry> order;
    for (const auto& r : items)
        if (r.object) order.push_back({r.object, std::abs(r.object->localToContent({0, 0}).x - c)});
    std::stable_sort(order.begin(), order.end(),
                     [](const Entry& a, const Entry& b) { return a.distance > b.distance; });
    // Farthest first, so the nearest is raised last and ends on top; at equal distance the later
    // record wins. The records keep their order.
    for (const auto& e : order) {
        // With a content width of 640, a distance of 160 gives 0.75; from 640 on the result would
        // be zero or negative, hence the floor.
        float s = 1 - e.distance / (2 * c);
        if (s <= 0.01f) s = 0.01f;
        if (e.object->isGroup())
            if (auto content = static_cast<engine::Group&>(*e.object).findByName("content"))
                content->xScale = content->yScale = s;
        e.object->toFront();
    }
}

// WidgetGroupUtils

namespace {

// Held weakly, so being blocked does not keep an object alive. The listener id is what removal
// needs later.
struct Blocker {
    std::weak_ptr<engine::DisplayObject> object;
    engine::ListenerId listener;
};

std::map<const engine::DisplayObject*, Blocker>& blockers() {
    static std::map<const engine::DisplayObject*, Blocker> b;
    return b;
}

}  // namespace

void WidgetGroupUtils::addInputBlocker(const engine::ObjectPtr& object) {
    if (!object) return;
    auto& all = blockers();
    // Entries of destroyed objects are swept on each add, which keeps the registry from growing
    // with them.
    for (auto it = all.begin(); it != all.end();)
        it = it->second.object.expired() ? all.erase(it) : std::next(it);
    auto it = all.find(object.get());
    if (it != all.end() && it->second.object.lock() == object) return;  // blocked already
    all[object.get()] = {object, object->addTouchListener(&WidgetGroupUtils::inputBlocker)};
}

void WidgetGroupUtils::removeInputBlocker(const engine::ObjectPtr& object) {
    if (!object) return;
    auto& all = blockers();
    auto it = all.find(object.get());
    if (it == all.end()) return;
    // The key is a bare address that a later object may reuse, so the listener id is applied only
    // if the entry still belongs to this very object.
    if (it->second.object.lock() == object) object->removeTouchListener(it->second.listener);
    all.erase(it);
}

}  // namespace zirvo
