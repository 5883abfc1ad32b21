#include "ZirvoUtils/ZirvoUtils.h"

#include <filesystem>

#include "ZirvoUtils/ManagedTimers.h"
#include "ZirvoUtils/PopupList.h"
#include "ZirvoUtils/autoLocalization.h"
#include "ZirvoUtils/device.h"
#include "ZirvoUtils/environment.h"
#include "ZirvoUtils/utils.h"
#include "engine/platform/App.h"
#include "engine/render/TextureCache.h"
#include "engine/system/SafePath.h"

namespace zirvo {

namespace {

struct State {
    bool loaded = false;
    double imageScale = 1;
};

State& state() {
    static State s;
    return s;
}

constexpr const char* kSystemFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kSystemFontBoldFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

void registerSystemFonts() {
    if (auto* app = engine::App::current()) {
        app->graphics().fonts().registerFont(kSystemFont, kSystemFontFile);
        app->graphics().fonts().registerFont(kSystemFontBold, kSystemFontBoldFile);
    }
}

bool endsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

}  // namespace

void ZirvoUtils::load(double contentWidth, double contentHeight, const LibraryModules& modules) {
    auto& s = state();
    if (s.loaded) return;
    s.loaded = true;
    auto run = [](const std::function<void()>& module) {
        if (module) module();
    };
    // The class system needs no loading: classes declare themselves.
    environment::load(contentWidth, contentHeight);
    run(modules.soundLayer);
    utils::load();
    run(modules.textureManager);
    run(modules.layoutRuntime);
    run(modules.widgets);
    autoLocalization::load(contentWidth, contentHeight);
    registerSystemFonts();
    s.imageScale = device().resourceScale;
}

bool ZirvoUtils::loaded() {
    return state().loaded;
}

void ZirvoUtils::reset() {
    state() = State{};
    utils::reset();
    ManagedTimers::reset();
    showPopup().clear();
    resetDevice();
    autoLocalization::reset();
}

std::string getFont(std::string name) {
    if (device().android) name += ".otf";
    return name;
}

std::string mapNativeFont(std::string font) {
    if (font == kSystemFont || font == kSystemFontBold) return font;
    if (endsWith(font, ".ttf")) font.resize(font.size() - 4);
    if (device().android) font = "res/font/" + font;
    return font;
}

std::shared_ptr<engine::Image> originNewImage(std::string_view file, engine::BaseDir baseDir) {
    auto path = engine::safeJoin(engine::Directories::base(baseDir), file);
    if (!path) return nullptr;
    std::optional<engine::ImageSize> size;
    if (auto* app = engine::App::current()) {
        size = app->graphics().textures().imageSize(path->string());
    } else {
        engine::TextureCache cache;
        size = cache.imageSize(path->string());
    }
    if (!size) return nullptr;
    return engine::Image::create(path->string(), static_cast<float>(size->width),
                                 static_cast<float>(size->height));
}

std::shared_ptr<engine::Image> newImage(std::string_view file, engine::BaseDir baseDir) {
    auto image = originNewImage(file, baseDir);
    if (!image) return nullptr;
    const auto scale = static_cast<float>(state().imageScale);
    image->xScale *= scale;
    image->yScale *= scale;
    return image;
}

}  // namespace zirvo
