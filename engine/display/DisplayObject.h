#pragma once
// The display tree: plain data, no SDL. The renderer and the input dispatcher
// walk it; the game builds it. Objects are held by shared pointers; a group owns
// its children, a child knows its parent only weakly.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/Geometry.h"
#include "engine/display/Touch.h"

namespace engine {

class DisplayObject;
class Group;
class ImageSheet;
using ObjectPtr = std::shared_ptr<DisplayObject>;
using GroupPtr = std::shared_ptr<Group>;

enum class Kind { Group, Container, Image, Sprite, Rect, Circle, Line, Text, TextField };

enum class BlendMode { Normal, Add };

// A bitmap mask (white shows, black hides) laid over an image or a group. Its
// centre sits at the object's origin, moved by maskX/maskY and scaled.
struct Mask {
    std::string file;  // resolved path of a greyscale image
    int width = 0;     // pixel size of the mask image, filled by whoever loads it
    int height = 0;
};
using MaskPtr = std::shared_ptr<Mask>;

// The radial-wipe fill effect: shows the part of the fill swept clockwise from
// twelve o'clock up to `progress` (0..1) of a full turn around (centerX, centerY)
// in fill coordinates (0..1).
struct RadialWipe {
    float progress = 1.0f;
    float centerX = 0.5f;
    float centerY = 0.5f;
};

// A vertical gradient fill, top colour to bottom colour.
struct Gradient {
    Color top;
    Color bottom;
};

// Listener ids are never 0 and never reused within a process.
using ListenerId = std::uint64_t;
// A touch listener answers whether it handled the touch; an unhandled touch
// goes on to the objects below.
using TouchListener = std::function<bool(TouchEvent&)>;

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
  public:
    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    virtual Kind kind() const = 0;
    bool isGroup() const { return kind() == Kind::Group || kind() == Kind::Container; }

    // Transform and look. anchorX/anchorY place the object's own rectangle
    // around (x, y): 0.5 centres it; groups ignore their anchors.
    float x = 0, y = 0;
    float xScale = 1, yScale = 1;  // negative mirrors, zero collapses
    float rotation = 0;            // degrees, clockwise on screen
    float anchorX = 0.5f, anchorY = 0.5f;
    float alpha = 1;  // multiplied down the tree
    bool isVisible = true;
    bool isHitTestable = false;  // takes touches while invisible or at alpha 0
    // Takes touches at any alpha while visible, and so does its subtree (the
    // kit's widgets: a widget faded out still answers).
    bool hitsAtAnyAlpha = false;
    BlendMode blendMode = BlendMode::Normal;
    std::string name;

    // Mask (images and groups): see Mask.
    MaskPtr mask;
    float maskX = 0, maskY = 0, maskScaleX = 1, maskScaleY = 1;

    // Own size before scaling (for groups: the size of the content bounds).
    virtual float width() const { return width_; }
    virtual float height() const { return height_; }
    virtual void setWidth(float w) { width_ = w; }
    virtual void setHeight(float h) { height_ = h; }
    void setSize(float w, float h) {
        setWidth(w);
        setHeight(h);
    }

    // Local transform: parent space <- own space. Own space has its origin at
    // the object's top-left corner for leaf objects and at (0,0) for groups.
    Affine localTransform() const;
    // Content space <- own space (through every ancestor).
    Affine contentTransform() const;
    // Own-space rectangle of the object itself (leaf: 0,0,w,h).
    virtual Bounds ownBounds() const { return {0, 0, width(), height()}; }
    // Axis-aligned bounds in content coordinates (groups: union of children).
    virtual Bounds contentBounds() const;

    // Conversions between content coordinates and this object's own local
    // coordinates (anchor-relative for leaves, the group origin for groups).
    // A degenerate transform (scale 0) gives back the input untransformed
    // rather than dividing by zero.
    Point localToContent(Point p) const;
    Point contentToLocal(Point p) const;

    // Hierarchy.
    std::shared_ptr<Group> parent() const { return parent_.lock(); }
    // Removes this object from its parent and marks it destroyed; every later
    // call does nothing. Children of a destroyed group are destroyed too.
    void removeSelf();
    bool isDestroyed() const { return destroyed_; }
    void toFront();
    void toBack();

