/*
 * Implements the geometry, hierarchy edits, touch dispatch and text sizing of the display tree. A
 * point passes from own space through the object's localTransform() and then through that of each
 * ancestor; bounds are upright boxes around corners mapped the same way. Transforms and bounds are
 * worked out anew on each call, so edits to the public fields show at once. Removal detaches the
 * object from its parent, destroys any children, marks the object destroyed, drops its listeners
 * and finally calls onDestroy.
 */
#include "engine/display/DisplayObject.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

namespace {

ListenerId nextListenerId() {
    static ListenerId next = 0;
    return ++next;
}

std::shared_ptr<TextMeasurer>& measurerSlot() {
    static std::shared_ptr<TextMeasurer> m;
    return m;
}

// The own-space point that sits at (x, y) in the parent: the anchor point for
// leaves, the origin for groups, the first point for lines. A container's
// own origin is its centre, so its anchor point lies off the origin.
Point pivotOf(const DisplayObject& o) {
    switch (o.kind()) {
        case Kind::Group:
            return {};
        case Kind::Container:
            // Measured from the centre: a container 200 wide with anchorX 0 gets -100, its left
            // edge, and with anchorX 0.5 gets 0.
            return {(o.anchorX - 0.5f) * o.width(), (o.anchorY - 0.5f) * o.height()};
        case Kind::Line: {
            const auto& pts = static_cast<const Line&>(o).points;
            return pts.empty() ? Point{} : pts.front();
        }
        default:
            return {o.anchorX * o.width(), o.anchorY * o.height()};
    }
}

// The own-space point that local coordinates (0, 0) name.
Point localOriginOf(const DisplayObject& o) {
    return o.isGroup() ? Point{} : pivotOf(o);
}

Bounds corners(const Bounds& b, const Affine& m) {
    Bounds out;
    // Without this, the limits of an empty box would be mapped as if they were real corners.
    if (b.empty()) return out;
    // All four corners are needed because a rotation can make any of them the extreme one.
    out.add(m.apply({b.xMin, b.yMin}));
    out.add(m.apply({b.xMax, b.yMin}));
    out.add(m.apply({b.xMin, b.yMax}));
    out.add(m.apply({b.xMax, b.yMax}));
    return out;
}

// Bounds of an object's drawing mapped through m (m: target <- own space).
Bounds boundsThrough(const DisplayObject& o, const Affine& m) {
    // Only a plain group is measured by its children. A container falls through to its own
    // rectangle, so children reaching past its edge do not enlarge it. Visibility is not
    // consulted: hidden children count too.
    if (o.kind() == Kind::Group) {
        Bounds out;
        for (const auto& c : static_cast<const Group&>(o).children())
            out.add(boundsThrough(*c, m * c->localTransform()));
        return out;
    }
    return corners(o.ownBounds(), m);
}

}  // namespace

DisplayObject::~DisplayObject() = default;

Affine DisplayObject::localTransform() const {
    Point p = pivotOf(*this);
    // Applied right to left: pivot to the origin, scale, rotate, then move to (x, y), so scaling
    // and rotation leave the pivot in place. For a leaf 100 wide with anchorX 0.5, xScale 2, x 200
    // and no rotation, own x 0 becomes -50, then -100, then 100, and own x 100 ends at 300.
    return Affine::translate(x, y) * Affine::rotateDegrees(rotation) *
           Affine::scale(xScale, yScale) * Affine::translate(-p.x, -p.y);
}

Affine DisplayObject::contentTransform() const {
    Affine m = localTransform();
    for (auto p = parent(); p; p = p->parent())
        m = p->localTransform() * m;
    return m;
}

Bounds DisplayObject::contentBounds() const {
    return corners(ownBounds(), contentTransform());
}

Point DisplayObject::localToContent(Point p) const {
    Point o = localOriginOf(*this);
    return contentTransform().apply({p.x + o.x, p.y + o.y});
}

Point DisplayObject::contentToLocal(Point p) const {
    Affine m = contentTransform();
    if (!m.invertible()) return p;
    Point q = m.inverse().apply(p);
    Point o = localOriginOf(*this);
    // Undoes localToContent(): the inverse yields an own-space point, and subtracting the origin
    // makes it relative to the anchor again.
    return {q.x - o.x, q.y - o.y};
}

