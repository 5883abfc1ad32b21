/*
 * Composes widget faces from gradient rectangles, circles and text, so that a few colour sets
 * serve many widgets. A colour set goes into the plate builder, whose groups become the normal,
 * lit or disabled pictures of buttons, pads and toggles. A placement helper inserts an object into
 * its parent and then sets its position. The icon helper instead takes sprites from a texture
 * atlas, which has to be loaded first.
 */
#pragma once
// The faces the auxiliary widgets are shown with, in the game's one look (a
// night sky over water, soft glow, rounded shapes): shared by the gallery
// (build/tools/aux_gallery) and the widgets' headless pictures.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZirvoUtils/Button.h"
#include "ZirvoUtils/SlideBar.h"
#include "ZirvoUtils/TextureManager.h"
#include "ZirvoUtils/environment.h"
#include "auxiliary/ZirvoUtils/ToggleButtonStrova.h"

namespace auxpictures {

// The top and bottom colours are the ends of a plate's gradient. The stroke colour serves twice,
// as the outline and, at an alpha of 0.18, as the glow around it.
struct Look {
    engine::Color top, bottom, stroke;
};
inline const Look kIdle{
    {0.36f, 0.52f, 0.92f, 1}, {0.20f, 0.31f, 0.66f, 1}, {0.62f, 0.74f, 1, 0.9f}};
inline const Look kLit{{1, 0.86f, 0.45f, 1}, {0.93f, 0.64f, 0.22f, 1}, {1, 0.95f, 0.75f, 1}};
inline const Look kTeal{{0.35f, 0.85f, 0.88f, 1}, {0.12f, 0.55f, 0.66f, 1}, {0.7f, 1, 1, 0.9f}};
inline const Look kDim{
    {0.38f, 0.40f, 0.46f, 1}, {0.27f, 0.29f, 0.34f, 1}, {0.5f, 0.52f, 0.58f, 0.8f}};

// A rounded, softly lit plate with an optional caption.
inline std::shared_ptr<engine::Group> plate(const Look& look, float w, float h,
                                            const std::string& text = {}, float radius = 16,
                                            float size = 22) {
    // The glow is 12 larger in both directions, so it shows 6 on each side, and its radius grows
    // by the same 6 to keep the corners concentric. A 170 by 50 plate with radius 14 gets a glow
    // of 182 by 62 with radius 20.
    auto g = engine::Group::create();
    auto glow = engine::Rect::create(w + 12, h + 12, radius + 6);
    glow->fill = {look.stroke.r, look.stroke.g, look.stroke.b, 0.18f};
    g->insert(glow);
    auto r = engine::Rect::create(w, h, radius);
    r->gradient = engine::Gradient{look.top, look.bottom};
    r->stroke = look.stroke;
    r->strokeWidth = 2;
    g->insert(r);
    if (!text.empty()) {
        auto t = engine::Text::create(text, zirvo::kSystemFontBold, size);
        t->fill = {1, 1, 1, 1};
        g->insert(t);
    }
    return g;
}

template <typename T>
std::shared_ptr<T> put(engine::Group& parent, const std::shared_ptr<T>& o, float x, float y) {
    parent.insert(o);
    o->x = x;
    o->y = y;
    return o;
}

inline void caption(engine::Group& parent, const std::string& s, float x, float y,
                    float size = 16) {
    auto t = engine::Text::create(s, zirvo::kSystemFont, size);
    t->fill = {0.70f, 0.76f, 0.95f, 1};
    put(parent, t, x, y);
}

// The sky over water, a faint moon and a rounded panel.
inline void nightBackdrop(engine::Group& parent, float panelWidth, float panelHeight,
                          float panelY) {
    // Rectangles are placed by their centre: 960 by 640 at (480, 320) fills the content area, and
    // the water, 90 high at 595, reaches from 550 to the bottom edge at 640.
    auto sky = engine::Rect::create(960, 640);
    sky->gradient = engine::Gradient{{0.03f, 0.05f, 0.16f, 1}, {0.12f, 0.16f, 0.36f, 1}};
    put(parent, sky, 480, 320);
    auto moon = engine::Circle::create(60);
    moon->fill = {0.95f, 0.92f, 0.75f, 0.12f};
    put(parent, moon, 870, 90);
    auto water = engine::Rect::create(960, 90);
    water->gradient = engine::Gradient{{0.10f, 0.22f, 0.42f, 1}, {0.04f, 0.08f, 0.20f, 1}};
    put(parent, water, 480, 595);
    auto panel = engine::Rect::create(panelWidth, panelHeight, 28);
    panel->fill = {0.10f, 0.14f, 0.28f, 0.78f};
    panel->stroke = {0.55f, 0.65f, 0.95f, 0.45f};
    panel->strokeWidth = 2;
    put(parent, panel, 480, panelY);
}

// A slider's track, golden fill (400 long) and glowing round handle.
inline zirvo::SlideBarParams sliderFaces() {
    auto fill = engine::Group::create();
    auto bar = engine::Rect::create(400, 14, 7);
    bar->gradient = engine::Gradient{{1, 0.88f, 0.5f, 1}, {0.95f, 0.62f, 0.2f, 1}};
    fill->insert(bar);
    // The track is 12 longer and 10 higher than the fill, which leaves a rim of 6 at the ends and
    // 5 above and below.
    auto track = engine::Rect::create(412, 24, 12);
    track->fill = {0.05f, 0.07f, 0.18f, 0.9f};
    track->stroke = {0.55f, 0.65f, 0.95f, 0.6f};
    track->strokeWidth = 2;
    auto thumb = engine::Group::create();
    auto glow = engine::Circle::create(22);
    glow->fill = {1, 0.9f, 0.6f, 0.25f};
    thumb->insert(glow);
    auto knob = engine::Circle::create(14);
    knob->fill = {1, 0.97f, 0.88f, 1};
    thumb->insert(knob);
    return {.background = track, .processBar = fill, .thumbBar = thumb};
}

// An atlas icon on an atlas disc.
inline engine::GroupPtr iconOn(const std::string& disc, const std::string& icon) {
    auto item = engine::Group::create();
    item->insert(zirvo::TextureManager::getSprite(disc));
    item->insert(zirvo::TextureManager::getSprite(icon));
    return item;
}

// A pad of a multitouch container: lit while a finger holds it.
class Pad : public zirvo::Button {
  public:
    Pad() : Button(true) {}
    static std::shared_ptr<Pad> create(const std::string& text, std::function<void()> action = {}) {
        auto p = std::make_shared<Pad>();
        p->action_ = std::move(action);
        // The radius of 45 is half the side of 90, which makes the pad round.
        p->addDisplayStates(
            {{"idle", plate(kTeal, 90, 90, text, 45)}, {"lit", plate(kLit, 90, 90, text, 45)}});
        p->setDisplayState("idle");
        return p;
    }
    void onTouchIn(engine::TouchEvent&) override { setDisplayState("lit"); }
    void onTouchOut(engine::TouchEvent&) override { setDisplayState("idle"); }
    bool performAction(engine::TouchEvent&) override {
        // The pad goes back to idle before the action runs, so it does not stay lit meanwhile. The
        // action may be empty and has to be tested, since calling an empty std::function throws.
        setDisplayState("idle");
        if (action_) action_();
        return true;
    }

