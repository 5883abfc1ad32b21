/*
 * Turns the toggle events of separate buttons into one exclusive choice. A tap reaches onToggle
 * through the listener set in addButton, which switches the other members off and emits
 * selectedChange. selectButton makes the same change from code and also emits, while selectIndex
 * sets the states silently. Both event paths get their direction by comparing the new index with
 * selectedIndex, which is then moved on.
 */
#include "ZirvoUtils/RadioGroup.h"

#include "engine/core/Log.h"

namespace zirvo {

std::shared_ptr<RadioGroup> RadioGroup::create() {
    return std::make_shared<RadioGroup>();
}

void RadioGroup::addButton(const RadioButtonRecord& record) {
    if (!record.displayObject) return;
    buttons[record.name] = record.displayObject;
    record.displayObject->index = record.index;
    // Members hold their group weakly: the group holds them, and a group
    // whose buttons never reached the stage would otherwise never be freed.
    std::weak_ptr<RadioGroup> weakGroup = std::static_pointer_cast<RadioGroup>(shared_from_this());
    // The kept record carries no button: the listener lives on that button, and a strong pointer
    // here would make the button own itself.
    RadioButtonRecord kept{record.name, nullptr, record.index};
    std::weak_ptr<ToggleButton> button = record.displayObject;
    record.displayObject->addEventListener("toggle", [weakGroup, kept, button](const WidgetEvent&) {
        auto b = button.lock();
        auto group = weakGroup.lock();
        if (!b || !group) return;
        RadioButtonRecord r = kept;
        r.displayObject = b;
        group->onToggle(r);
    });
}

// From selectedIndex 0, picking 2 gives "right", then 1 gives "left", and 1 again gives none.
// Without an index, selectedIndex stays as it was.
std::optional<std::string> RadioGroup::directionTo(const std::optional<int>& index) {
    if (!index) return std::nullopt;
    std::optional<std::string> direction;
    if (*index > selectedIndex) direction = "right";
    if (*index < selectedIndex) direction = "left";
    selectedIndex = *index;
    return direction;
}

void RadioGroup::onToggle(const RadioButtonRecord& r) {
    auto& b = r.displayObject;
    if (!enable) {
        b->setState(!b->isActive);  // undo the flip
        return;
    }
    if (!b->isActive) {
        b->setState(true);  // the selected member cannot be tapped off
        return;
    }
    for (auto& [name, other] : buttons)
        if (other != b) other->setState(false);
    SelectedChangeEvent e;
    e.button = b;
    e.buttonName = r.name;
    e.index = r.index;
    e.direction = directionTo(r.index);
    // A listener may drop the owner's last reference to the group; this one keeps it alive until
    // emit returns.
    auto keep = shared_from_this();
    selectedChange.emit(e);
}

void RadioGroup::selectButton(const std::string& name, bool initSelect) {
    auto it = buttons.find(name);
    if (it == buttons.end()) {
        engine::logWarning("RadioGroup: no member named " + name);
        return;
    }
    for (auto& [n, b] : buttons)
        b->setState(n == name);
    selected = name;
    SelectedChangeEvent e;
    e.button = it->second;
    e.buttonName = name;
    e.index = it->second->index;
    e.direction = directionTo(e.index);
    e.initSelect = initSelect;
    auto keep = shared_from_this();
    selectedChange.emit(e);
}

std::optional<std::string> RadioGroup::selectIndex(int index) {
    for (auto& [name, b] : buttons) {
        const bool on = b->index == index;
        b->setState(on);
        // When several members share the index, the last of them in name order is kept, as the map
        // is sorted. With no match, the former name stays.
        if (on) selected = name;
    }
    selectedIndex = index;
    return selected;
}

bool RadioGroup::setEnable(bool flag, const std::optional<std::string>& name,
                           const std::optional<std::string>& except) {
    enable = flag;
    if (name) {
        auto it = buttons.find(*name);
        if (it == buttons.end()) return false;
        it->second->isEnabled = flag;
        return true;
    }
    for (auto& [n, b] : buttons)
        if (!except || n != *except) b->isEnabled = flag;
    return true;
}

void RadioGroup::setVisible(bool flag) {
    for (auto& [name, b] : buttons)
        b->isVisible = flag;
}

void RadioGroup::removeButton(const std::string& name) {
    buttons.erase(name);
}

}  // namespace zirvo
