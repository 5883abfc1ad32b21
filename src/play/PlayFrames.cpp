#include "play/PlayFrames.h"

#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/system/Directories.h"
#include "engine/system/Files.h"

namespace {

struct Frame {
    std::string file;
    engine::RectF rect;
};

struct State {
    PlayFrames::Provider provider;
    std::optional<std::map<std::string, Frame>> frames;
};

State& state() {
    static State s;
    return s;
}

std::map<std::string, Frame> readAtlases() {
    std::map<std::string, Frame> out;
    const auto dir = engine::Directories::resource() / "gfx";
    auto names = engine::Files::list(dir);
    if (!names) return out;
    for (const auto& name : *names) {
        if (name.size() < 5 || name.substr(name.size() - 5) != ".json") continue;
        auto text = engine::Files::read(dir / name);
        if (!text) continue;
        const auto j = nlohmann::json::parse(*text, nullptr, false);
        if (!j.is_object() || !j.contains("texture") || !j.contains("frames")) continue;
        const auto& texture = j["texture"];
        if (!texture.is_object() || !texture.value("file", nlohmann::json()).is_string()) continue;
        const std::string file = (dir / texture["file"].get<std::string>()).string();
        if (!engine::Files::exists(file) || !j["frames"].is_array()) continue;
        for (const auto& f : j["frames"]) {
            if (!f.is_object() || !f.value("name", nlohmann::json()).is_string()) continue;
            const auto r = f.value("textureRect", nlohmann::json::object());
            if (!r.is_object()) continue;
            Frame frame{file,
                        {r.value("x", 0.0f), r.value("y", 0.0f), r.value("width", 0.0f),
                         r.value("height", 0.0f)}};
            if (frame.rect.w > 0 && frame.rect.h > 0) out[f["name"]] = frame;
        }
    }
    return out;
}

engine::Color colourOf(const std::string& frame) {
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
    auto& s = state();
    if (s.provider)
        if (auto object = s.provider(frame)) return object;
    if (!s.frames) s.frames = readAtlases();
    if (auto it = s.frames->find(frame); it != s.frames->end()) {
        auto image = engine::Image::create(it->second.file, it->second.rect.w, it->second.rect.h);
        image->sourceRect = it->second.rect;
        return image;
    }
    return shapeFor(frame);
}

void PlayFrames::setProvider(Provider provider) {
    state().provider = std::move(provider);
}

void PlayFrames::reset() {
    state() = State{};
}
