/*
 * Turns layout files into groups of placed display objects, fitted to the detected screen. load
 * works out the device size, addSupportedResolutions picks the profile nearest to it, and
 * preloadGUI parses the first layout made for that profile and caches it under the request's name.
 * loadGUI adds the alignment offsets once and builds a new group from the cache on each call. The
 * steps hand their results on through one shared state, so a profile must be chosen before a
 * layout can match, and widget definitions must be loaded before a layout that uses them is built.
 */
#include "ZirvoUtils/OrvidUI.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

#include <nlohmann/json.hpp>

#include "ZirvoUtils/ActionButton.h"
#include "ZirvoUtils/ActionZoomButton.h"
#include "ZirvoUtils/ExpandableButton.h"
#include "ZirvoUtils/KitMetrics.h"
#include "ZirvoUtils/TextureManager.h"
#include "ZirvoUtils/ToggleButton.h"
#include "ZirvoUtils/device.h"
#include "ZirvoUtils/utils.h"
#include "engine/core/Log.h"
#include "engine/platform/App.h"
#include "engine/system/Directories.h"
#include "engine/system/Files.h"
#include "engine/system/Json.h"
#include "engine/system/SafePath.h"

namespace zirvo {

namespace {

using nlohmann::json;

// One object of a layout as the runtime keeps it: its box changes in place
// (smart-layout scale once, alignment offsets at the first build).
struct LayoutObject {
    std::string type, name;
    float X = 0, Y = 0, Width = 0, Height = 0;
    std::string alignHorizontal, alignVertical;
    // Set when the smart layout has scaled the box, empty when the file's own size was kept.
    std::optional<float> orvidScaleX, orvidScaleY;
    json members;  // the source frame and the widget properties
};

struct CachedLayout {
    std::vector<std::string> atlases;
    std::vector<LayoutObject> objects;
    // True once the alignment offsets are part of X and Y; loadGUI reads it so that a second build
    // does not shift the objects again.
    bool alreadyLoaded = false;
};

struct PropertyDefinition {
    std::string type;  // "DisplayObject", "number", "string"
    // True passes the value to the widget's make function, false sets it as a field on the
    // finished widget.
    bool setInConstructor = false;
};
using WidgetDefinition = std::map<std::string, PropertyDefinition>;

struct State {
    bool loaded = false;
    float deviceWidth = 0, deviceHeight = 0;
    // Where that device's screen lay in content units when it was detected.
    float originX = 0, originY = 0, unitsPerPixelX = 1, unitsPerPixelY = 1;
    ResolutionProfile profile;
    std::map<std::string, WidgetDefinition> definitions;
    std::map<std::string, CachedLayout> cache;
};

State& state() {
    static State s;
    return s;
}

void ensureLoaded() {
    // Callers that never chose a scale mode get letterbox detection; an earlier load with another
    // mode is left as it is.
    if (!state().loaded) OrvidUI::load(ScreenMetrics::current("letterbox"));
}

// A number of a file as the runtime keeps it; nothing beyond the float range,
// which would become an infinite box or profile.
std::optional<float> asFloat(double v) {
    // The test is made on the double, before the cast: 1e39 is finite there but beyond the float
    // maximum of about 3.4e38, so it gives nothing.
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(v);
}

// Strict about the kind: a number written as text, such as "12", counts as missing here, while
// propertyValue accepts it for a widget property.
std::optional<float> numberMember(const json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return std::nullopt;
    return asFloat(it->get<double>());
}

std::string textMember(const json& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// ---- the widget factory: the kinds this runtime can make

using PropertyValue = std::variant<engine::ObjectPtr, double, std::string>;
using Properties = std::map<std::string, PropertyValue>;

// Typed access to the constructor properties. A missing key and a value of another kind read the
// same, as null, nothing or an empty text, so the make functions can fall back to their defaults.
// It holds a reference, so the map must outlive it.
struct Read {
    const Properties& p;
    engine::ObjectPtr object(const char* key) const {
        auto it = p.find(key);
        if (it == p.end()) return nullptr;
        const auto* o = std::get_if<engine::ObjectPtr>(&it->second);
        return o ? *o : nullptr;
    }
    std::optional<float> number(const char* key) const {
        auto it = p.find(key);
        if (it == p.end()) return std::nullopt;
        const auto* d = std::get_if<double>(&it->second);
        return d ? asFloat(*d) : std::nullopt;
    }
    std::string text(const char* key) const {
        auto it = p.find(key);
        if (it == p.end()) return {};
        const auto* s = std::get_if<std::string>(&it->second);
        return s ? *s : std::string();
    }
};

// How one widget type is made and changed afterwards. The keys of widgetKinds are the type names
// that layouts and definition files use, so a new kind needs its entry there before its definition
// is accepted.
struct WidgetKind {
    std::function<std::shared_ptr<Widget>(const Read&)> make;
    // Sets a field of a made widget; false when the kind has no such field.
    std::function<bool(Widget&, const std::string&, const PropertyValue&)> setField;
};

// Takes text values alone: a number or an object gives false, which loadGUI reports as an unknown
// field. disabledSound needs an ActionButton; on another kind of button the cast gives null and
// the result is false too.
bool setButtonField(Widget& w, const std::string& field, const PropertyValue& value) {
    auto* button = dynamic_cast<Button*>(&w);
    const auto* text = std::get_if<std::string>(&value);
    if (!button || !text) return false;
    if (field == "soundFx") {
        button->setSoundFx(*text);
        return true;
    }
    if (field == "disabledSound") {
        if (auto* action = dynamic_cast<ActionButton*>(&w)) {
            action->disabledSound = *text;
            return true;
        }
    }
    return false;
}

const std::map<std::string, WidgetKind>& widgetKinds() {
    static const std::map<std::string, WidgetKind> kinds{
        {"ActionButton",
         {[](const Read& r) -> std::shared_ptr<Widget> {
              ActionButtonParams p;
              p.normal = r.object("normal");
              p.active = r.object("active");
              p.disabled = r.object("disabled");
              p.text = r.text("text");
              p.font = r.text("font");
              // The parameter's own default stays when the layout gives no usable number.
              p.fontSize = r.number("fontSize").value_or(p.fontSize);
              p.xText = r.number("xText").value_or(p.xText);
              return ActionButton::create(p);
          },
          setButtonField}},
        {"ActionZoomButton",
         {[](const Read& r) -> std::shared_ptr<Widget> {
              ActionZoomButtonParams p;
              p.normal = r.object("normal");
              p.active = r.object("active");
              p.disabled = r.object("disabled");
              p.scale = r.number("scale").value_or(p.scale);
              p.text = r.text("text");
              p.font = r.text("font");
              p.fontSize = r.number("fontSize");
              p.labelOffsetX = r.number("labelOffsetX").value_or(0);
              p.labelOffsetY = r.number("labelOffsetY").value_or(0);
              p.shadowOffset = r.number("shadowOffset");
              p.activeLabel = r.object("activeLabel");
              p.label = r.object("label");
              return ActionZoomButton::create(p);
          },
          setButtonField}},
        {"ToggleButton",
         {[](const Read& r) -> std::shared_ptr<Widget> {
              ToggleButtonParams p;
              p.inactive = r.object("inactive");
              p.active = r.object("active");
              p.disabled = r.object("disabled");
              p.text = r.text("text");
              p.fontSize = r.number("fontSize");
              p.label = r.object("label");
              return ToggleButton::create(p);
          },
          setButtonField}},
        {"ExpandableButton",
         {[](const Read& r) -> std::shared_ptr<Widget> {
              ExpandableButtonParams p;
              p.zoomInNormal = r.object("zoomInNormal");
              p.zoomInActive = r.object("zoomInActive");
              p.zoomOutNormal = r.object("zoomOutNormal");
              p.zoomOutActive = r.object("zoomOutActive");
              return ExpandableButton::create(p);
          },
          setButtonField}},
    };
    return kinds;
}

// The value a layout gives a widget property: nothing for an absent or false
// member, an unscaled atlas sprite for a frame name, a number, or a text.
std::optional<PropertyValue> propertyValue(const json& members, const std::string& property,
                                           const PropertyDefinition& def) {
    // A member set to false reads as absent, so a layout can switch a property off. A value of
    // true survives just for text properties, where it becomes "true"; for numbers and display
    // objects it gives nothing.
    auto it = members.find(property);
    if (it == members.end() || it->is_null() || (it->is_boolean() && !it->get<bool>()))
        return std::nullopt;
    const json& v = *it;
    if (def.type == "DisplayObject") {
        if (!v.is_string() || v.get<std::string>().empty()) return std::nullopt;
        return PropertyValue(
            engine::ObjectPtr(TextureManager::getSprite(v.get<std::string>(), true)));
    }
    if (def.type == "number") {
        if (v.is_number()) return PropertyValue(v.get<double>());
        if (v.is_string()) {
            const std::string s = v.get<std::string>();
            char* end = nullptr;
            const double d = std::strtod(s.c_str(), &end);
            // The whole text must be a number: "12.5" gives 12.5, while "12px" stops at the p and
            // is refused. An empty text is caught by its own test, since strtod then ends on the
            // terminator as well, and an overflowing "1e999" by the finite check.
            if (!s.empty() && end && *end == '\0' && std::isfinite(d)) return PropertyValue(d);
        }
        return std::nullopt;
    }
    if (def.type == "string") {
        if (v.is_string()) return PropertyValue(v.get<std::string>());
        if (v.is_number()) return PropertyValue(numberToText(v.get<double>()));
        if (v.is_boolean()) return PropertyValue(std::string("true"));
        return std::nullopt;
    }
    return std::nullopt;
}

// Reads the atlases and the objects that are complete, and leaves the others out with a warning. A
// file without an object list still gives a layout, an empty one, so preloadGUI treats it as found
// and does not go on to the next file.
std::optional<CachedLayout> parseLayout(const json& file, const std::string& fileName) {
    CachedLayout layout;
    if (auto it = file.find("atlases"); it != file.end() && it->is_array()) {
        for (const json& a : *it) {
            if (a.is_string()) layout.atlases.push_back(a.get<std::string>());
        }
    }
    auto objects = file.find("objects");
    if (objects == file.end() || !objects->is_array()) {
        engine::logWarning("OrvidUI: " + fileName + " has no object list");
        return layout;
    }
    std::size_t index = 0;
    for (const json& o : *objects) {
        // Counted before the checks, so a warning gives the object's place in the file, starting
        // at 1, even after others were left out.
        ++index;
        const std::string where = fileName + " object " + std::to_string(index);
        if (!o.is_object()) {
            engine::logWarning("OrvidUI: " + where + " is not a record, left out");
            continue;
        }
        LayoutObject obj;
        obj.type = textMember(o, "type");
        obj.name = textMember(o, "Name");
        auto x = numberMember(o, "X"), y = numberMember(o, "Y");
        auto w = numberMember(o, "Width"), h = numberMember(o, "Height");
        if (obj.type.empty() || obj.name.empty() || !x || !y || !w || !h) {
            engine::logWarning("OrvidUI: " + where +
                               " lacks its type, Name, X, Y, Width or Height, left out");
            continue;
        }
        obj.X = *x;
        obj.Y = *y;
        obj.Width = *w;
        obj.Height = *h;
        obj.alignHorizontal = textMember(o, "AlignHorizontal");
        obj.alignVertical = textMember(o, "AlignVertical");
        // The full record is kept because the widget properties are looked up at build time, by
        // the definition of the type.
        obj.members = o;
        layout.objects.push_back(std::move(obj));
    }
    return layout;
}

}  // namespace

// ---- LayoutGroup

engine::ObjectPtr LayoutGroup::object(const std::string& name) const {
    // Null means either that the name is unknown or that it belongs to a placeholder; point and
    // rectangle tell their own kinds apart in the same way.
    auto it = entries_.find(name);
    if (it == entries_.end()) return nullptr;
    const auto* o = std::get_if<engine::ObjectPtr>(&it->second);
    return o ? *o : nullptr;
}

std::optional<PointPlaceholder> LayoutGroup::point(const std::string& name) const {
    auto it = entries_.find(name);
    if (it == entries_.end()) return std::nullopt;
    const auto* p = std::get_if<PointPlaceholder>(&it->second);
    return p ? std::optional<PointPlaceholder>(*p) : std::nullopt;
}

std::optional<RectanglePlaceholder> LayoutGroup::rectangle(const std::string& name) const {
    auto it = entries_.find(name);
    if (it == entries_.end()) return std::nullopt;
    const auto* r = std::get_if<RectanglePlaceholder>(&it->second);
    return r ? std::optional<RectanglePlaceholder>(*r) : std::nullopt;
}

// ---- ScreenMetrics

ScreenMetrics ScreenMetrics::current(std::string scaleMode) {
    ScreenMetrics m;
    m.scaleMode = std::move(scaleMode);
    auto* app = engine::App::current();
    if (!app) {
        // Without a running app the native size serves as both content and visible size, and the
        // origin and scale keep their initial values.
        m.contentWidth = m.visibleWidth = static_cast<float>(device().nativeWidth);
        m.contentHeight = m.visibleHeight = static_cast<float>(device().nativeHeight);
        return m;
    }
    auto& g = app->graphics();
    m.contentWidth = app->contentWidth();
    m.contentHeight = app->contentHeight();
    const engine::RectF visible = g.visibleArea();
    m.visibleWidth = visible.w;
    m.visibleHeight = visible.h;
    m.originX = visible.x;
    m.originY = visible.y;
    // One factor serves both axes, so pixels stay square when load divides by it.
    m.scaleX = m.scaleY = kit::contentScaleX();
    return m;
}

// ---- OrvidUI

const OrvidUI::SmartLayoutPolicy OrvidUI::smartLayoutPolicy{"align", "align", "even", 0, 0};

void OrvidUI::load(const std::string& scaleMode) {
    load(ScreenMetrics::current(scaleMode));
}

// Works out the device size first and writes the state last, so a mode or screen that makes it
// throw leaves the earlier detection untouched.
void OrvidUI::load(const ScreenMetrics& m) {
    auto& s = state();
    float w = 0, h = 0;
    if (m.scaleMode == "zoomEven") {
        w = m.visibleWidth / m.scaleX;
        h = m.visibleHeight / m.scaleY;
    } else if (m.scaleMode == "letterbox") {
        if (m.originX != 0) {
            // A visible area that starts left of the content has a negative origin, and the same
            // strip is counted on the right. With a content width of 320, an origin of -20 and 0.5
            // units per pixel, the width is (320 + 40) / 0.5 = 720 pixels.
            h = m.contentHeight / m.scaleY;
            w = (m.contentWidth - 2 * m.originX) / m.scaleX;
        } else if (m.originY != 0) {
            w = m.contentWidth / m.scaleX;
            // The same for strips above and below: the content height grows by twice the offset,
            // and the width comes from the content alone.
            h = (m.contentHeight - 2 * m.originY) / m.scaleY;
        } else if (m.scaleX == 1 && m.scaleY == 1) {
            // At one unit per pixel with no strips the content size already is the device size.
            w = m.contentWidth;
            h = m.contentHeight;
        } else {
            throw OrvidError("Cannot determine true resolution");
        }
    } else if (m.scaleMode.empty() || m.scaleMode == "unspecified") {
        w = m.contentWidth;
        h = m.contentHeight;
    } else {
        throw OrvidError("Unsupported scale type:" + m.scaleMode);
    }
    s.deviceWidth = w;
    s.deviceHeight = h;
    s.originX = m.originX;
    s.originY = m.originY;
    s.unitsPerPixelX = m.scaleX;
    s.unitsPerPixelY = m.scaleY;
    s.loaded = true;
    print("OrvidUI: detected device width = " + numberToText(w));
    print("OrvidUI: detected device height = " + numberToText(h));
    print("OrvidUI: orientation = " + getOrientation(w, h));
}

bool OrvidUI::loaded() {
    return state().loaded;
}

float OrvidUI::detectedWidth() {
    return state().deviceWidth;
}

float OrvidUI::detectedHeight() {
    return state().deviceHeight;
}

// Picks the profile with the smallest sum of width and height differences to the device. Profiles
// that cannot be read are skipped; when none is left, the current profile and the texture type
// stay as they were.
void OrvidUI::addSupportedResolutions(const std::vector<std::string>& names) {
    ensureLoaded();
    auto& s = state();
    const std::string orientation = getOrientation(s.deviceWidth, s.deviceHeight);
    std::optional<ResolutionProfile> best;
    float bestDistance = 0;
    for (const std::string& name : names) {
        auto file = utils::readResourceJson("OrvidGUI/" + name + ".resolution");
        std::optional<float> w, h;
        if (file && file->is_object()) {
            w = numberMember(*file, "width");
            h = numberMember(*file, "height");
        }
        if (!w || !h) {
            engine::logWarning("OrvidUI: resolution profile " + name + " left out: " +
                               (file ? std::string("no width and height") : file.error()));
            continue;
        }
        ResolutionProfile p;
        p.name = name;
        p.width = *w;
        p.height = *h;
        p.type = textMember(*file, "type");
        // Profiles may be written for either orientation: 640 x 960 on a landscape device is
        // compared as 960 x 640.
        if (getOrientation(p.width, p.height) != orientation) std::swap(p.width, p.height);
        const float distance =
            std::abs(p.width - s.deviceWidth) + std::abs(p.height - s.deviceHeight);
        // The strict comparison keeps the earlier name when two profiles are equally near.
        if (!best || distance < bestDistance) {
            best = p;
            bestDistance = distance;
        }
    }
    if (!best) {
        engine::logError("OrvidUI: no resolution profile could be read");
        return;
    }
    s.profile = *best;
    // A small difference counts as a match, and the device then takes the profile's size. A screen
    // of 2048 x 1530 against a profile of 2048 x 1536 differs by 6, so layouts are aligned to a
    // height of 1536 without scaling.
    if (bestDistance < 18) {
        s.profile.smartLayout = false;
        s.deviceWidth = s.profile.width;
        s.deviceHeight = s.profile.height;
        print("OrvidUI: Using resolution profile: " + s.profile.name + " (exact match)");
    } else {
        // Further apart, the detected size stays and preloadGUI scales the boxes instead.
        s.profile.smartLayout = true;
        print("OrvidUI: Using resolution profile: " + s.profile.name + " (smart layout)");
    }
    TextureManager::setResolutionType(s.profile.type);
}

// The reference points into the shared state, so it shows a profile chosen later as well. The name
// is empty until one has been chosen.
const ResolutionProfile& OrvidUI::currentProfile() {
    return state().profile;
}

void OrvidUI::loadWidgetDefinitions(const std::vector<std::string>& names) {
    auto& s = state();
    for (const std::string& name : names) {
        // Accepting just the names in widgetKinds is what lets loadGUI look up the kind of a
        // defined type without a test of its own.
        if (!widgetKinds().count(name)) {
            engine::logWarning("OrvidUI: no widget class " + name + ", its definition left out");
            continue;
        }
        auto file = utils::readResourceJson("ZirvoUtils/" + name + ".widgetdef");
        const json* props = nullptr;
        if (file && file->is_object()) {
            if (auto it = file->find("properties"); it != file->end() && it->is_object())
                props = &*it;
        }
        if (!props) {
            engine::logWarning("OrvidUI: widget definition " + name + " left out: " +
                               (file ? std::string("no properties") : file.error()));
            continue;
        }
        WidgetDefinition def;
        for (const auto& [property, p] : props->items()) {
            if (!p.is_object()) continue;
            PropertyDefinition d;
            // A property without a type gets an empty one, for which propertyValue gives nothing.
            d.type = textMember(p, "type");
            if (auto it = p.find("setInConstructor"); it != p.end() && it->is_boolean())
                d.setInConstructor = it->get<bool>();
            def[property] = d;
        }
        // Replaces an earlier definition of that name as a whole; the properties are not merged.
        s.definitions[name] = std::move(def);
    }
}

bool OrvidUI::hasWidgetDefinition(const std::string& type) {
    return state().definitions.count(type) != 0;
}

bool OrvidUI::preloadGUI(const LayoutRequest& request) {
    ensureLoaded();
    auto& s = state();
    print("OrvidUI: Preloading " + request.name);
    // The name alone is the key: a later request with the same name but other files or another
    // useOriginalSize gets the layout cached first.
    if (s.cache.count(request.name)) return true;

    std::optional<CachedLayout> chosen;
    for (const std::string& fileName : request.layouts) {
        auto file = utils::readResourceJson("OrvidGUI/" + fileName + ".gui");
        if (!file) {
            engine::logWarning("OrvidUI: \tcannot read " + fileName + ": " + file.error());
            continue;
        }
        if (!file->is_object()) {
            engine::logWarning("OrvidUI: \t" + fileName + " is not a layout");
            continue;
        }
        // Until a profile is chosen nothing matches. After that the order of request.layouts
        // decides, as the first file for the profile ends the search.
        if (s.profile.name.empty() || textMember(*file, "resolution") != s.profile.name) continue;
        chosen = parseLayout(*file, fileName);
        print("OrvidUI: \tUse " + fileName + " for " + request.name);
        break;
    }
    if (!chosen) {
        print("OrvidUI: \tCannot find a matching layout");
        return false;
    }
    // Scaling works on the copy that goes into the cache, so it happens once per layout. It has to
    // come before loadGUI adds the alignment offsets, which are in device size already: at a scale
    // of 0.5 a right-aligned X of -200 becomes -100 and then, on a width of 960, 860. The other
    // order would give 380.
    if (s.profile.smartLayout && !request.useOriginalSize) {
        print("OrvidUI: \tPerforming smart layout");
        const auto scale = static_cast<float>(device().resourceScale);
        for (LayoutObject& o : chosen->objects) {
            o.X *= scale;
            o.Y *= scale;
            o.Width *= scale;
            o.Height *= scale;
            o.orvidScaleX = o.orvidScaleY = scale;
        }
    }
    s.cache[request.name] = std::move(*chosen);
    return true;
}

LayoutGroupPtr OrvidUI::loadGUI(const LayoutRequest& request) {
    if (!preloadGUI(request)) {
        engine::logError("Cannot load " + request.name);
        return nullptr;
    }
    auto& s = state();
    CachedLayout& layout = s.cache.at(request.name);
    // Loaded on each build and before the first sprite is asked for, since the objects below take
    // their frames from the atlases.
    for (const std::string& atlas : layout.atlases)
        TextureManager::loadAtlas(atlas);

    // The offsets go into the cache once, before anything can fail, so a
    // later build never adds them twice.
    if (!layout.alreadyLoaded) {
        // X and Y are offsets from the aligned edge or the middle. On a width of 960, "center"
        // turns -50 into 430 and "right" turns -100 into 860; other texts, the empty one included,
        // keep the distance from the left or top.
        for (LayoutObject& o : layout.objects) {
            if (o.alignHorizontal == "center") o.X += s.deviceWidth / 2;
            if (o.alignHorizontal == "right") o.X += s.deviceWidth;
            if (o.alignVertical == "center") o.Y += s.deviceHeight / 2;
            if (o.alignVertical == "bottom") o.Y += s.deviceHeight;
        }
        layout.alreadyLoaded = true;
    }

    auto group = createScreenCoordinateGroup();
    for (const LayoutObject& o : layout.objects) {
        engine::ObjectPtr display;
        if (o.type == "Sprite") {
            auto sprite = TextureManager::getSprite(textMember(o.members, "source"), true);
            // Records the ratio of the box to the unscaled frame: a frame of 200 in a box of 100
            // gives 0.5. A frame without size is skipped, which avoids a division by zero.
            if (sprite->width() > 0) sprite->spriteScaleX = o.Width / sprite->width();
            if (sprite->height() > 0) sprite->spriteScaleY = o.Height / sprite->height();
            sprite->sprite = textMember(o.members, "source");
            display = sprite;
        } else if (o.type == "PointPlaceholder") {
            // A point stands for the middle of its box: X = 100 with a width of 40 gives 120.
            // Placeholders are published by name but put nothing on the display.
            group->publish(o.name, PointPlaceholder{o.X + o.Width / 2, o.Y + o.Height / 2});
            continue;
        } else if (o.type == "RectanglePlaceholder") {
            group->publish(o.name, RectanglePlaceholder{o.X, o.Y, o.Width, o.Height});
            continue;
        } else {
            auto def = s.definitions.find(o.type);
            if (def == s.definitions.end()) {
                engine::logWarning("OrvidUI: " + request.name + ": unknown type " + o.type +
                                   " of " + o.name + ", left out");
                continue;
            }
            Properties params, fields;
            for (const auto& [property, d] : def->second) {
                // Sorts the given values by the moment they are needed; a property the layout
                // leaves out goes into neither map, so the widget's own default applies.
                if (auto v = propertyValue(o.members, property, d))
                    (d.setInConstructor ? params : fields)[property] = std::move(*v);
            }
            // at cannot fail here, because loadWidgetDefinitions stores no definition for a type
            // outside widgetKinds.
            const WidgetKind& kind = widgetKinds().at(o.type);
            std::shared_ptr<Widget> widget;
            try {
                widget = kind.make(Read{params});
            } catch (const WidgetError& e) {
                engine::logWarning("OrvidUI: " + request.name + ": " + o.name +
                                   " left out: " + e.what());
                continue;
            }
            for (const auto& [field, value] : fields) {
                // An unknown field is reported but does not cost the widget, which is already
                // made.
                if (!kind.setField(*widget, field, value))
                    engine::logWarning("OrvidUI: " + o.type + " has no field " + field);
            }
            display = widget;
        }
        group->insert(display);
        display->name = o.name;
        // An object without own size keeps its scale rather than dividing by zero.
        if (display->width() > 0) display->xScale = o.Width / display->width();
        // Both scales are set before the alignment, which places the object by its edges and so
        // depends on its final size.
        if (display->height() > 0) display->yScale = o.Height / display->height();
        // The box is in the group's units while the edges are given in content units. With the
        // group at -20 and 0.5 units per pixel, X = 100 becomes -20 + 100 * 0.5 = 30.
        const engine::Point corner = group->localToContent({o.X, o.Y});
        Widget::align(*display, Edges{.top = corner.y, .left = corner.x});
        group->publish(o.name, display);
    }
    return group;
}

LayoutGroupPtr OrvidUI::createScreenCoordinateGroup() {
    // The screen the device size was detected on: layouts are aligned to it,
    // so a window resized since shows them letterboxed with the rest.
    ensureLoaded();
    const auto& s = state();
    auto group = std::make_shared<LayoutGroup>();
    // The group maps device pixels to content units, so its children can use layout coordinates
    // directly and (0, 0) falls on the corner of the detected screen.
    group->x = s.originX;
    group->y = s.originY;
    group->xScale = s.unitsPerPixelX;
    group->yScale = s.unitsPerPixelY;
    return group;
}

std::string OrvidUI::getOrientation(float width, float height) {
    // A square screen counts as portrait.
    return height < width ? "landscape" : "portrait";
}

// Drops the detected screen, the profile, the widget definitions and the cached layouts together.
// The next use detects the screen again as letterbox, but profiles and definitions must be loaded
// anew before a layout can be built with them.
void OrvidUI::reset() {
    state() = State{};
}

}  // namespace zirvo