    // Touch listeners.
    ListenerId addTouchListener(TouchListener fn);
    bool removeTouchListener(ListenerId id);
    bool hasTouchListeners() const { return !touchListeners_.empty(); }
    // Calls the listeners from the newest to the oldest until one handles it.
    bool dispatchTouch(TouchEvent& e);

    // Effective visibility (this object and every ancestor visible).
    bool isVisibleInTree() const;
    // Alpha multiplied through every ancestor.
    float alphaInTree() const;

    // Called once when the object is destroyed (tweens and timers that hold a
    // weak pointer check isDestroyed instead).
    std::function<void()> onDestroy;

  protected:
    DisplayObject() = default;
    // Marks destroyed and recurses; does not touch the parent's child list.
    virtual void destroyTree();

    float width_ = 0, height_ = 0;

  private:
    friend class Group;
    void moveWithinParent(bool front);
    std::weak_ptr<Group> parent_;
    bool destroyed_ = false;
    struct Listener {
        ListenerId id;
        TouchListener fn;
    };
    std::vector<Listener> touchListeners_;
};

class Group : public DisplayObject {
  public:
    static GroupPtr create();
    Kind kind() const override { return Kind::Group; }

    // Inserts (or moves, when it already has a parent) a child. A re-parented
    // child is not destroyed. index counts from 0; past the end appends.
    void insert(ObjectPtr child);
    void insert(std::size_t index, ObjectPtr child);
    // Removes a child without destroying it (for re-parenting by hand).
    bool detach(const ObjectPtr& child);
    // Destroys every child, last to first.
    void removeAllChildren();

    std::size_t numChildren() const { return children_.size(); }
    const ObjectPtr& child(std::size_t i) const { return children_.at(i); }
    const std::vector<ObjectPtr>& children() const { return children_; }
    std::optional<std::size_t> indexOf(const DisplayObject* child) const;
    // First descendant with this name (depth first), or null.
    ObjectPtr findByName(const std::string& name) const;

    float width() const override;
    float height() const override;
    Bounds ownBounds() const override;
    Bounds contentBounds() const override;

  protected:
    void destroyTree() override;
    std::vector<ObjectPtr> children_;

  private:
    friend class DisplayObject;
};

// A group that clips drawing and touches to its own rectangle (width x height
// around its anchor) and lays its children out from the rectangle's centre.
class Container : public Group {
  public:
    static std::shared_ptr<Container> create(float w, float h);
    Kind kind() const override { return Kind::Container; }
    float width() const override { return width_; }
    float height() const override { return height_; }
    Bounds ownBounds() const override;
    Bounds contentBounds() const override;
};

// Objects with a fill: tint for pictures, colour for shapes.
class FilledObject : public DisplayObject {
  public:
    Color fill;                        // colour or tint (white = untinted)
    std::optional<Gradient> gradient;  // vertical gradient instead of `fill`
    std::string fillImage;             // resolved path of an image fill, or empty
    std::optional<RadialWipe> radialWipe;
    Color stroke{0, 0, 0, 0};
    float strokeWidth = 0;
};

// A picture from a file (resolved path), or a frame of an image sheet.
class Image : public FilledObject {
  public:
    static std::shared_ptr<Image> create(std::string file, float w, float h);
    Kind kind() const override { return Kind::Image; }
    std::string file;
    // When set, the image shows this source rectangle of the file.
    std::optional<RectF> sourceRect;
};

// An image sheet: one picture cut into numbered frames (1-based) by rectangles.
class ImageSheet {
  public:
    ImageSheet(std::string file, int textureWidth, int textureHeight, std::vector<RectF> frames)
        : file_(std::move(file)), w_(textureWidth), h_(textureHeight), frames_(std::move(frames)) {}
    const std::string& file() const { return file_; }
    int textureWidth() const { return w_; }
    int textureHeight() const { return h_; }
    std::size_t frameCount() const { return frames_.size(); }
    // frame counts from 1, as sheets are numbered.
    const RectF& frame(std::size_t frame) const { return frames_.at(frame - 1); }

