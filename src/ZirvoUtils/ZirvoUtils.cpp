/*
 * Brings the library up once and keeps two facts from it: that the load ran, and the scale for new
 * images. The load steps build on each other: the device metrics come first, the game's own
 * modules run between the library's steps, and the image scale is copied from the metrics at the
 * end. The font and image helpers read the device's Android flag and that scale, so their results
 * depend on the load having run. The reset also clears state kept by other modules, so that the
 * next load runs in full again.
 */
#include "ZirvoUtils/ZirvoUtils.h"

#include <filesystem>

#include "ZirvoUtils/ActionButton.h"
#include "ZirvoUtils/ActionHoldButton.h"
#include "ZirvoUtils/ActionZoomButton.h"
#include "ZirvoUtils/Button.h"
#include "ZirvoUtils/ExpandableButton.h"
#include "ZirvoUtils/ImageSlicer.h"
#include "ZirvoUtils/ListView.h"
#include "ZirvoUtils/ManagedTimers.h"
#include "ZirvoUtils/NewList.h"
#include "ZirvoUtils/NewSlide.h"
#include "ZirvoUtils/NewText.h"
#include "ZirvoUtils/OrvidUI.h"
#include "ZirvoUtils/Popup.h"
#include "ZirvoUtils/PopupList.h"
#include "ZirvoUtils/RadioGroup.h"
#include "ZirvoUtils/SlideBar.h"
#include "ZirvoUtils/SlideView.h"
#include "ZirvoUtils/TextureManager.h"
#include "ZirvoUtils/ToggleButton.h"
#include "ZirvoUtils/ToggleMultyStatesButton.h"
#include "ZirvoUtils/WidgetGroup.h"
#include "ZirvoUtils/autoLocalization.h"
#include "ZirvoUtils/device.h"
#include "ZirvoUtils/environment.h"
#include "ZirvoUtils/utils.h"
#include "engine/platform/App.h"
#include "engine/render/TextureCache.h"
#include "engine/system/Directories.h"
#include "engine/system/Json.h"
#include "engine/system/SafePath.h"

namespace zirvo {

namespace {

// Until the load copies the resource scale, the factor 1 leaves images at their own size.
struct State {
    bool loaded = false;
    double imageScale = 1;
};

State& state() {
    static State s;
    return s;
}

// The font names the game uses and the files that stand for them; the system
// fonts are there even when the table cannot be read.
void registerFonts() {
    auto* app = engine::App::current();
    // Without a current App there is no font registry to fill, and as the load runs once, the App
    // has to exist before it.
    if (!app) return;
    auto& fonts = app->graphics().fonts();
    fonts.registerFont(kSystemFont, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    fonts.registerFont(kSystemFontBold, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    auto table = engine::Json::readFile(engine::Directories::pathFor("fonts.json"));
    if (!table || !table->is_object()) {
        print("fonts.json cannot be read; the game's fonts fall back to the system font");
        return;
    }
    for (const auto& [name, file] : table->items()) {
        // Reading a non-string value as a string would throw, so such an entry is passed over and
        // the rest still register.
        if (!file.is_string()) continue;
        // The table's "system" entries name the platform's system fonts.
        std::string font = name == "system"       ? kSystemFont
                           : name == "systemBold" ? kSystemFontBold
                                                  : name;
        fonts.registerFont(font, file.get<std::string>());
    }
}

// The widget modules in the library's order, each publishing the class of
// its name; a module loaded later that defines a class of the same name (a
// second ListView) publishes its own in turn, and the next run of the entry
// publishes these again.
void declareWidgets() {
    for (const auto& record : {
             Widget::classOf(),           HorizontalItemBar::classOf(),
             VerticalItemBar::classOf(),  HorizontalGroup::classOf(),
             Button::classOf(),           ActionButton::classOf(),
             ActionZoomButton::classOf(), ActionHoldButton::classOf(),
             ToggleButton::classOf(),     ToggleMultyStatesButton::classOf(),
             ListView::classOf(),         Popup::classOf(),
             NewPopup::classOf(),         PopupDown::classOf(),
             RadioGroup::classOf(),       SlideBar::classOf(),
             ExpandableButton::classOf(), SlideView::classOf(),
             NewText::classOf(),          ScollText::classOf(),
             ListItem::classOf(),         NewList::classOf(),
             NewSlide::classOf(),         MovementTracker::classOf(),
         })
        publishClass(record);
}

bool endsWith(std::string_view s, std::string_view end) {
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than the ending.
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

}  // namespace

void ZirvoUtils::load(double contentWidth, double contentHeight, const LibraryModules& modules) {
    auto& s = state();
    if (s.loaded) return;
    // The flag is set before the steps run, so a module that calls load again returns at once
    // instead of starting a second pass.
    s.loaded = true;
    auto run = [](const std::function<void()>& module) {
        // Calling an empty std::function throws, hence the test.
        if (module) module();
    };
    // The class system needs no loading: classes declare themselves.
    environment::load(contentWidth, contentHeight);
    run(modules.soundLayer);
    utils::load();
    run(modules.textureManager);
    run(modules.layoutRuntime);
    declareWidgets();
    run(modules.widgets);
    autoLocalization::load(contentWidth, contentHeight);
    registerFonts();
    // A content height of 1280 gives 1280 / 640 = 2. This is a copy: later changes to the device
    // metrics do not reach newImage.
    s.imageScale = device().resourceScale;
}

bool ZirvoUtils::loaded() {
    return state().loaded;
}

void ZirvoUtils::reset() {
    state() = State{};
    // This also turns printing back on and drops the cached device id and the save queue.
    utils::reset();
    ManagedTimers::reset();
    showPopup().clear();
    resetDevice();
    autoLocalization::reset();
    TextureManager::reset();
    OrvidUI::reset();
    resetSlicedImages();
    setButtonSoundHook(nullptr);
    OrbitEquations::setRadius(OrbitEquations::kDefaultRadius);
}

std::string getFont(std::string name) {
    if (device().android) name += ".otf";
    return name;
}

std::string mapNativeFont(std::string font) {
    // System names return first so that the Android prefix is not put on them. Otherwise
    // "title.ttf" becomes "title", and on Android "res/font/title".
    if (font == kSystemFont || font == kSystemFontBold) return font;
    if (endsWith(font, ".ttf")) font.resize(font.size() - 4);
    if (device().android) font = "res/font/" + font;
    return font;
}

std::shared_ptr<engine::Image> originNewImage(std::string_view file, engine::BaseDir baseDir) {
    auto path = engine::safeJoin(engine::Directories::base(baseDir), file);
    // A file name that cannot be joined to the base folder gives the same null as an unreadable
    // picture.
    if (!path) return nullptr;
    std::optional<engine::ImageSize> size;
    // The image is created with an explicit size, so the file is measured first: by the App's
    // texture cache, or without an App by a cache that lives just for this call.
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
    // The factor multiplies the object's scale and leaves its width and height alone: at factor 2
    // a picture 100 wide keeps width 100 and has its xScale doubled.
    image->xScale *= scale;
    image->yScale *= scale;
    return image;
}

}  // namespace zirvo
