/*
 * Builds popup plates and button backgrounds from pictures, sized in points. A plate registers its
 * picture for slicing before the sliced image is made from the same path; a button is put together
 * from two caps and, when there is room, a stretched middle.
 */
#include "frame/PopupBg.h"

#include <cmath>

#include "ZirvoUtils/TextureManager.h"
#include "ZirvoUtils/device.h"

namespace {

constexpr const char* kFolder = "gfx/images/hd/";

}  // namespace

float PopupBg::defaultBaseScale() {
    const auto& d = zirvo::device();
    return static_cast<float>(d.deviceScale / d.resourceScale * 640.0 / 1080.0);
}

float PopupBg::getBaseScale(float height) {
    // With a resourceScale of 2, a height of 212 gives a scale of 1.
    return height / static_cast<float>(106 * zirvo::device().resourceScale);
}

std::shared_ptr<zirvo::SlicedImage> PopupBg::create(float width, float height,
                                                    const PopupBgParams& params) {
    const std::string path = kFolder + params.image;
    if (!zirvo::registerSlicedImage(path, params.sideFraction, params.sideFraction,
                                    params.capFraction, params.capFraction, true))
        return nullptr;
    return zirvo::newSlicedImage(
        path,
        {.baseScale = params.baseScale.value_or(defaultBaseScale()), .w = width, .h = height});
}

engine::GroupPtr ButtonBg::create(float width, float height, const std::string& capFrame,
                                  std::optional<engine::Color> color,
                                  const std::string& middleFrame) {
    auto group = engine::Group::create();
    auto cap = [&] {
        auto s = zirvo::TextureManager::getSprite(capFrame, true);
        // A frame without height keeps scale 1, which avoids a division by zero.
        const float k = s->height() > 0 ? height / s->height() : 1;
        s->xScale = s->yScale = k;
        if (color) s->fill = *color;
        return s;
    };
    auto left = cap();
    auto right = cap();
    right->xScale = -right->xScale;
    const float capW = left->width() * left->yScale;
    // Too narrow for a middle: the caps sit side by side with one point of overlap. With capW 20
    // they stand at -10 and 9 and cover 39 points, even if width is 30.
    if (width < 2 * capW) {
        left->x = -capW / 2;
        right->x = capW / 2 - 1;
    } else {
        auto middle = zirvo::TextureManager::getSprite(middleFrame, true);
        const float middleW = width - 2 * capW;
        if (middle->width() > 0) middle->xScale = middleW / middle->width();
        if (middle->height() > 0) middle->yScale = height / middle->height();
        if (color) middle->fill = *color;
        // Inserted before the caps, so that they lie over its ends.
        group->insert(middle);
        // For width 200 and capW 20 the middle is 160 wide and the caps stand at -89 and 89. The
        // left cap then ends at -79, one point inside the middle's edge at -80; floor and ceil
        // round outwards to whole points.
        left->x = std::floor(-middleW / 2 - capW / 2 + 1);
        right->x = std::ceil(middleW / 2 + capW / 2 - 1);
    }
    group->insert(left);
    group->insert(right);
    return group;
}
