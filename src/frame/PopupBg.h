#pragma once
// The plates of popups: a nine-slice picture of gfx/images/hd/ that popups put
// under their content, and a three-piece button background of atlas frames.
#include <memory>
#include <optional>
#include <string>

#include "ZirvoUtils/ImageSlicer.h"
#include "engine/display/DisplayObject.h"

struct PopupBgParams {
    std::string image = "bg_popup.png";  // in gfx/images/hd/
    // Scale of the pieces; default deviceScale / resourceScale x 640 / 1080.
    std::optional<float> baseScale;
    float sideFraction = 0.2f;  // left and right caps, of the picture's width
    float capFraction = 0.4f;   // top and bottom caps, of its height
};

class PopupBg {
  public:
    // A plate of width x height points centred on its own origin; resize it
    // with setWidth / setHeight (never below its caps). The picture is cut
    // once per path: the fractions of the first plate of a picture hold.
    // Null, with a log line, when the picture cannot be read.
    static std::shared_ptr<zirvo::SlicedImage> create(float width, float height,
                                                      const PopupBgParams& params = {});
    static float defaultBaseScale();
    // height / (106 x resourceScale).
    static float getBaseScale(float height);
};

// Two caps of an atlas frame (the second mirrored), each scaled to the
// height; between them, when the width allows, the middle frame stretched to
// the rest, the caps overlapping it by one point. Centred on its origin.
class ButtonBg {
  public:
    static engine::GroupPtr create(float width, float height, const std::string& capFrame,
                                   std::optional<engine::Color> color = std::nullopt,
                                   const std::string& middleFrame = "btn_style_basic_b.png");
};
