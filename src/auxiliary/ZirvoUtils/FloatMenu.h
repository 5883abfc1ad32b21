#pragma once
// The floating menu both floating menu buttons are made of: a menu button
// that unfolds a column of item buttons with label bubbles beside them, one
// level at a time. Its icon tells what a tap does: "menu" opens the root
// level, "close" folds it, "back" goes up one level. Choosing a leaf folds
// the menu and reports the leaf by an event of its name.
//
// The two buttons differ only in their look (FloatMenuLook, data) and in
// what their using app supplies (FloatMenuParts). Menus are rows of data, one
// list per mode (resources/ZirvoUtils/float_menus.json).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ZirvoUtils/ActionZoomButton.h"
#include "engine/core/Signal.h"

namespace zirvo {

struct FloatMenuRow {
    std::string name;                    // a leaf's name is the name of its event
    std::string label;                   // the caption (a text key or the text, by look)
    std::string sprite;                  // atlas frame of the icon
    std::string soundFx;                 // copied to the item button
    std::vector<FloatMenuRow> children;  // a sub-level of the same form
    // Where present, they give the caption key and the name at the moment
    // of showing or choosing.
    std::function<std::string()> getLabel, getName;
};
using FloatMenuRows = std::vector<FloatMenuRow>;
// Mode -> the menu's root level.
using FloatMenus = std::map<std::string, FloatMenuRows>;

// The menus of one manager from the JSON of float_menus.json (mode -> rows);
// a row without a name or a sprite is left out with a log line.
FloatMenus floatMenusFromJson(const nlohmann::json& modes, const std::string& owner);
// The menus filed under the owner's name in resources/ZirvoUtils/float_menus.json;
// none, with a log line, when the file has none.
FloatMenus readFloatMenus(const std::string& owner);

// What the using app supplies.
struct FloatMenuMetrics {
    double deviceScale = 1;
    std::string resolutionType = "hd";
};
struct FloatMenuParts {
    std::function<FloatMenuMetrics()> device;
    // A nine-slice image of the path, cut at `inset` of its size on each side.
    std::function<engine::ObjectPtr(const std::string& path, float inset)> nineSlice;
    // The text of a caption key.
    std::function<std::string(const std::string& key)> strings;
};
// The library's own: its device metrics (device empty), sliced images and
// the localizer (a key without a text shows as itself).
FloatMenuParts defaultFloatMenuParts();

// What a floating menu button keeps for the run: its using app's parts and
// its menus, read from the file on first use.
class FloatMenuShared {
  public:
    explicit FloatMenuShared(std::string owner) : owner_(std::move(owner)) {}
    FloatMenus& menus() {
        if (!menus_) menus_ = readFloatMenus(owner_);
        return *menus_;
    }
    // Back to the defaults and the file's menus.
    void reset() {
        parts = defaultFloatMenuParts();
        menus_.reset();
    }
    FloatMenuParts parts = defaultFloatMenuParts();

