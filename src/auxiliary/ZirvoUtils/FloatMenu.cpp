/*
 * Turns rows of JSON into an unfolding column of buttons and moves between its levels with tweens.
 * build copies the rows, look and parts and makes the menu button in the closed state. Taps enter
 * through onMenuPress and onItemTap, which pick the level to fold or unfold; createButtons makes a
 * level the first time it is needed. showButtons and hideButtons run their callback when the last
 * item has arrived, and changing level is a hide whose callback shows the next. sliding, state and
 * currentTarget carry the situation from one tap to the next.
 */
#include "auxiliary/ZirvoUtils/FloatMenu.h"

#include "ZirvoUtils/ImageSlicer.h"
#include "ZirvoUtils/KitMetrics.h"
#include "ZirvoUtils/ListViewBase.h"
#include "ZirvoUtils/TextureManager.h"
#include "ZirvoUtils/ZirvoUtils.h"
#include "ZirvoUtils/device.h"
#include "ZirvoUtils/environment.h"
#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "frame/Localizer.h"

namespace zirvo {

namespace {

constexpr engine::Color kCaptionColor{0.2f, 0.2f, 0.2f, 1};

// Only the first "{res}" is replaced and a path without it comes back unchanged:
// "gfx/image/{res}/label_bg.png" at "sd" becomes "gfx/image/sd/label_bg.png".
std::string replaceRes(std::string path, const std::string& res) {
    const std::string key = "{res}";
    if (auto at = path.find(key); at != std::string::npos) path.replace(at, key.size(), res);
    return path;
}

// Calls itself for the children. A bad child is dropped with what is under it while its parent
// stays; a parent that loses them all becomes a leaf, because onItemTap goes by children being
// empty.
std::optional<FloatMenuRow> rowFromJson(const nlohmann::json& j, const std::string& owner) {
    if (!j.is_object() || !j.contains("name") || !j["name"].is_string() || !j.contains("sprite") ||
        !j["sprite"].is_string()) {
        engine::logWarning(owner + ": a menu row without a name or a sprite is left out");
        return std::nullopt;
    }
    FloatMenuRow row;
    row.name = j["name"].get<std::string>();
    row.sprite = j["sprite"].get<std::string>();
    if (j.contains("label") && j["label"].is_string()) row.label = j["label"].get<std::string>();
    if (j.contains("soundFx") && j["soundFx"].is_string())
        row.soundFx = j["soundFx"].get<std::string>();
    if (j.contains("children") && j["children"].is_array())
        for (const auto& c : j["children"])
            if (auto child = rowFromJson(c, owner)) row.children.push_back(std::move(*child));
    return row;
}

constexpr const char* kMenusFile = "ZirvoUtils/float_menus.json";

}  // namespace

FloatMenus readFloatMenus(const std::string& owner) {
    auto file = decodeFile(kMenusFile);
    if (!file || !file->is_object() || !file->contains(owner)) {
        engine::logWarning(owner + ": no menus in " + kMenusFile);
        return {};
    }
    return floatMenusFromJson((*file)[owner], owner);
}

FloatMenuParts defaultFloatMenuParts() {
    return {
        .device = nullptr,
        .nineSlice = [](const std::string& path, float inset) -> engine::ObjectPtr {
            if (!registerSlicedImage(path, inset, inset, inset, inset, true)) return nullptr;
            return newSlicedImage(path);
        },
        .strings =
            [](const std::string& key) {
                return key.empty() ? key : Localizer::getString(key).value_or(key);
            },
    };
}

FloatMenus floatMenusFromJson(const nlohmann::json& modes, const std::string& owner) {
    FloatMenus menus;
    if (!modes.is_object()) return menus;
    for (const auto& [mode, rows] : modes.items()) {
        if (!rows.is_array()) continue;
        FloatMenuRows level;
        for (const auto& r : rows)
            if (auto row = rowFromJson(r, owner)) level.push_back(std::move(*row));
        // A mode left with no usable row is not entered, so asking for it fails like asking for an
        // unknown mode.
        if (!level.empty()) menus[mode] = std::move(level);
    }
    return menus;
}

void FloatMenu::build(const std::string& modeKey, const FloatMenuRows* rows, FloatMenuLook look,
                      FloatMenuParts parts) {
    if (!rows || rows->empty())
        throw WidgetError(className() + ": no menu for the mode '" + modeKey + "'");
    look_ = std::move(look);
    parts_ = std::move(parts);
    // The menu keeps its own copy, as the shared menus can be edited or reset while it lives.
    rows_ = *rows;
    mode = modeKey;
    // Read once, before the first picture() call, which scales by it; sizes do not follow a later
    // change of the device scale.
    metrics_ = parts_.device ? parts_.device()
                             : FloatMenuMetrics{device().deviceScale, device().resolutionType};
    const auto ds = static_cast<float>(metrics_.deviceScale);

    btnMenu = ActionZoomButton::create({.normal = picture(look_.menuImage)});
    insert(btnMenu);
    btnMenu->x =
        look_.menuFromRightEdge ? kit::contentWidth() - look_.menuX * ds : look_.menuX * ds;
    btnMenu->y = look_.menuY * ds;
    // Taken after the picture has its scale, since shownY uses this height as its unit when
    // sizeUnits is set.
    size = boundsInParent(*btnMenu).height();

    menuIcons = Widget::create(true);
    std::vector<std::pair<std::string, engine::ObjectPtr>> icons;
    for (const auto& [state, pic] : look_.icons)
        icons.emplace_back(state, picture(pic));
    menuIcons->addDisplayStates(icons);
    btnMenu->insert(menuIcons);
    menuIcons->y = -ds;
    menuIcons->xScale = menuIcons->yScale = ds;
    // Set directly and not through setMenuState, so that no spin plays on a new menu.
    menuIcons->setDisplayState("menu");
    state = "menu";
    columnX_ = look_.columnAtMenuX ? btnMenu->x : 0;

    // Weak, because the menu owns the button and the button keeps this listener: a strong pointer
    // would form a ring and the menu would never be freed.
    std::weak_ptr<FloatMenu> weak = selfAs<FloatMenu>();
    btnMenu->addEventListener("performAction", [weak](const WidgetEvent&) {
        if (auto self = weak.lock()) self->onMenuPress();
    });
}

engine::ObjectPtr FloatMenu::picture(const FloatMenuLook::Picture& p) const {
    if (p.looseImage) {
        auto image = newImage(p.name);
        if (!image) throw WidgetError(className() + ": cannot read " + p.name);
        return image;
    }
    if (!p.appScale) return TextureManager::getSprite(p.name);
    auto sprite = TextureManager::getSprite(p.name, true);
    sprite->xScale = sprite->yScale = static_cast<float>(metrics_.deviceScale);
    return sprite;
}

std::string FloatMenu::captionOf(const FloatMenuRow& row) const {
    auto lookUp = [&](const std::string& key) {
        return parts_.strings ? parts_.strings(key) : key;
    };
    // getLabel wins over label and is looked up even when captionIsKey is false; without a strings
    // function the key itself is shown.
    if (row.getLabel) return lookUp(row.getLabel());
    return look_.captionIsKey ? lookUp(row.label) : row.label;
}

std::string FloatMenu::nameOf(const FloatMenuRow& row) {
    return row.getName ? row.getName() : row.name;
}

// i counts from 1; 0 would wrap around in i - 1. With firstY 132, stepY 85, a scale of 1 and
// yDirection 1 the items stop at 132, 217 and 302.
float FloatMenu::shownY(std::size_t i) const {
    const float unit = look_.sizeUnits ? size : static_cast<float>(metrics_.deviceScale);
    const float step = look_.stepY * unit * (look_.stepFollowsDirection ? yDirection : 1.0f);
    return yDirection * look_.firstY * unit + static_cast<float>(i - 1) * step;
}

std::vector<FloatMenuItemPtr>& FloatMenu::levelOf(const FloatMenuItemPtr& owner) {
    return owner ? owner->buttons : buttons;
}

void FloatMenu::emit(FloatMenuEvent e) {
    auto keep = selfAs<FloatMenu>();  // a listener may drop the last reference
    menuEvents.emit(e);
}

void FloatMenu::setSliding(bool on) {
    sliding = on;
    // Only the menu button is disabled; item buttons still report taps, and onItemTap drops them
    // by reading sliding.
    btnMenu->isEnabled = !on;
}

void FloatMenu::setMenuState(const std::string& s) {
    state = s;
    menuIcons->setDisplayState(s);
    auto& tweens = engine::Runtime::get().tweens();
    // A spin still running would go on writing the rotation set below, so it is stopped first.
    tweens.cancel(spin_);
    menuIcons->rotation = 180;
    engine::TweenParams spin;
    spin.rotation = 0;
    spin.time = kSpinMs;
    spin.easing = engine::easing::outQuad;
    spin_ = tweens.to(menuIcons, spin);
}

// Fits the bubble to the caption's present width, so the text must be set before. At "hd" and
// scale 1 a caption 100 wide gets a margin of 40, so a bubble 140 wide; at "sd" it is 120.
void FloatMenu::fitBubble(FloatMenuItem& item) {
    const auto ds = static_cast<float>(metrics_.deviceScale);
    const bool sd = metrics_.resolutionType == "sd";
    const float margin = (sd ? 20 : 40) * ds;
    const float caption = boundsInParent(*item.labelObject).width();
    if (auto sliced = std::dynamic_pointer_cast<SlicedImage>(item.nameBg)) {
        sliced->setWidth(caption + margin);
        sliced->setHeight(sliced->originalHeight * static_cast<float>(device().resourceScale) *
                          look_.bubbleHeightScale * ds);
    } else if (item.nameBg->width() > 0) {
        // Stretched by ratio: a picture 70 wide under a bubble of 140 gets xScale 2. The check
        // above keeps a zero width out of the division.
        item.nameBg->xScale = (caption + margin) / item.nameBg->width();
        item.nameBg->yScale = look_.bubbleHeightScale * ds;
    }
}

void FloatMenu::createButtons(const FloatMenuRows& rows, const FloatMenuItemPtr& owner) {
    const auto ds = static_cast<float>(metrics_.deviceScale);
    const bool sd = metrics_.resolutionType == "sd";
    const float fontSize = (look_.fontHalvedAtSd && sd ? look_.fontSize / 2 : look_.fontSize) * ds;
    auto& level = levelOf(owner);
    level.clear();
    std::weak_ptr<FloatMenu> weak = selfAs<FloatMenu>();
    for (const auto& row : rows) {
        auto item = std::make_shared<FloatMenuItem>();
        item->buttonData = row;
        item->button = ActionZoomButton::create({.normal = picture(look_.itemImage)});
        item->icon = TextureManager::getSprite(row.sprite, true);
        item->icon->xScale = item->icon->yScale = ds;
        item->button->setLabel(item->icon);
        item->icon->y = -2 * ds;
        item->button->setSoundFx(row.soundFx);
        item->button->isVisible = false;
        insert(item->button);
        item->button->x = columnX_;
        item->button->y = 0;

        item->name = engine::Group::create();
        const std::string bubble = replaceRes(look_.bubbleImage, metrics_.resolutionType);
        if (look_.bubbleNineSlice) {
            if (parts_.nineSlice) item->nameBg = parts_.nineSlice(bubble, 0.3f);
        } else {
            item->nameBg = newImage(bubble);
        }
        if (!item->nameBg) throw WidgetError(className() + ": cannot read " + bubble);
        item->name->insert(item->nameBg);
        item->labelObject = engine::Text::create(captionOf(row), kSystemFont, fontSize);
        item->labelObject->fill = kCaptionColor;
        item->name->insert(item->labelObject);
        const float cx = look_.captionFromRightEdge ? kit::contentWidth() - look_.captionX * ds
                                                    : look_.captionX * ds;
        item->nameBg->x = item->labelObject->x = cx;
        item->nameBg->y = item->labelObject->y = look_.captionY * ds;
        if (!look_.bubbleNineSlice) fitBubble(*item);
        item->name->isVisible = false;
        insert(item->name);

        // Both pointers are weak: the item owns its button, which keeps this listener, so strong
        // ones would keep item and menu alive for good.
        item->button->addEventListener("performAction",
                                       [weak, w = std::weak_ptr(item)](const WidgetEvent&) {
                                           auto self = weak.lock();
                                           auto it = w.lock();
                                           if (self && it) self->onItemTap(it);
                                       });
        level.push_back(item);
    }
    if (owner)
        owner->levelMade = true;
    else
        rootMade = true;
    // The new items were inserted after the menu button and would be drawn over it.
    btnMenu->toFront();
}

void FloatMenu::showButtons(const std::vector<FloatMenuItemPtr>& level,
                            std::function<void()> callback) {
    // With no items no tween would end to clear sliding, so the callback runs at once and sliding
    // stays untouched.
    if (level.empty()) {
        if (callback) callback();
        return;
    }
    const auto ds = static_cast<float>(metrics_.deviceScale);
    const bool sd = metrics_.resolutionType == "sd";
    const float gap = (sd ? 10 : 20) * ds;
    setSliding(true);
    // One counter shared by the callbacks of all items; the one that brings it to 0 unlocks the
    // menu and runs the callback.
    auto remaining = std::make_shared<std::size_t>(level.size());
    std::weak_ptr<FloatMenu> weak = selfAs<FloatMenu>();
    auto& tweens = engine::Runtime::get().tweens();
    for (std::size_t i = 1; i <= level.size(); ++i) {
        const FloatMenuItemPtr& item = level[i - 1];
        item->button->isVisible = true;
        // Asked again at each showing, so a getLabel row can change its text. The nine-slice refit
        // has to come after this and before bubbleWidth is measured.
        item->labelObject->setText(captionOf(item->buttonData));
        if (look_.bubbleNineSlice) fitBubble(*item);
        const float y = shownY(i);
        const float itemWidth = boundsInParent(*item->button).width();
        const float bubbleWidth = boundsInParent(*item->nameBg).width();
        item->name->isVisible = false;
        item->name->xScale = item->name->yScale = 1;
        // Puts the bubble beside the button: an item 60 wide, a gap of 20 and a bubble 140 wide
        // give -30 - 20 - 70 = -120, and xDirection -1 mirrors it to 120.
        item->name->x = (-itemWidth / 2 - gap - bubbleWidth / 2) * xDirection;
        item->name->y = y;

        engine::TweenParams out;
        // Overshoots and comes back: an item meant for 100 runs to 120, then settles at 100.
        out.y = 1.2 * y;
        out.time = kSlideOutMs;
        out.easing = engine::easing::outQuad;
        out.onComplete = [weak, item, y, remaining, callback] {
            auto self = weak.lock();
            if (!self) return;
            engine::TweenParams settle;
            settle.y = y;
            settle.time = kSettleMs;
            settle.easing = engine::easing::inQuad;
            settle.onComplete = [weak, item, remaining, callback] {
                auto self = weak.lock();
                if (!self) return;
                // The level unlocks when the last button settles; that item's bubble grows after
                // this, and showButton is sent only when an item's bubble is full size.
                if (--*remaining == 0) {
                    self->setSliding(false);
                    if (callback) callback();
                }
                item->name->isVisible = true;
                item->name->xScale = item->name->yScale = 0.01f;
                engine::TweenParams grow;
                grow.xScale = grow.yScale = 1;
                grow.time = kBubbleMs;
                grow.easing = engine::easing::outQuad;
                grow.onComplete = [weak, item] {
                    if (auto self = weak.lock())
                        self->emit({.name = "showButton",
                                    .buttonName = nameOf(item->buttonData),
                                    .targetButton = item->button});
                };
                engine::Runtime::get().tweens().to(item->name, grow);
            };
            engine::Runtime::get().tweens().to(item->button, settle);
        };
        tweens.to(item->button, out);
    }
}

void FloatMenu::hideButtons(const std::vector<FloatMenuItemPtr>& level,
                            std::function<void()> callback) {
    if (level.empty()) {
        if (callback) callback();
        return;
    }
    setSliding(true);
    auto remaining = std::make_shared<std::size_t>(level.size());
    std::weak_ptr<FloatMenu> weak = selfAs<FloatMenu>();
    auto& tweens = engine::Runtime::get().tweens();
    for (const auto& item : level) {
        item->button->isVisible = true;
        item->name->isVisible = false;
        engine::TweenParams in;
        in.y = 0;
        in.time = kSlideInMs;
        in.easing = engine::easing::inQuad;
        in.onComplete = [weak, item, remaining, callback] {
            auto self = weak.lock();
            if (!self) return;
            item->button->isVisible = false;
            // Sent before the count goes down, so listeners are called while sliding is still
            // true, even for the last item.
            self->emit({.name = "hideButton",
                        .buttonName = nameOf(item->buttonData),
                        .targetButton = item->button});
            if (--*remaining == 0) {
                self->setSliding(false);
                if (callback) callback();
            }
        };
        tweens.to(item->button, in);
    }
}

void FloatMenu::openMenu(std::function<void()> callback) {
    emit({.name = "openMenu"});
    if (!rootMade) createButtons(rows_, nullptr);
    setMenuState("close");
    currentTarget = nullptr;
    showButtons(buttons, std::move(callback));
}

void FloatMenu::closeMenu(std::function<void()> callback) {
    emit({.name = "closeMenu"});
    setMenuState("menu");
    hideButtons(buttons, std::move(callback));
}

void FloatMenu::onSelect(const std::string& leaf) {
    emit({.name = leaf});
}

void FloatMenu::onMenuPress() {
    if (sliding) return;
    if (state == "menu") {
        openMenu();
    } else if (state == "close") {
        closeMenu();
    } else if (!currentTarget) {
        openMenu();
    } else {
        std::weak_ptr<FloatMenu> weak = selfAs<FloatMenu>();
        // Going up happens after the fold. From root > A > B, the first press shows A's level and
        // keeps "back"; the second finds no parent, sets "close" and shows the root.
        hideButtons(currentTarget->buttons, [weak] {
            auto self = weak.lock();
            if (!self || !self->currentTarget) return;
            auto parent = self->currentTarget->parentTarget.lock();
            self->currentTarget = parent;
            if (!parent) self->setMenuState("close");
            self->showButtons(self->levelOf(parent), {});
        });
    }
}

void FloatMenu::onItemTap(const FloatMenuItemPtr& item) {
    if (sliding || state == "menu") return;
    std::weak_ptr<FloatMenu> weak = selfAs<FloatMenu>();
    // Fetched before currentTarget moves on below, or the hide would be given the level about to
    // open.
    const std::vector<FloatMenuItemPtr> level = levelOf(currentTarget);
    if (item->buttonData.children.empty()) {
        setMenuState("menu");
        const std::string leaf = nameOf(item->buttonData);
        hideButtons(level, [weak, leaf] {
            if (auto self = weak.lock()) self->onSelect(leaf);
        });
        return;
    }
    if (!item->levelMade) createButtons(item->buttonData.children, item);
    // Must come before currentTarget is replaced, or the item would become its own parent and
    // "back" would never reach the root.
    item->parentTarget = currentTarget;
    currentTarget = item;
    // The icon turns to "back" only when the old level is gone; sliding blocks taps until then,
    // and showButtons takes the lock again.
    hideButtons(level, [weak, item] {
        auto self = weak.lock();
        if (!self) return;
        self->setMenuState("back");
        self->showButtons(item->buttons, {});
    });
}

}  // namespace zirvo