  private:
    std::function<void()> action_;
};

// A chord panel of eight toggles in two rows ("C" ... "am"), placed from
// (x, y) and registered for the toggles to find.
class ChordRow : public zirvo::ChordPanel {
  public:
    static std::shared_ptr<ChordRow> create(engine::Group& parent, float x, float y) {
        auto row = std::make_shared<ChordRow>();
        const char* names[] = {"C", "F", "G", "Am", "c", "f", "g", "am"};
        // Ids run from 1, so the name is taken at id - 1. Id 6, for example, is "f": (6 - 1) % 4 =
        // 1 puts it at x + 66, and being above 4 it goes to the lower row at y + 60.
        for (int id = 1; id <= 8; ++id) {
            row->toggles.push_back(zirvo::ToggleButtonStrova::create(
                {.id = id,
                 .active = plate(kLit, 58, 44, {}, 12),
                 .inactive = plate(id <= 4 ? kIdle : kTeal, 58, 44, {}, 12),
                 .disabled = plate(kDim, 58, 44, {}, 12),
                 .text = names[id - 1],
                 .fontSize = 22}));
            put(parent, row->toggles.back(), x + 66 * static_cast<float>((id - 1) % 4),
                id <= 4 ? y : y + 60);
        }
        zirvo::ChordPanels::registerPanel(zirvo::ToggleButtonStrova::kChordPanel, row);
        return row;
    }
    // Splits the list after its fourth entry, ids 1 to 4 here and 5 to 8 in getBtnSmall(). Both
    // need the list as create() fills it, because begin() + 4 is out of range on an empty one.
    std::vector<std::shared_ptr<zirvo::ToggleButtonStrova>> getBtnNormal() override {
        return {toggles.begin(), toggles.begin() + 4};
    }
    std::vector<std::shared_ptr<zirvo::ToggleButtonStrova>> getBtnSmall() override {
        return {toggles.begin() + 4, toggles.end()};
    }
    std::vector<std::shared_ptr<zirvo::ToggleButtonStrova>> toggles;
};

}  // namespace auxpictures