  private:
    std::string owner_;
    std::optional<FloatMenus> menus_;
};

// How a variant looks, as data. Lengths are design units.
struct FloatMenuLook {
    struct Picture {
        std::string name;
        bool looseImage = false;  // a picture file rather than an atlas frame
        bool appScale = false;    // the frame unscaled, times deviceScale
    };
    bool menuFromRightEdge = false;  // x measured from the content's right edge
    float menuX = 0, menuY = 0;
    Picture menuImage, itemImage;
    std::map<std::string, Picture> icons;  // "menu", "close", "back"
    bool columnAtMenuX = false;
    // Shown y of item i: yDirection * first + (i - 1) * step, the step also
    // times yDirection when stepFollowsDirection. In units of the menu
    // button's height when sizeUnits, else design units.
    float firstY = 0, stepY = 0;
    bool stepFollowsDirection = true, sizeUnits = false;
    bool captionIsKey = true;  // the label is looked up in strings
    float fontSize = 20;
    bool fontHalvedAtSd = true;  // at "sd" (the bubble's gap and margin always are)
    // The bubble: a nine-slice picture refitted at every showing, or a plain
    // picture fitted once.
    bool bubbleNineSlice = true;
    std::string bubbleImage;      // may hold "{res}" for the resolution type
    float bubbleHeightScale = 1;  // times deviceScale
    bool captionFromRightEdge = false;
    float captionX = 0, captionY = 0;  // inside the bubble
};

class FloatMenuItem;
using FloatMenuItemPtr = std::shared_ptr<FloatMenuItem>;

// One item: its button, its row and its bubble, and the level under it.
class FloatMenuItem {
  public:
    std::shared_ptr<ActionZoomButton> button;
    FloatMenuRow buttonData;
    std::shared_ptr<engine::Text> labelObject;
    engine::ObjectPtr nameBg;
    std::shared_ptr<engine::Group> name;  // the bubble: background and caption
    engine::ObjectPtr icon;
    // The sub-level, once opened, and the owner of the level this item is
    // in (null: the manager).
    std::vector<FloatMenuItemPtr> buttons;
    bool levelMade = false;
    std::weak_ptr<FloatMenuItem> parentTarget;
};

struct FloatMenuEvent {
    std::string name;  // "openMenu", "closeMenu", "showButton", "hideButton" or a leaf
    std::string buttonName;
    std::shared_ptr<ActionZoomButton> targetButton;
};

class FloatMenu : public Widget {
  public:
    static constexpr double kSlideOutMs = 200, kSettleMs = 100, kSlideInMs = 300;
    static constexpr double kBubbleMs = 100, kSpinMs = 300;

    void onMenuPress();
    void openMenu(std::function<void()> callback = {});
    void closeMenu(std::function<void()> callback = {});
    // Stores the state, shows its icon and spins it in from 180 degrees.
    void setMenuState(const std::string& state);
    // Makes an owner's level (null: the root) once, hidden.
    void createButtons(const FloatMenuRows& rows, const FloatMenuItemPtr& owner);
    void showButtons(const std::vector<FloatMenuItemPtr>& level, std::function<void()> callback);
    void hideButtons(const std::vector<FloatMenuItemPtr>& level, std::function<void()> callback);
    // The event named after a chosen leaf.
    void onSelect(const std::string& name);
    void updateButtons() {}
    void updateLanguage() {}

    engine::Signal<const FloatMenuEvent&> menuEvents;

    std::string mode;
    std::shared_ptr<ActionZoomButton> btnMenu;
    std::shared_ptr<Widget> menuIcons;
    std::string state = "menu";
    float xDirection = 1, yDirection = 1;
    float size = 0;
    FloatMenuItemPtr currentTarget;         // null: the manager's own root level
    std::vector<FloatMenuItemPtr> buttons;  // the root level
    bool rootMade = false;
    // A level slides: the menu button and the items take no taps.
    bool sliding = false;

  protected:
    FloatMenu() : Widget(true) {}
    // A closed manager of the variant T (its menus, look and parts) for the mode.
    template <typename T>
    static std::shared_ptr<T> make(const std::string& modeKey) {
        auto m = std::make_shared<T>();
        auto& menus = T::menus();
        auto it = menus.find(modeKey);
        m->build(modeKey, it == menus.end() ? nullptr : &it->second, T::look(), T::parts());
        return m;
    }
    // Throws WidgetError when rows is null or empty (a mode without a menu).
    void build(const std::string& modeKey, const FloatMenuRows* rows, FloatMenuLook look,
               FloatMenuParts parts);

  private:
    std::vector<FloatMenuItemPtr>& levelOf(const FloatMenuItemPtr& owner);
    void onItemTap(const FloatMenuItemPtr& item);
    engine::ObjectPtr picture(const FloatMenuLook::Picture& p) const;
    std::string captionOf(const FloatMenuRow& row) const;
    static std::string nameOf(const FloatMenuRow& row);
    float shownY(std::size_t i) const;
    void fitBubble(FloatMenuItem& item);
    void emit(FloatMenuEvent e);
    void setSliding(bool on);

    FloatMenuLook look_;
    FloatMenuParts parts_;
    FloatMenuMetrics metrics_;
    FloatMenuRows rows_;
    float columnX_ = 0;
    engine::TweenHandle spin_;
};

}  // namespace zirvo
