/*
 * Cuts an image into nine frames on one sheet, keeps that sheet under the image's path until it is
 * unloaded, and builds groups of nine sprites from it. Registration has to come first, since
 * newSlicedImage only looks the path up and throws when it is absent. A group stores no size of
 * its own: the minimum is read back from the corner pieces, and the setters turn a requested size
 * into offsets for the outer pieces and scales for the middle ones.
 */
#include "ZirvoUtils/ImageSlicer.h"

#include <algorithm>
#include <map>
#include <vector>

#include "ZirvoUtils/ZirvoUtils.h"
#include "ZirvoUtils/device.h"
#include "ZirvoUtils/utils.h"
#include "engine/core/Log.h"

namespace zirvo {

namespace {

struct Registration {
    engine::ImageSheetPtr sheet;
    float originalWidth = 0, originalHeight = 0;
};

std::map<std::string, Registration>& registry() {
    static std::map<std::string, Registration> r;
    return r;
}

// Anchors of the pieces: each faces the group's origin.
constexpr float kAnchorX[9] = {1, 0.5f, 0, 1, 0.5f, 0, 1, 0.5f, 0};
constexpr float kAnchorY[9] = {1, 1, 1, 0.5f, 0.5f, 0.5f, 0, 0, 0};

float drawnWidth(const engine::Sprite& s) {
    return s.width() * std::abs(s.xScale);
}
float drawnHeight(const engine::Sprite& s) {
    return s.height() * std::abs(s.yScale);
}

}  // namespace

// Relies on newSlicedImage inserting the nine sprites in order: the cast is unchecked and piece k
// is child k - 1, so another child placed among them would shift the numbers.
engine::Sprite& SlicedImage::piece(int k) const {
    return static_cast<engine::Sprite&>(*child(static_cast<std::size_t>(k - 1)));
}

float SlicedImage::getMinWidth() const {
    return drawnWidth(piece(1)) + drawnWidth(piece(3));
}

float SlicedImage::getMinHeight() const {
    return drawnHeight(piece(1)) + drawnHeight(piece(7));
}

float SlicedImage::getWidth() const {
    return getMinWidth() + piece(2).width();
}

float SlicedImage::getHeight() const {
    return getMinHeight() + piece(4).height();
}

// Only scales change here, not positions, so the size has to be set again afterwards for the
// pieces to meet.
void SlicedImage::setScale(float factor) {
    for (int k = 1; k <= 9; ++k) {
        piece(k).xScale *= factor;
        piece(k).yScale *= factor;
    }
}

// With corners 20 wide and a 60 pixel middle, a width of 200 gives extra 160: the sides go to -80
// and 80 and the middle gets scale 160 / 60. The anchors put each side piece's inner edge at its
// x, where the middle ends. A width of 30 is raised to 40, so extra and the middle's scale are 0.
void SlicedImage::setWidth(float width) {
    const float minimum = getMinWidth();
    const float middle = piece(2).width();
    // Without a middle there is nothing to stretch between the columns.
    const float extra = middle > 0 ? std::max(width, minimum) - minimum : 0;
    for (int k : {1, 4, 7})
        piece(k).x = -extra / 2;
    for (int k : {3, 6, 9})
        piece(k).x = extra / 2;
    for (int k : {2, 5, 8}) {
        piece(k).x = 0;
        // Assigned, not multiplied, so it replaces what setScale left on this axis.
        if (middle > 0) piece(k).xScale = extra / middle;
    }
}

void SlicedImage::setHeight(float height) {
    const float minimum = getMinHeight();
    const float middle = piece(4).height();
    const float extra = middle > 0 ? std::max(height, minimum) - minimum : 0;
    for (int k : {1, 2, 3})
        piece(k).y = -extra / 2;
    for (int k : {7, 8, 9})
        piece(k).y = extra / 2;
    for (int k : {4, 5, 6}) {
        piece(k).y = 0;
        if (middle > 0) piece(k).yScale = extra / middle;
    }
}

bool registerSlicedImage(const std::string& path, float left, float right, float top, float bottom,
                         bool relative) {
    auto& reg = registry();
    // Returns before the image is opened, so new cuts for a path take effect only after
    // unloadSlicedImage or resetSlicedImages.
    if (reg.count(path)) return true;
    auto probe = newImage(path);
    if (!probe) {
        engine::logError("ImageSlicer: cannot read " + path);
        return false;
    }
    const float W = probe->width(), H = probe->height();
    if (relative) {
        left *= W;
        right *= W;
        top *= H;
        bottom *= H;
    }
    // Cuts that overlap or leave the image would make frames of negative
    // size: they are kept inside it, and a middle may end up empty.
    const float l = std::clamp(left, 0.0f, W), r = std::clamp(right, 0.0f, W - l);
    const float t = std::clamp(top, 0.0f, H), b = std::clamp(bottom, 0.0f, H - t);
    if (l != left || r != right || t != top || b != bottom)
        engine::logWarning("ImageSlicer: the cuts of " + path + " were kept inside the image");
    // With W 100, a left cut of 70 and a right cut of 50, the left is kept, the right becomes 30
    // and mw is 0.
    const float mw = W - l - r, mh = H - t - b;
    std::vector<engine::RectF> frames{
        {0, 0, l, t},     {l, 0, mw, t},     {W - r, 0, r, t},
        {0, t, l, mh},    {l, t, mw, mh},    {W - r, t, r, mh},
        {0, H - b, l, b}, {l, H - b, mw, b}, {W - r, H - b, r, b},
    };
    Registration registration;
    registration.sheet =
        std::make_shared<engine::ImageSheet>(probe->file, int(W), int(H), std::move(frames));
    registration.originalWidth = W;
    registration.originalHeight = H;
    probe->removeSelf();
    reg.emplace(path, std::move(registration));
    return true;
}

std::shared_ptr<SlicedImage> newSlicedImage(const std::string& path,
                                            const SlicedImageOptions& options) {
    auto it = registry().find(path);
    if (it == registry().end())
        throw SlicedImageError(
            "You must call the function 'display.registerSlicedImage' to register the image '" +
            path + "' before use it as an sliced image!");
    const Registration& reg = it->second;
    auto image = std::make_shared<SlicedImage>();
    image->originalWidth = reg.originalWidth;
    image->originalHeight = reg.originalHeight;
    const auto scale = static_cast<float>(device().resourceScale);
    // Sheet frames count from 1 and the anchor tables from 0; the order of insertion is what
    // piece() counts on.
    for (std::size_t k = 1; k <= 9; ++k) {
        auto piece = engine::Sprite::create(reg.sheet, k);
        piece->xScale = piece->yScale = scale;
        piece->anchorX = kAnchorX[k - 1];
        piece->anchorY = kAnchorY[k - 1];
        image->insert(piece);
    }
    // Has to precede setSize, because the minimum size comes from the corners' scales.
    if (options.baseScale) image->setScale(*options.baseScale);
    image->setSize(options.w.value_or(200), options.h.value_or(200));
    image->x = options.x;
    image->y = options.y;
    return image;
}

void unloadSlicedImage(const std::string& path) {
    registry().erase(path);
}

void resetSlicedImages() {
    registry().clear();
}

}  // namespace zirvo
