#pragma once
// Stretchable pictures: an image file is cut once into a three-by-three grid
// whose corners keep their size, whose top and bottom edges stretch sideways,
// whose left and right edges stretch up and down, and whose centre stretches
// both ways. These operations sit beside the library's image constructor
// (newImage): register a file once, then make sized images of it.
//
//   registerSlicedImage("gfx/images/hd/popup_bg.png", 0.2f, 0.2f, 0.4f, 0.4f, true);
//   auto plate = newSlicedImage("gfx/images/hd/popup_bg.png", {.w = 600, .h = 400});
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/display/DisplayObject.h"

namespace zirvo {

class SlicedImageError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

struct SlicedImageOptions {
    std::optional<float> baseScale;  // a further scale of every piece
    std::optional<float> w, h;       // the size; 200 each when absent
    float x = 0, y = 0;
};

// A display group of nine pieces (children 1 to 9, row by row from the
// top-left) whose origin is the centre of the drawn picture. Sizes are in
// the group's own units.
class SlicedImage : public engine::Group {
  public:
    float originalWidth = 0, originalHeight = 0;  // the image's pixels

    // The drawn width of the two left and right corners, and the drawn height
    // of the top and bottom corners: the smallest size the image can take.
    float getMinWidth() const;
    float getMinHeight() const;
    // The minimum plus the middle column's (row's) frame size in pixels.
    float getWidth() const;
    float getHeight() const;
    engine::Point getSize() const { return {getWidth(), getHeight()}; }

    // Multiplies the scale of every piece.
    void setScale(float factor);
    // Draws the image that wide (high), never less than the minimum: the
    // side columns (rows) move out and the middle stretches between them.
    // An image cut without a middle keeps its minimum size. setSize (of the
    // display object) is setWidth, then setHeight.
    void setWidth(float width) override;
    void setHeight(float height) override;

    // Piece 1 to 9.
    engine::Sprite& piece(int k) const;
};

// Cuts the image (a path in the resource folder) once: left, right, top and
// bottom in pixels, or fractions of the width and height when relative. A
// path already registered keeps its first cuts. Cuts are kept inside the
// image. False, with a log line, when the image cannot be read.
bool registerSlicedImage(const std::string& path, float left, float right, float top, float bottom,
                         bool relative = false);
// A new sliced image of a registered path. Throws SlicedImageError for a
// path that is not registered.
std::shared_ptr<SlicedImage> newSlicedImage(const std::string& path,
                                            const SlicedImageOptions& options = {});
// Forgets the registration of the path; images made from it stay valid.
void unloadSlicedImage(const std::string& path);
// Forgets every registration (tests start clean).
void resetSlicedImages();

}  // namespace zirvo
