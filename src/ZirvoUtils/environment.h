#pragma once
// The run-time helpers every module uses without loading them: JSON files,
// Base64, masks, and the names of the system fonts. The library entry runs
// `environment::load` second, after the class system.
#include <memory>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/display/DisplayObject.h"
#include "engine/system/Base64.h"
#include "engine/system/Directories.h"

namespace zirvo {

// Font names of the system's regular and bold fonts.
inline constexpr const char* kSystemFont = "native.systemFont";
inline constexpr const char* kSystemFontBold = "native.systemFontBold";

// The decoded JSON of a file (the resource folder unless told otherwise);
// nothing, with the line "Can not find <path>", when it cannot be opened, and
// nothing for an empty or malformed file.
std::optional<nlohmann::json> decodeFile(std::string_view path,
                                         engine::BaseDir baseDir = engine::BaseDir::Resource);

using engine::base64Decode;
using engine::base64Encode;

// Puts the mask on the object; a given x and y place it, a given width and
// height scale it (the mask picture is 554 units square).
void setMask(engine::DisplayObject& object, engine::MaskPtr mask, std::optional<float> x = {},
             std::optional<float> y = {}, std::optional<float> width = {},
             std::optional<float> height = {});
// The library's one mask picture, "mask_default.png", whatever is asked.
engine::MaskPtr newMask();
// A mask of a picture of the resource folder, with the picture's size (0 x 0
// when it cannot be read).
engine::MaskPtr loadMask(std::string_view path);
// The on-screen frame-rate meter is not part of this library.
inline void showFps(bool /*on*/) {}

namespace environment {
// Computes the device metrics for the content size.
void load(double contentWidth, double contentHeight);
}  // namespace environment

}  // namespace zirvo