void DisplayObject::removeSelf() {
    if (destroyed_) return;
    auto keep = weak_from_this().lock();  // the parent may hold the last reference
    // Detaching comes before destruction, so onDestroy already sees no parent.
    if (auto p = parent()) p->detach(keep);
    destroyTree();
}

void DisplayObject::destroyTree() {
    if (destroyed_) return;
    // Set before any callback runs, so a removeSelf() made from onDestroy returns at once instead
    // of starting over.
    destroyed_ = true;
    touchListeners_.clear();  // releases closures that may hold the object itself
    // Moved to a local so that the closure, and whatever it captured, is released when this
    // function ends. A moved-from std::function has an unspecified state, hence the explicit
    // reset.
    auto fn = std::move(onDestroy);
    onDestroy = nullptr;
    if (fn) fn();
}

void DisplayObject::moveWithinParent(bool front) {
    auto p = parent();
    if (!p) return;
    // Holds a reference of its own, since the erase below drops the one in the list.
    auto self = shared_from_this();
    auto& v = p->children_;
    auto it = std::find(v.begin(), v.end(), self);
    if (it == v.end()) return;
    v.erase(it);
    // The end of the child list is the front and index 0 is the back.
    if (front)
        v.push_back(self);
    else
        v.insert(v.begin(), self);
}

void DisplayObject::toFront() {
    moveWithinParent(true);
}

void DisplayObject::toBack() {
    moveWithinParent(false);
}

ListenerId DisplayObject::addTouchListener(TouchListener fn) {
    ListenerId id = nextListenerId();
    touchListeners_.push_back({id, std::move(fn)});
    return id;
}

bool DisplayObject::removeTouchListener(ListenerId id) {
    auto it = std::find_if(touchListeners_.begin(), touchListeners_.end(),
                           [id](const Listener& l) { return l.id == id; });
    if (it == touchListeners_.end()) return false;
    touchListeners_.erase(it);
    return true;
}

bool DisplayObject::dispatchTouch(TouchEvent& e) {
    auto self = weak_from_this().lock();  // a listener may drop the last reference
    // Held weakly, so an event kept after the dispatch does not keep the object alive.
    e.target = weak_from_this();
    // Walk a snapshot so listeners may add or remove listeners; removed ones are skipped.
    auto snapshot = touchListeners_;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        // Checked by id just before each call, because an earlier listener may have removed this
        // one or destroyed the object, which empties the list. Listeners added during the walk
        // wait for the next dispatch.
        bool live = std::any_of(touchListeners_.begin(), touchListeners_.end(),
                                [&](const Listener& l) { return l.id == it->id; });
        if (live && it->fn(e)) return true;
    }
    return false;
}

bool DisplayObject::isVisibleInTree() const {
    if (!isVisible) return false;
    for (auto p = parent(); p; p = p->parent())
        if (!p->isVisible) return false;
    return true;
}

float DisplayObject::alphaInTree() const {
    float a = alpha;
    for (auto p = parent(); p; p = p->parent())
        a *= p->alpha;
    return a;
}

// Group

GroupPtr Group::create() {
    return std::make_shared<Group>();
}

void Group::insert(ObjectPtr child) {
    insert(children_.size(), std::move(child));
}

void Group::insert(std::size_t index, ObjectPtr child) {
    if (!child) return;
    if (child->isDestroyed() || isDestroyed()) {
        logWarning("display: insert refused, object already removed");
        return;
    }
    // Starts at this group and climbs to the root. A cycle would make the shared pointers keep
    // each other alive and the recursive walks endless.
    for (const DisplayObject* a = this; a; a = a->parent_.lock().get()) {
        if (a == child.get()) {
            logWarning("display: insert refused, a group cannot hold itself or an ancestor");
            return;
        }
    }
    // Uses detach() and not removeSelf(), so a moved child keeps its listeners and its onDestroy
    // is not called. The by-value parameter keeps the child alive in between.
    if (auto old = child->parent()) old->detach(child);
    // Clamped after the detach, which may have shortened this very list. Moving A to index 2 in A,
    // B, C first leaves B, C, and A then goes in at 2, giving B, C, A. The index thus counts
    // positions without the child.
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), child);
    // shared_from_this() requires that this group is itself held by a shared pointer, as create()
    // arranges.
    child->parent_ = std::static_pointer_cast<Group>(shared_from_this());
}

