/*
 * Gives the other modules JSON reading and image masks, and starts the device metrics. File names
 * are resolved against an app folder before anything is read, and failure comes back as an empty
 * optional or a mask without a picture size, not as an exception. The default mask takes its
 * folder from the device's resolution type.
 */
#include "ZirvoUtils/environment.h"

#include "ZirvoUtils/device.h"
#include "ZirvoUtils/utils.h"
#include "engine/platform/App.h"
#include "engine/render/TextureCache.h"
#include "engine/system/Files.h"
#include "engine/system/Json.h"
#include "engine/system/SafePath.h"

namespace zirvo {

std::optional<nlohmann::json> decodeFile(std::string_view path, engine::BaseDir baseDir) {
    auto full = engine::safeJoin(engine::Directories::base(baseDir), path);
    // A refused path is turned into a failed read, so both cases share the message and the empty
    // result below.
    auto text = full ? engine::Files::read(*full) : engine::Result<std::string>(engine::Error{});
    if (!text) {
        print("Can not find " + std::string(path));
        return std::nullopt;
    }
    auto decoded = engine::Json::parse(*text);
    if (!decoded) return std::nullopt;
    return std::move(decoded.value());
}

void setMask(engine::DisplayObject& object, engine::MaskPtr mask, std::optional<float> x,
             std::optional<float> y, std::optional<float> width, std::optional<float> height) {
    object.mask = std::move(mask);
    // Values that are not given leave the object's earlier mask settings as they are.
    if (x) object.maskX = *x;
    if (y) object.maskY = *y;
    // A width of 277 gives the scale 277 / 554 = 0.5.
    if (width) object.maskScaleX = *width / 554;
    if (height) object.maskScaleY = *height / 554;
}

engine::MaskPtr loadMask(std::string_view path) {
    auto mask = std::make_shared<engine::Mask>();
    mask->file = engine::Directories::pathFor(path).string();
    std::optional<engine::ImageSize> size;
    // The App's texture cache measures the picture if there is an App; otherwise a temporary cache
    // does, and the mask keeps only the file name and size.
    if (auto* app = engine::App::current()) {
        size = app->graphics().textures().imageSize(mask->file);
    } else {
        engine::TextureCache cache;
        size = cache.imageSize(mask->file);
    }
    if (size) {
        mask->width = size->width;
        mask->height = size->height;
    }
    return mask;
}

engine::MaskPtr newMask() {
    return loadMask("gfx/images/" + device().resolutionType + "/mask_default.png");
}

namespace environment {

void load(double contentWidth, double contentHeight) {
    deviceForUpdate().check(contentWidth, contentHeight);
}

}  // namespace environment
}  // namespace zirvo
