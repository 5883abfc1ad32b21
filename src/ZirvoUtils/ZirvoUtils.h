#pragma once
// The entry of the in-house library. `ZirvoUtils::load` brings the library
// up in its fixed order; what the library changes of the engine is how its
// helpers behave from then on:
// - display groups: removal is idempotent and marks the object destroyed,
//   `removeAllChildren` empties a group (the engine's own behaviour);
// - fonts: `getFont` names a font as the platform needs it, and
//   `mapNativeFont` maps the font of a native text to the font files;
// - timers: every timer goes through the managed set (ManagedTimers.h);
// - images: `newImage` scales every image by the start-up resource scale.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/display/DisplayObject.h"
#include "engine/system/Directories.h"

namespace zirvo {

// Modules of the game that load at their place in the library's order; the
// start-up hands them in (empty ones are skipped).
struct LibraryModules {
    std::function<void()> soundLayer;      // after the environment
    std::function<void()> textureManager;  // after the utilities
    std::function<void()> layoutRuntime;   // after the texture manager
    std::function<void()> widgets;         // after the layout runtime
};

class ZirvoUtils {
  public:
    // In this order: the class system, the environment and device metrics,
    // the sound layer, the utilities, the texture manager, the layout
    // runtime, the widgets, autoLocalization, then fonts, managed timers and
    // the image scale. Runs once; later calls do nothing.
    static void load(double contentWidth, double contentHeight, const LibraryModules& modules = {});
    static bool loaded();
    // Forgets everything the library holds for the run (tests start clean).
    static void reset();
};

// On Android the name with ".otf" appended; elsewhere the name unchanged.
std::string getFont(std::string name);

// The font of a native text: the system fonts unchanged; otherwise a ".ttf"
// ending is dropped and, on Android, "res/font/" put before the name.
std::string mapNativeFont(std::string font);

// An image of a picture file (resource folder unless told otherwise) at its
// own size, scaled by the resource scale taken when the library loaded; null
// when the picture cannot be read.
std::shared_ptr<engine::Image> newImage(std::string_view file,
                                        engine::BaseDir baseDir = engine::BaseDir::Resource);
// The same without the scale.
std::shared_ptr<engine::Image> originNewImage(std::string_view file,
                                              engine::BaseDir baseDir = engine::BaseDir::Resource);

}  // namespace zirvo
