#pragma once
// Keeps one of several toggle buttons on. The members are not its children:
// they stay wherever their owner put them. The owner keeps the group; its
// members only point back to it.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ZirvoUtils/OOP.h"
#include "ZirvoUtils/ToggleButton.h"
#include "engine/core/Signal.h"
#include "engine/display/DisplayObject.h"

namespace zirvo {

struct RadioButtonRecord {
    std::string name;
    std::shared_ptr<ToggleButton> displayObject;
    std::optional<int> index;  // from 1
};

struct SelectedChangeEvent {
    std::shared_ptr<ToggleButton> button;
    std::string buttonName;
    std::optional<int> index;
    std::optional<std::string> direction;  // "right", "left" or none
    std::optional<bool> initSelect;        // only from selectButton
};

class RadioGroup : public engine::Group, public Object {
    ZIRVO_ROOT_CLASS(RadioGroup)

  public:
    static std::shared_ptr<RadioGroup> create();

    // Listens to the button's "toggle". A later record of the same name takes
    // the name over; the earlier button keeps acting on the group, as does a
    // removed one.
    void addButton(const RadioButtonRecord& record);
    // Switches the named member on and every other one off, and reports it.
    // A name that is no member changes nothing (and is logged).
    void selectButton(const std::string& name, bool initSelect = false);
    // Switches on every member of that index and off the others, without an
    // event; gives `selected`.
    std::optional<std::string> selectIndex(int index);
    // With a name: that member's isEnabled (false when there is none). Without:
    // every member but `except`. Looks do not change.
    bool setEnable(bool flag, const std::optional<std::string>& name = std::nullopt,
                   const std::optional<std::string>& except = std::nullopt);
    void setVisible(bool flag);
    void removeButton(const std::string& name);

    engine::Signal<const SelectedChangeEvent&> selectedChange;

    std::map<std::string, std::shared_ptr<ToggleButton>> buttons;
    bool enable = true;
    int selectedIndex = 0;
    std::optional<std::string> selected;

  private:
    void onToggle(const RadioButtonRecord& record);
    std::optional<std::string> directionTo(const std::optional<int>& index);
};

}  // namespace zirvo