  private:
    std::string file_;
    int w_, h_;
    std::vector<RectF> frames_;
};
using ImageSheetPtr = std::shared_ptr<ImageSheet>;

// A named run of frames of a sheet.
struct SpriteSequence {
    std::string name;
    std::size_t start = 1;  // first frame
    std::size_t count = 1;  // number of frames
    double timeMs = 0;      // time for the whole run
    int loopCount = 0;      // 0 = endless
};

class Sprite : public FilledObject {
  public:
    static std::shared_ptr<Sprite> create(ImageSheetPtr sheet, std::size_t frame = 1);
    Kind kind() const override { return Kind::Sprite; }
    ImageSheetPtr sheet;
    std::size_t frame = 1;  // 1-based
    std::vector<SpriteSequence> sequences;
    // Shows a frame and takes that frame's size as the sprite's own size.
    void setFrame(std::size_t f);
};

class Rect : public FilledObject {
  public:
    static std::shared_ptr<Rect> create(float w, float h, float cornerRadius = 0);
    Kind kind() const override { return Kind::Rect; }
    float cornerRadius = 0;
};

class Circle : public FilledObject {
  public:
    static std::shared_ptr<Circle> create(float radius);
    Kind kind() const override { return Kind::Circle; }
    float radius() const { return width_ / 2; }
    void setRadius(float r) { width_ = height_ = 2 * r; }
};

// A polyline through points given in the line's own coordinates; its anchor
// is its first point (anchors are ignored, as for groups).
class Line : public FilledObject {
  public:
    static std::shared_ptr<Line> create(std::vector<Point> points, float strokeWidth = 1);
    Kind kind() const override { return Kind::Line; }
    std::vector<Point> points;
    Bounds ownBounds() const override;
    float width() const override;
    float height() const override;
};

enum class TextAlign { Left, Center, Right };

// Measures and lays out text; supplied by the renderer (SDL_ttf) so that the
// tree stays free of SDL. Without one, texts measure as empty.
class TextMeasurer {
  public:
    virtual ~TextMeasurer() = default;
    // Size of `text` in `font` (a registered font name) at `size` points,
    // wrapped to `wrapWidth` when it is above 0.
    virtual Point measure(const std::string& text, const std::string& font, float size,
                          float wrapWidth) = 0;
};
void setTextMeasurer(std::shared_ptr<TextMeasurer> m);
TextMeasurer* textMeasurer();

class Text : public FilledObject {
  public:
    // wrapWidth 0: a single line; above 0: wrapped to that width.
    static std::shared_ptr<Text> create(std::string text, std::string font, float size,
                                        float wrapWidth = 0);
    Kind kind() const override { return Kind::Text; }

    const std::string& text() const { return text_; }
    void setText(std::string t);
    const std::string& font() const { return font_; }
    void setFont(std::string f);
    float fontSize() const { return size_; }
    void setFontSize(float s);
    float wrapWidth() const { return wrap_; }
    void setWrapWidth(float w);
    TextAlign align = TextAlign::Left;

    // The measured size (re-measured when text, font, size or wrap change).
    float width() const override;
    float height() const override;
    // Width and height of a text cannot be set; scale it instead.
    void setWidth(float) override {}
    void setHeight(float) override {}

  protected:
    void remeasure();
    std::string text_, font_;
    float size_ = 16, wrap_ = 0;
};

// An editable single-line text. The platform layer starts SDL text input while
// it has focus and feeds `insert`/`backspace`; the game listens to `onEdit`.
class TextField : public Text {
  public:
    static std::shared_ptr<TextField> create(float w, float h, std::string font, float size);
    Kind kind() const override { return Kind::TextField; }
    std::string placeholder;
    bool hasFocus = false;
    std::function<void(const std::string& phase)>
        onEdit;  // "began", "editing", "submitted", "ended"
    void insert(const std::string& utf8);
    void backspace();
    // A field keeps the size it was given.
    float width() const override { return width_; }
    float height() const override { return height_; }
    void setWidth(float w) override { width_ = w; }
    void setHeight(float h) override { height_ = h; }
};

}  // namespace engine