bool Group::detach(const ObjectPtr& child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return false;
    (*it)->parent_.reset();
    // This drops the group's reference, so the child survives only if someone else holds one.
    children_.erase(it);
    return true;
}

void Group::removeAllChildren() {
    // Each removeSelf() erases from children_, so the walk needs a copy. A child already removed
    // by a sibling's onDestroy is still in the copy, and its second removeSelf() does nothing.
    auto snapshot = children_;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
        (*it)->removeSelf();
}

std::optional<std::size_t> Group::indexOf(const DisplayObject* child) const {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return i;
    return std::nullopt;
}

ObjectPtr Group::findByName(const std::string& n) const {
    for (const auto& c : children_) {
        // A child is tested before its own subtree, and that subtree before the next sibling. The
        // group's own name is not tested.
        if (c->name == n) return c;
        if (c->isGroup())
            if (auto found = static_cast<const Group&>(*c).findByName(n)) return found;
    }
    return nullptr;
}

float Group::width() const {
    return ownBounds().width();
}
float Group::height() const {
    return ownBounds().height();
}

Bounds Group::ownBounds() const {
    // The identity leaves out this group's own scale and rotation but keeps those of its children:
    // a centred Rect 100 wide at x 50 with xScale 2 spans -50 to 150, so the group is 200 wide.
    Bounds b = boundsThrough(*this, Affine{});
    return b.empty() ? Bounds{0, 0, 0, 0} : b;
}

Bounds Group::contentBounds() const {
    Affine m = contentTransform();
    // Maps every descendant straight to content space. Mapping the corners of ownBounds() instead
    // would give too large a box for a rotated group.
    Bounds b = boundsThrough(*this, m);
    if (b.empty()) {
        // A group with nothing to measure shrinks to a point at its origin, so callers still get
        // its position.
        Point p = m.apply({0, 0});
        return {p.x, p.y, p.x, p.y};
    }
    return b;
}

void Group::destroyTree() {
    if (isDestroyed()) return;
    // Take the children first so that a child's onDestroy touching its
    // siblings cannot disturb the walk.
    auto kids = std::move(children_);
    children_.clear();
    // All links are cut before the first callback, so a child's onDestroy finds no parent on
    // itself or its siblings.
    for (auto& c : kids)
        c->parent_.reset();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        (*it)->destroyTree();
    // Runs last, so the children's onDestroy calls come before the group's own.
    DisplayObject::destroyTree();
}

// Container

std::shared_ptr<Container> Container::create(float w, float h) {
    auto c = std::make_shared<Container>();
    c->width_ = w;
    c->height_ = h;
    return c;
}

Bounds Container::ownBounds() const {
    // Centred on the origin, matching pivotOf(): 200 by 100 gives -100, -50 to 100, 50.
    return {-width_ / 2, -height_ / 2, width_ / 2, height_ / 2};
}

Bounds Container::contentBounds() const {
    return corners(ownBounds(), contentTransform());
}

// Leaves

std::shared_ptr<Image> Image::create(std::string file, float w, float h) {
    auto o = std::make_shared<Image>();
    o->file = std::move(file);
    // The size is the caller's; the file is not opened here.
    o->setSize(w, h);
    return o;
}

std::shared_ptr<Sprite> Sprite::create(ImageSheetPtr sheet, std::size_t frame) {
    auto o = std::make_shared<Sprite>();
    o->sheet = std::move(sheet);
    o->setFrame(frame);
    return o;
}

void Sprite::setFrame(std::size_t f) {
    // A refused frame leaves the old frame and size as they were; from create() that means frame 1
    // with size 0 by 0.
    if (!sheet || f < 1 || f > sheet->frameCount()) {
        logWarning("display: sprite frame " + std::to_string(f) + " is not in its sheet");
        return;
    }
    frame = f;
    const RectF& r = sheet->frame(f);
    width_ = r.w;
    height_ = r.h;
}

std::shared_ptr<Rect> Rect::create(float w, float h, float cornerRadius) {
    auto o = std::make_shared<Rect>();
    o->setSize(w, h);
    o->cornerRadius = cornerRadius;
    return o;
}

std::shared_ptr<Circle> Circle::create(float radius) {
    auto o = std::make_shared<Circle>();
    o->setRadius(radius);
    return o;
}

