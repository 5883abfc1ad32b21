#pragma once
// The run time of the in-house layout tool. Screens drawn in the tool are
// shipped as layouts, OrvidGUI/<file>.gui:
//   {"resolution": "iPhone4", "atlases": ["non_compressable2_hd"],
//    "objects": [{"type": "Sprite", "Name": "moon", "X": -310, "Y": 40,
//                 "Width": 221, "Height": 221, "AlignHorizontal": "right",
//                 "source": "trang.png"}, ...]}
// X and Y are the top-left corner of an object's box in profile pixels,
// measured from its anchor: the left, middle or right edge of the screen
// ("AlignHorizontal", default "left") and the top, middle or bottom edge
// ("AlignVertical", default "top"). Types: "Sprite" (an atlas frame stretched
// to the box), "PointPlaceholder" (the box's centre), "RectanglePlaceholder"
// (the box), or a widget type with a definition, ZirvoUtils/<type>.widgetdef:
//   {"properties": {"normal": {"type": "DisplayObject", "setInConstructor": true}, ...}}
// whose properties the object gives by name. Resolution profiles,
// OrvidGUI/<name>.resolution, are {"width", "height", "type"}; the nearest one
// to the device is used, and layouts drawn for it are scaled when it is not
// an exact match.
//
// Files that cannot be read, objects that lack their box and types without a
// definition are left out with a log line; a frame that no loaded atlas holds
// is a packaging error (TextureError).
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ZirvoUtils/Widget.h"
#include "engine/display/DisplayObject.h"

namespace zirvo {

// The screen's configuration cannot be turned into a device size.
class OrvidError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct ResolutionProfile {
    std::string name;  // empty until a profile is chosen
    float width = 0, height = 0;
    std::string type;  // "SD", "HD", "SemiHD" or "HDL"
    bool smartLayout = false;
};

struct LayoutRequest {
    std::string name;                  // the cache key ("Sky")
    std::vector<std::string> layouts;  // layout files to try in order ("Sky_hd", "Sky_sd")
    bool useOriginalSize = false;      // no smart-layout scaling
};

struct PointPlaceholder {
    float x = 0, y = 0;
};
struct RectanglePlaceholder {
    float x = 0, y = 0, width = 0, height = 0;
};

// A built layout: a widget in device pixels from the screen's top-left
// corner, whose children are the layout's sprites and widgets in layout
// order, and whose every object (placeholders included) is published by name.
class LayoutGroup : public Widget {
  public:
    using Entry = std::variant<engine::ObjectPtr, PointPlaceholder, RectanglePlaceholder>;

    // The display object of that name; null for none or for a placeholder.
    engine::ObjectPtr object(const std::string& name) const;
    template <typename T>
    std::shared_ptr<T> get(const std::string& name) const {
        return std::dynamic_pointer_cast<T>(object(name));
    }
    std::optional<PointPlaceholder> point(const std::string& name) const;
    std::optional<RectanglePlaceholder> rectangle(const std::string& name) const;
    bool has(const std::string& name) const { return entries_.count(name) != 0; }
    const std::map<std::string, Entry>& entries() const { return entries_; }
    void publish(const std::string& name, Entry entry) { entries_[name] = std::move(entry); }

  private:
    std::map<std::string, Entry> entries_;
};
using LayoutGroupPtr = std::shared_ptr<LayoutGroup>;

// What the runtime reads of the screen to find the device's true size.
struct ScreenMetrics {
    std::string scaleMode;  // "letterbox", "zoomEven", or empty when unspecified
    float contentWidth = 0, contentHeight = 0;
    float visibleWidth = 0, visibleHeight = 0;  // the visible content size
    float originX = 0, originY = 0;             // the screen origin in content units
    float scaleX = 1, scaleY = 1;               // content units per device pixel
    // The running app's metrics (960 x 640 without one).
    static ScreenMetrics current(std::string scaleMode);
};

class OrvidUI {
  public:
    // Kept for the layout tool's sake; nothing reads it.
    struct SmartLayoutPolicy {
        std::string x, y, scale;
        float horizontalDockMargin = 0, verticalDockMargin = 0;
    };
    static const SmartLayoutPolicy smartLayoutPolicy;

    // Detects the device size once, from the engine configuration's scale
    // mode and the screen. Throws OrvidError "Unsupported scale type:<mode>"
    // or "Cannot determine true resolution".
    static void load(const std::string& scaleMode);
    static void load(const ScreenMetrics& screen);
    static bool loaded();
    static float detectedWidth();
    static float detectedHeight();

    // Reads the profiles and chooses the nearest to the device; the choice's
    // type becomes the texture manager's resolution type. Profiles that
    // cannot be read are left out.
    static void addSupportedResolutions(const std::vector<std::string>& names);
    static const ResolutionProfile& currentProfile();

    // Reads the widget definitions of the named types. A type without a
    // readable definition, or one this runtime cannot make, is left out.
    static void loadWidgetDefinitions(const std::vector<std::string>& names);
    static bool hasWidgetDefinition(const std::string& type);

    // Reads, scales and caches the request's layout once per request name;
    // false when none of its files is drawn for the current profile.
    static bool preloadGUI(const LayoutRequest& request);
    // A new layout group built from the cached layout, its atlases loaded;
    // null, with the line "Cannot load <name>", when there is no layout.
    // Throws TextureError for a sprite frame that no loaded atlas holds.
    static LayoutGroupPtr loadGUI(const LayoutRequest& request);

    // A new widget at the screen origin, scaled so that one unit inside it
    // is one device pixel: of the screen as it was when the device size was
    // detected, which a resized window letterboxes with the whole game.
    static LayoutGroupPtr createScreenCoordinateGroup();

    // "landscape" when the height is less than the width, else "portrait".
    static std::string getOrientation(float width, float height);
    static std::pair<float, float> changeOrientation(float width, float height) {
        return {height, width};
    }

    // Forgets the device size, profile, definitions and cache (tests).
    static void reset();
};

}  // namespace zirvo
