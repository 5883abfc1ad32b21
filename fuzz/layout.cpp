// Layouts, resolution profiles and widget definitions are files the layout
// tool writes and the game reads. Every byte string in each of those places
// must build a screen or be left out with a log line; only a frame that no
// atlas holds stops the build, as a packaging error.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "Scratch.h"
#include "ZirvoUtils/OrvidUI.h"
#include "ZirvoUtils/TextureManager.h"
#include "ZirvoUtils/ZirvoUtils.h"
#include "ZirvoUtils/utils.h"
#include "engine/system/Directories.h"
#include "engine/system/Files.h"
#include "engine/system/Json.h"

using nlohmann::json;
using zirvo::LayoutGroupPtr;
using zirvo::OrvidUI;

namespace {

const char* const kKinds[] = {"ActionButton", "ActionZoomButton", "ToggleButton",
                              "ExpandableButton"};

void require(bool ok) {
    if (!ok) __builtin_trap();
}

bool same(float a, float b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

json object(const char* type, const char* name, json extra = json::object()) {
    json o = {{"type", type},
              {"Name", name},
              {"X", 10},
              {"Y", -20},
              {"Width", 80},
              {"Height", 40},
              {"AlignHorizontal", "center"}};
    o.update(extra);
    return o;
}

void link(const Scratch& to, const char* name) {
    std::filesystem::create_directory_symlink(std::filesystem::path(KEYLARK_RESOURCE_DIR) / name,
                                              to / name);
}

std::string shipped(const std::string& name) {
    return engine::Files::read(std::filesystem::path(KEYLARK_RESOURCE_DIR) / name).value();
}

// Two folders over the game's own pictures: `game` with its profile and
// widget definitions, `widgets` whose definitions are the input.
struct Folders {
    Scratch game, widgets;
    Folders();
};

Folders::Folders() {
    silenceLog();
    zirvo::setPrintEnabled(false);
    const std::string profile = shipped("OrvidGUI/iPhone4.resolution");
    for (const Scratch* s : {&game, &widgets}) {
        link(*s, "gfx");
        require(s->write("OrvidGUI/iPhone4.resolution", profile));
    }
    link(game, "ZirvoUtils");
    // A layout drawn for the profile under test.
    json onFuzz = engine::Json::parse(shipped("OrvidGUI/Setting_hd.gui")).value();
    onFuzz["resolution"] = "Fuzz";
    onFuzz["objects"].push_back(object("Sprite", "moon", {{"source", "trang.png"}}));
    require(game.write("OrvidGUI/OnFuzz.gui", onFuzz.dump()));
    // One widget of each kind, its values of mixed types.
    const json screen = {
        {"resolution", "iPhone4"},
        {"atlases", {"compressable1_hd"}},
        {"objects",
         {object("ActionButton", "play",
                 {{"normal", "btn_back.png"},
                  {"active", "btn_close.png"},
                  {"text", "Play"},
                  {"fontSize", "18"},
                  {"xText", 4},
                  {"disabledSound", "no.wav"},
                  {"soundFx", 3}}),
          object("ActionZoomButton", "zoom",
                 {{"normal", "btn_credits.png"},
                  {"scale", 1.2},
                  {"text", 7},
                  {"label", "btn_back.png"},
                  {"shadowOffset", "x"}}),
          object("ToggleButton", "sound",
                 {{"inactive", "btn_cancel.png"}, {"active", "btn_close.png"}, {"text", true}}),
          object("ExpandableButton", "more",
                 {{"zoomInNormal", "btn_back.png"},
                  {"zoomInActive", "btn_close.png"},
                  {"zoomOutNormal", "btn_cancel.png"},
                  {"zoomOutActive", false}})}}};
    require(widgets.write("OrvidGUI/Widgets.gui", screen.dump()));

    engine::Directories::setResource(game.path());
    // A screen that no profile matches exactly, so layouts are scaled.
    zirvo::ZirvoUtils::load(800, 480);
    for (const char* a :
         {"compressable1", "compressable2", "non_compressable1", "non_compressable2"})
        require(zirvo::TextureManager::loadAtlas(a, true) != nullptr);
}

const Folders& folders() {
    static const Folders f;
    return f;
}

void start(const Scratch& dir) {
    engine::Directories::setResource(dir.path());
    zirvo::TextureManager::setResolutionType("HD");
    OrvidUI::reset();
    zirvo::ScreenMetrics m;
    m.scaleMode = "letterbox";
    m.contentWidth = m.visibleWidth = 800;
    m.contentHeight = m.visibleHeight = 480;
    OrvidUI::load(m);
}

LayoutGroupPtr build(const zirvo::LayoutRequest& request) {
    try {
        return OrvidUI::loadGUI(request);
    } catch (const zirvo::TextureError&) {
        return nullptr;
    }
}

// A layout built twice from its cache gives the same screen.
void buildTwice(const zirvo::LayoutRequest& request) {
    LayoutGroupPtr a = build(request);
    if (!a) return;
    LayoutGroupPtr b = build(request);
    require(b && b != a && b->numChildren() == a->numChildren());
    require(b->entries().size() == a->entries().size());
    for (const auto& [name, entry] : a->entries()) {
        if (auto p = a->point(name)) {
            auto q = b->point(name);
            require(q && same(p->x, q->x) && same(p->y, q->y));
        } else if (auto r = a->rectangle(name)) {
            auto s = b->rectangle(name);
            require(s && same(r->x, s->x) && same(r->y, s->y) && same(r->width, s->width) &&
                    same(r->height, s->height));
        } else {
            require(b->object(name) != nullptr);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Folders& f = folders();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> kinds(std::begin(kKinds), std::end(kKinds));

    // The bytes as a layout for the game's profile.
    require(f.game.write("OrvidGUI/Fuzz.gui", bytes));
    start(f.game);
    OrvidUI::addSupportedResolutions({"iPhone4"});
    OrvidUI::loadWidgetDefinitions(kinds);
    buildTwice({"Fuzz", {"Missing", "Fuzz"}});

    // The bytes as a resolution profile, and a layout drawn for it.
    require(f.game.write("OrvidGUI/Fuzz.resolution", bytes));
    start(f.game);
    OrvidUI::addSupportedResolutions({"Fuzz"});
    const zirvo::ResolutionProfile& p = OrvidUI::currentProfile();
    if (!p.name.empty()) {
        require(p.name == "Fuzz" && std::isfinite(p.width) && std::isfinite(p.height));
        require(std::isfinite(OrvidUI::detectedWidth()) &&
                std::isfinite(OrvidUI::detectedHeight()));
        buildTwice({"OnFuzz", {"OnFuzz"}});
    }

    // The bytes as the definition of every widget kind.
    for (const char* kind : kKinds)
        require(f.widgets.write(std::string("ZirvoUtils/") + kind + ".widgetdef", bytes));
    start(f.widgets);
    OrvidUI::addSupportedResolutions({"iPhone4"});
    OrvidUI::loadWidgetDefinitions(kinds);
    buildTwice({"Widgets", {"Widgets"}});
    return 0;
}