std::shared_ptr<Line> Line::create(std::vector<Point> points, float strokeWidth) {
    auto o = std::make_shared<Line>();
    // Placed at its first point, so it draws where the points say.
    if (!points.empty()) {
        // pivotOf() subtracts the first point and x, y add it back, so with no scale or rotation
        // the points are parent coordinates. Read here, before the vector is moved from.
        o->x = points.front().x;
        o->y = points.front().y;
    }
    o->points = std::move(points);
    o->strokeWidth = strokeWidth;
    o->stroke = {1, 1, 1, 1};  // a line is all stroke: visible from the start
    return o;
}

Bounds Line::ownBounds() const {
    Bounds b;
    // Only the points count; the stroke width does not widen the box.
    for (const Point& p : points)
        b.add(p);
    return b.empty() ? Bounds{0, 0, 0, 0} : b;
}

float Line::width() const {
    return ownBounds().width();
}
float Line::height() const {
    return ownBounds().height();
}

// Text

void setTextMeasurer(std::shared_ptr<TextMeasurer> m) {
    // Existing texts keep their old size until one of their setters measures them again.
    measurerSlot() = std::move(m);
}
TextMeasurer* textMeasurer() {
    return measurerSlot().get();
}

std::shared_ptr<Text> Text::create(std::string text, std::string font, float size,
                                   float wrapWidth) {
    auto o = std::make_shared<Text>();
    o->text_ = std::move(text);
    o->font_ = std::move(font);
    o->size_ = size;
    o->wrap_ = wrapWidth;
    o->remeasure();
    return o;
}

void Text::setText(std::string t) {
    text_ = std::move(t);
    remeasure();
}
void Text::setFont(std::string f) {
    font_ = std::move(f);
    remeasure();
}
void Text::setFontSize(float s) {
    size_ = s;
    remeasure();
}
void Text::setWrapWidth(float w) {
    wrap_ = w;
    remeasure();
}

float Text::width() const {
    return width_;
}
float Text::height() const {
    return height_;
}

void Text::remeasure() {
    if (kind() == Kind::TextField) return;  // a field keeps the size it was given
    Point s{};
    // With no measurer set, the size becomes 0 by 0.
    if (auto* m = textMeasurer()) s = m->measure(text_, font_, size_, wrap_);
    width_ = s.x;
    height_ = s.y;
}

std::shared_ptr<TextField> TextField::create(float w, float h, std::string font, float size) {
    auto o = std::make_shared<TextField>();
    o->font_ = std::move(font);
    o->size_ = size;
    o->width_ = w;
    o->height_ = h;
    return o;
}

void TextField::insert(const std::string& utf8) {
    if (utf8.empty()) return;
    // Text goes in at the end; there is no caret position. onEdit follows the change, so a
    // listener reads the new text, whereas setText() does not call it.
    text_ += utf8;
    if (onEdit) onEdit("editing");
}

void TextField::backspace() {
    if (text_.empty()) return;
    // Drop the whole last code point: its continuation bytes (10xxxxxx) and the
    // lead byte that announces exactly that many. Anything else is not UTF-8 and
    // goes one byte at a time.
    const std::size_t size = text_.size();
    std::size_t cont = 0;
    // At most 3, since a UTF-8 code point has no more continuation bytes than that; the size test
    // stops the index from wrapping below 0.
    while (cont < 3 && cont < size &&
           (static_cast<unsigned char>(text_[size - 1 - cont]) & 0xC0) == 0x80)
        ++cont;
    std::size_t drop = 1;
    if (cont > 0 && cont < size) {
        auto lead = static_cast<unsigned char>(text_[size - 1 - cont]);
        std::size_t len = (lead & 0xE0) == 0xC0   ? 2
                          : (lead & 0xF0) == 0xE0 ? 3
                          : (lead & 0xF8) == 0xF0 ? 4
                                                  : 0;
        // For E2 82 AC, cont is 2 and the lead E2 announces 3, so all three bytes go. For a
        // cut-off E2 82, cont is 1 but the lead still announces 3, so only 82 goes.
        if (len == cont + 1) drop = len;
    }
    text_.erase(text_.begin() + static_cast<std::ptrdiff_t>(size - drop), text_.end());
    if (onEdit) onEdit("editing");
}

}  // namespace engine
