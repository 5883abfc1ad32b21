/*
 * Supplies the picture for a frame name from the first source that has one: the provider, then the
 * loaded atlases, then a drawn shape. The provider is shared by all callers.
 */
#include "play/PlayFrames.h"

#include "ZirvoUtils/TextureManager.h"

namespace {

PlayFrames::Provider& provider() {
    static PlayFrames::Provider p;
    return p;
}

engine::Color colourOf(const std::string& frame) {
    // The first match wins and the tests look anywhere in the name: "not_do.png" fails the first
    // and turns red at the second. A name matching none is pale blue.
    if (frame.find("xanh_cay") != std::string::npos) return {0.35f, 0.9f, 0.45f, 1};
    if (frame.find("do") != std::string::npos) return {0.95f, 0.35f, 0.35f, 1};
    if (frame.find("tim") != std::string::npos) return {0.7f, 0.45f, 0.95f, 1};
    if (frame.find("vang") != std::string::npos) return {1, 0.85f, 0.3f, 1};
    return {0.75f, 0.9f, 1, 1};
}

// The shape standing in for a frame, sized as the frame's picture is.
engine::ObjectPtr shapeFor(const std::string& frame) {
    const engine::Color colour = colourOf(frame);
    if (frame == "note_special_line.png") {
        auto r = engine::Rect::create(64, 28, 14);
        r->fill = colour;
        r->fill.a = 0.8f;
        return r;
    }
    if (frame == "not_tiep_xuc.png") {
        auto c = engine::Circle::create(48);
        c->fill = {1, 1, 1, 0.35f};
        return c;
    }
    if (frame.find("bo_vien") != std::string::npos) {
        auto c = engine::Circle::create(38);
        // The clear fill leaves only the coloured ring visible.
        c->fill = {0, 0, 0, 0};
        c->stroke = colour;
        c->strokeWidth = 5;
        return c;
    }
    if (frame == "note_special_main.png") {
        auto c = engine::Circle::create(38);
        c->fill = {1, 1, 1, 1};
        return c;
    }
    auto c = engine::Circle::create(frame == "note_special_end.png" ? 32 : 30);
    c->fill = colour;
    return c;
}

}  // namespace

engine::ObjectPtr PlayFrames::get(const std::string& frame) {
    // A provider may return null for a frame it does not handle; the search then goes on to the
    // atlases.
    if (provider())
        if (auto object = provider()(frame)) return object;
    try {
        // Only TextureError leads to the drawn shape; other exceptions reach the caller.
        return zirvo::TextureManager::getSprite(frame, true);
    } catch (const zirvo::TextureError&) {
        return shapeFor(frame);  // no loaded atlas holds it
    }
}

void PlayFrames::setProvider(Provider p) {
    provider() = std::move(p);
}
