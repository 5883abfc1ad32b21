/*
 * Turns a press into a change of the chord panel's state. A press runs from onPress through
 * onTouchIn to switchChord, which looks the panel up in a shared map of names, finds the toggle
 * that is on, switches it off and flips the pressed one; the "toggle" event follows, so listeners
 * see the new state. The app must have registered its panel before the first press, while creating
 * a toggle does not need it.
 */
#include "auxiliary/ZirvoUtils/ToggleButtonStrova.h"

#include <map>

#include "ZirvoUtils/KitMetrics.h"
#include "ZirvoUtils/environment.h"

namespace zirvo {

namespace {

std::map<std::string, std::shared_ptr<ChordPanel>>& panels() {
    static std::map<std::string, std::shared_ptr<ChordPanel>> p;
    return p;
}

using Row = std::vector<std::shared_ptr<ToggleButtonStrova>>;

// Positions count from 1; one outside the row gives null, so a row shorter than four is allowed.
std::shared_ptr<ToggleButtonStrova> at(const Row& row, int position) {
    if (position < 1 || static_cast<std::size_t>(position) > row.size()) return nullptr;
    return row[static_cast<std::size_t>(position - 1)];
}

bool on(const std::shared_ptr<ToggleButtonStrova>& t) {
    return t && t->isActive;
}

}  // namespace

void ChordPanels::registerPanel(const std::string& name, std::shared_ptr<ChordPanel> panel) {
    panels()[name] = std::move(panel);
}

std::shared_ptr<ChordPanel> ChordPanels::find(const std::string& name) {
    auto it = panels().find(name);
    return it == panels().end() ? nullptr : it->second;
}

void ChordPanels::reset() {
    panels().clear();
}

std::shared_ptr<ToggleButtonStrova> ToggleButtonStrova::create(
    const ToggleButtonStrovaParams& params) {
    auto b = std::make_shared<ToggleButtonStrova>();
    b->id = params.id;
    b->addDisplayStates(
        {{"active", params.active}, {"inactive", params.inactive}, {"disabled", params.disabled}});
    if (!params.text.empty()) {
        const float size = params.fontSize ? *params.fontSize : 32 * kit::deviceScale();
        b->text = engine::Text::create(params.text, kSystemFont, size);
        b->text->fill = kOffColor;
        b->insert(b->text);
        b->text->x = b->text->y = 0;
    }
    if (params.label) {
        b->insert(params.label);
        params.label->x = params.label->y = 0;
    }
    b->isEnabled = true;
    // Shows the "inactive" look, so it has to come after the display states were added.
    b->setState(false);
    return b;
}

bool ToggleButtonStrova::onPress(engine::TouchEvent& event) {
    onTouchIn(event);
    return true;
}

void ToggleButtonStrova::onTouchIn(engine::TouchEvent&) {
    if (!isEnabled) return;
    switchChord();
    dispatchEvent({.name = "toggle"});
}

// Pressing 7 while 2 is on: the search stops at position 2 with activeId 2, the normal row's
// second toggle goes off, and 7 goes on. Pressing the toggle that is already on skips the
// switching off and just turns it off, leaving none on.
void ToggleButtonStrova::switchChord() {
    auto panel = ChordPanels::find(kChordPanel);
    if (!panel) throw WidgetError(std::string("ToggleButtonStrova: cannot load ") + kChordPanel);
    const Row normal = panel->getBtnNormal(), small = panel->getBtnSmall();
    // Stays 1 when no toggle is on; switching toggle 1 off is then harmless, as it is off already.
    int activeId = 1;
    for (int p = 1; p <= 4; ++p) {
        if (on(at(small, p))) {
            activeId = at(small, p)->id;
            break;
        }
        if (on(at(normal, p))) {
            activeId = at(normal, p)->id;
            break;
        }
    }
    if (activeId != id) {
        if (activeId <= 4) {
            if (auto other = at(normal, activeId)) {
                other->setState(false);
                if (other->text) other->text->fill = kOffColor;
            }
        } else if (auto other = at(small, activeId - 4)) {
            // Ids 5 to 8 are positions 1 to 4 of the small row, so id 6 is its second toggle.
            other->setState(false);
        }
    }
    setState(!isActive);
    // Caption colours change in the normal row alone; ids above 4 keep the colour they have.
    if (text && id <= 4) text->fill = isActive ? kOnColor : kOffColor;
}

void ToggleButtonStrova::setState(bool flag) {
    isActive = flag;
    showStateIfAny(flag ? "active" : "inactive");
}

void ToggleButtonStrova::setEnabled(bool flag) {
    isEnabled = flag;
    // isActive is left untouched while disabled, so enabling again brings back the look the toggle
    // had.
    showStateIfAny(flag ? (isActive ? "active" : "inactive") : "disabled");
}

}  // namespace zirvo
