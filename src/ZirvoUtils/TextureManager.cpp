/*
 * Loads texture atlases and makes sprites from them by name. loadAtlas picks folder, image and
 * scale from the name's suffix, has TextureAtlas::create read the image size and frame list, adds
 * the optional animations and registers the atlas. getSprite then searches the registered atlases
 * in load order and remembers where each name was found. Registry, order, cache and resolution
 * type live in one shared State, so an atlas must be loaded before its sprites are asked for, and
 * unloading must clear all three containers. Frame numbers count from 1 throughout, and 0 means
 * not found.
 */
#include "ZirvoUtils/TextureManager.h"

#include <algorithm>

#include "ZirvoUtils/ZirvoUtils.h"
#include "ZirvoUtils/device.h"
#include "ZirvoUtils/utils.h"
#include "engine/core/Log.h"
#include "engine/platform/App.h"
#include "engine/render/TextureCache.h"
#include "engine/system/Directories.h"
#include "engine/system/Files.h"
#include "engine/system/Json.h"
#include "engine/system/SafePath.h"

namespace zirvo {

namespace {

using nlohmann::json;

// Remembers where getSprite found a name. The scale is copied, so changing an atlas's scale later
// does not reach names already cached.
struct CacheEntry {
    TextureAtlasPtr atlas;
    SpriteData data;
    double scale = 1;
};

// registry and order must hold the same names: getSprite walks order and looks each name up with
// at(), which throws on one that is missing.
struct State {
    std::map<std::string, TextureAtlasPtr> registry;
    std::vector<std::string> order;  // load order: the order atlases are searched
    std::map<std::string, CacheEntry> cache;
    // Must be a key of resolutionSuffix, because currentSuffix looks it up with at().
    std::string type = "HD";
};

State& state() {
    static State s;
    return s;
}

bool endsWith(const std::string& s, const std::string& end) {
    // The size is compared first because the subtraction is unsigned and would wrap around for a
    // string shorter than the ending.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::string eraseAll(std::string s, const std::string& part) {
    // An empty part would be found at the same place again and again, and the loop would not end.
    if (part.empty()) return s;
    for (auto pos = s.find(part); pos != std::string::npos; pos = s.find(part, pos))
        s.erase(pos, part.size());
    return s;
}

// Gives nothing for a missing member and also for one of another type, so the text "12" counts as
// absent.
std::optional<double> number(const json& o, const char* key) {
    if (!o.is_object()) return std::nullopt;
    auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

// A member as the library joins it into a name: texts as they are, numbers as
// the game writes them, anything else as nothing.
std::string textOf(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return numberToText(v.get<double>());
    return {};
}

std::string member(const json& o, const char* key) {
    auto it = o.find(key);
    return it == o.end() ? std::string() : textOf(*it);
}

// Uses the running app's texture cache where there is one, and a temporary cache otherwise, so
// sizes can be read without an app.
std::optional<engine::ImageSize> imageSizeOf(const std::string& file) {
    if (auto* app = engine::App::current()) return app->graphics().textures().imageSize(file);
    engine::TextureCache cache;
    return cache.imageSize(file);
}

std::string textureMemory() {
    auto* app = engine::App::current();
    return std::to_string(app ? app->graphics().textureMemoryBytes() : 0);
}

// Reads the frames in file order; one bad frame fails the whole list. A frame has either a pixel
// rectangle (textureRect) or a uvRect, and the pixel rectangle is preferred when both are present.
engine::Result<std::vector<AtlasFrame>> parseFrames(const json& data, int texW, int texH) {
    if (!data.is_object() || !data.contains("frames") || !data["frames"].is_array())
        return engine::Error{"no frame list"};
    std::vector<AtlasFrame> frames;
    for (const json& f : data["frames"]) {
        if (!f.is_object() || !f.contains("name") || !f["name"].is_string())
            return engine::Error{"a frame without a name"};
        AtlasFrame frame;
        frame.name = f["name"].get<std::string>();
        if (auto it = f.find("textureRotated"); it != f.end() && it->is_boolean())
            frame.textureRotated = it->get<bool>();
        if (auto it = f.find("textureRect"); it != f.end() && it->is_object()) {
            auto x = number(*it, "x"), y = number(*it, "y");
            auto w = number(*it, "width"), h = number(*it, "height");
            if (!x || !y || !w || !h)
                return engine::Error{"frame " + frame.name + ": bad rectangle"};
            // Touching the edge is allowed: in an image 512 wide, x 500 with width 12 passes and
            // width 13 fails.
            if (*x < 0 || *y < 0 || *w < 0 || *h < 0 || *x + *w > texW || *y + *h > texH)
                return engine::Error{"frame " + frame.name + " lies outside the image"};
            frame.rect = engine::RectF{float(*x), float(*y), float(*w), float(*h)};
        } else if (auto uv = f.find("uvRect"); uv != f.end()) {
            // Kept as raw JSON. The pixel rectangle stays unset, and create() then gives the frame
            // an empty one.
            frame.uvRect = *uv;
            if (auto s = f.find("spriteSourceSize"); s != f.end()) {
                auto w = number(*s, "width"), h = number(*s, "height");
                if (w && h) frame.sourceSize = engine::Point{float(*w), float(*h)};
            }
        } else {
            return engine::Error{"frame " + frame.name + " has no rectangle"};
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

bool notSequential(const json& def) {
    auto it = def.find("notSequential");
    return it != def.end() && it->is_boolean() && it->get<bool>();
}

// A value missing from the definition stays unset, not zero, so that later code can tell it apart
// and fill it in.
void fillCommon(SequenceRecord& r, const json& def) {
    if (auto t = number(def, "time")) r.time = *t;
    if (auto l = number(def, "loopCount")) r.loopCount = static_cast<int>(*l);
}

double resourceScale() {
    return device().resourceScale;
}

}  // namespace

// Tint

Tint::Tint(std::initializer_list<float> values) {
    // One value is an opaque gray, two are gray and alpha, three are an opaque color, four add the
    // alpha; values past the fourth are ignored. {0.5} gives 0.5, 0.5, 0.5, 1. An empty list keeps
    // the default color.
    const std::vector<float> v(values);
    switch (v.size()) {
        case 0:
            break;
        case 1:
            color = {v[0], v[0], v[0], 1};
            break;
        case 2:
            color = {v[0], v[0], v[0], v[1]};
            break;
        case 3:
            color = {v[0], v[1], v[2], 1};
            break;
        default:
            color = {v[0], v[1], v[2], v[3]};
            break;
    }
}

// TextureAtlas

engine::Result<std::shared_ptr<TextureAtlas>> TextureAtlas::create(const std::string& imagePath,
                                                                   const std::string& dataName) {
    // The image path is taken from the resource folder, while the frame data is read from gfx/
    // under the data name. Each failure comes back as an Error and no atlas is made.
    auto path = engine::safeJoin(engine::Directories::resource(), imagePath);
    if (!path) return engine::Error{"bad image path " + imagePath};
    const std::string file = path->string();
    // Needed before the frames are parsed, since their rectangles are checked against it.
    auto size = imageSizeOf(file);
    if (!size) return engine::Error{"cannot read the image " + imagePath};
    auto data = utils::readResourceJson("gfx/" + dataName + ".json");
    if (!data) return engine::Error{"cannot read the frame data: " + data.error()};
    auto frames = parseFrames(*data, size->width, size->height);
    if (!frames) return engine::Error{"gfx/" + dataName + ".json: " + frames.error()};

    auto atlas = std::make_shared<TextureAtlas>();
    // Holds one rectangle per frame in the same order as sheetData, so that a frame number means
    // the same frame in both. That is why a frame without a rectangle gets an empty one instead of
    // being left out.
    std::vector<engine::RectF> rects;
    rects.reserve(frames->size());
    for (std::size_t i = 0; i < frames->size(); ++i) {
        const AtlasFrame& f = (*frames)[i];
        if (!f.rect)
            engine::logWarning("TextureManager: frame " + f.name + " of " + dataName +
                               " has no rectangle and draws nothing");
        rects.push_back(f.rect.value_or(engine::RectF{}));
        atlas->spriteDatas.emplace(f.name, i + 1);  // the first of a repeated name wins
    }
    // Moved only after the loop, which still reads the frames through a reference.
    atlas->sheetData = std::move(*frames);
    atlas->spriteSheet =
        std::make_shared<engine::ImageSheet>(file, size->width, size->height, std::move(rects));
    atlas->name = dataName;
    return atlas;
}

// Only the first frame is looked up by name: prefix "run_", start "3" and suffix "_a" ask for
// "run_3_a". The rest of the run is the frames that follow it in the atlas, so their order in the
// frame data matters. Without a start, "1" is used.
SequenceRecord TextureAtlas::defineAnimSequential(const json& def,
                                                  const std::string& animName) const {
    auto it = def.find("start");
    const std::string start = it == def.end() ? "1" : textOf(*it);
    const std::string frameName = member(def, "prefix") + start + member(def, "suffix");
    const std::size_t index = getFrameNumber(frameName);
    if (index == 0) throw TextureError("Cannot find frame " + frameName);
    SequenceRecord r;
    r.name = animName.empty() ? "anim" : animName;
    r.start = index;
    // Negative counts are raised to 0 first, because converting a negative double to an unsigned
    // type is undefined.
    if (auto n = number(def, "frameCount")) r.count = static_cast<std::size_t>(std::max(0.0, *n));
    fillCommon(r, def);
    return r;
}

// Looks up every listed frame by name, so they may lie anywhere in the atlas, and one that is
// missing throws. start stays unset, which is how getSpriteByData recognizes such a record.
SequenceRecord TextureAtlas::defineAnimNotSequential(const json& def,
                                                     const std::string& animName) const {
    SequenceRecord r;
    r.name = animName.empty() ? "anim" : animName;
    const std::string prefix = member(def, "prefix"), suffix = member(def, "suffix");
    if (auto it = def.find("frames"); it != def.end() && it->is_array()) {
        for (const json& part : *it) {
            const std::string frameName = prefix + textOf(part) + suffix;
            const std::size_t index = getFrameNumber(frameName);
            if (index == 0) throw TextureError("Cannot find frame " + frameName);
            r.frames.push_back(index);
        }
    }
    fillCommon(r, def);
    return r;
}

// Each entry is either one animation or a record whose "animations" map holds several named ones.
// Entries that are not records are skipped, but a frame that cannot be found throws TextureError
// out of here.
void TextureAtlas::defineSprites(const json& definitions) {
    if (!definitions.is_object()) {
        engine::logWarning("TextureManager: the animations of " + name + " are not a map");
        return;
    }
    auto one = [this](const json& def, const std::string& animName) {
        return notSequential(def) ? defineAnimNotSequential(def, animName)
                                  : defineAnimSequential(def, animName);
    };
    for (const auto& [spriteName, def] : definitions.items()) {
        if (!def.is_object()) {
            engine::logWarning("TextureManager: animation " + spriteName + " of " + name +
                               " is not a record, skipped");
            continue;
        }
        Animation anim;
        if (auto list = def.find("animations"); list != def.end() && list->is_object()) {
            anim.isList = true;
            for (const auto& [animName, entry] : list->items()) {
                if (entry.is_object()) anim.sequences.push_back(one(entry, animName));
            }
        } else {
            anim.sequences.push_back(one(def, "anim"));
        }
        // Replaces an existing entry, so an animation with the same name as a frame hides that
        // frame from getSpriteByName.
        spriteDatas[spriteName] = std::move(anim);
    }
}

// Searches from the front, so the first of a repeated name is found, in line with the entries
// create() makes.
std::size_t TextureAtlas::getFrameNumber(const std::string& frameName) const {
    for (std::size_t i = 0; i < sheetData.size(); ++i) {
        if (sheetData[i].name == frameName) return i + 1;
    }
    return 0;
}

std::optional<std::pair<AtlasSpritePtr, SpriteData>> TextureAtlas::getSpriteByName(
    const std::string& spriteName) {
    SpriteData data;
    if (auto it = spriteDatas.find(spriteName); it != spriteDatas.end()) {
        data = it->second;
    } else {
        const std::size_t index = getFrameNumber(spriteName);
        if (index == 0) return std::nullopt;
        data = index;
    }
    auto sprite = getSpriteByData(data);
    // Keeps every name handed out in spriteDatas, whose keys unloadAtlas uses to clear the
    // manager's cache.
    spriteDatas[spriteName] = data;
    return std::make_pair(std::move(sprite), std::move(data));
}

AtlasSpritePtr TextureAtlas::getSpriteByData(const SpriteData& data) const {
    if (const auto* index = std::get_if<std::size_t>(&data)) {
        auto sprite = std::make_shared<AtlasSprite>();
        sprite->sheet = spriteSheet;
        sprite->setFrame(*index);
        // A single frame also gets a sequence, a run of one, so it has the same shape as an
        // animated sprite.
        sprite->sequences = {engine::SpriteSequence{.name = "sprite", .start = *index, .count = 1}};
        return sprite;
    }
    return getSpriteByData(std::get<Animation>(data).sequences);
}

AtlasSpritePtr TextureAtlas::getSpriteByData(const std::vector<SequenceRecord>& runs) const {
    auto sprite = std::make_shared<AtlasSprite>();
    sprite->sheet = spriteSheet;
    // The sprite first shows the start of its first run, or else the first frame that run lists,
    // or else frame 1.
    std::size_t first = 1;
    if (!runs.empty()) {
        if (runs.front().start)
            first = *runs.front().start;
        else if (!runs.front().frames.empty())
            first = runs.front().frames.front();
    }
    sprite->setFrame(first);
    for (const SequenceRecord& r : runs) {
        if (!r.start) continue;  // the engine's runs are sequential only
        // Values still unset get their defaults here: one frame, time 0, loop count 0.
        sprite->sequences.push_back({.name = r.name,
                                     .start = *r.start,
                                     .count = r.count.value_or(1),
                                     .timeMs = r.time.value_or(0),
                                     .loopCount = r.loopCount.value_or(0)});
    }
    // Holds all the records, including those left out of the engine's sequences above.
    sprite->sequenceRecords = runs;
    return sprite;
}

// spriteDatas is left in place while the frame list is emptied, so getFrameNumber gives 0 from now
// on.
void TextureAtlas::dispose() {
    spriteSheet.reset();
    sheetData.clear();
}

// TextureManager

TextureManager::ScaleSetting TextureManager::scaleSetting;

const std::map<std::string, std::string>& TextureManager::resolutionSuffix() {
    static const std::map<std::string, std::string> suffixes{
        {"SD", "_sd"}, {"HD", "_hd"}, {"SemiHD", "_semihd"}, {"HDL", "_hdl"}};
    return suffixes;
}

// An unknown type changes nothing, which keeps currentSuffix valid. A new type affects only names
// built afterwards; atlases already loaded stay registered under their old full names.
bool TextureManager::setResolutionType(const std::string& type) {
    if (!resolutionSuffix().count(type)) {
        engine::logWarning("TextureManager: unknown resolution type " + type + ", keeping " +
                           state().type);
        return false;
    }
    state().type = type;
    return true;
}

const std::string& TextureManager::resolutionType() {
    return state().type;
}

const std::string& TextureManager::currentSuffix() {
    return resolutionSuffix().at(state().type);
}

// With type HD, "menu" becomes "menu_hd": image gfx/hd/menu.png, frame data gfx/menu_hd.json and
// animations gfx/menu.json, with animSuffix added before the extension. One animation file can
// thus serve all resolutions.
TextureAtlasPtr TextureManager::loadAtlas(const std::string& shortOrFull, bool addSuffix,
                                          std::optional<double> scale,
                                          const std::string& animSuffix) {
    auto& s = state();
    const std::string name = addSuffix ? shortOrFull + currentSuffix() : shortOrFull;
    // An atlas already loaded is returned as it is; scale and animSuffix have no effect then.
    if (auto it = s.registry.find(name); it != s.registry.end()) return it->second;

    struct Class {
        const char* suffix;
        const char* folder;
        double scale;
    };
    // Built at each call, so that it picks up the current scaleSetting. No suffix here is the
    // ending of another, so the order does not matter.
    const Class classes[] = {{"_hd", "gfx/hd/", scaleSetting.hd},
                             {"_sd", "gfx/sd/", scaleSetting.sd},
                             {"_semihd", "gfx/semihd/", scaleSetting.semihd},
                             {"_hdl", "gfx/hdl/", scaleSetting.hdl}};
    // A name without a known suffix keeps these values: the plain gfx/ folder and scale 1.
    std::string folder = "gfx/", file = name + ".png";
    double atlasScale = 1;
    for (const Class& c : classes) {
        if (endsWith(name, c.suffix)) {
            folder = c.folder;
            // Removes the suffix wherever it occurs, not only at the end: "a_hd_b_hd" gives
            // "a_b.png".
            file = eraseAll(name + ".png", c.suffix);
            atlasScale = c.scale;
            break;
        }
    }
    if (scale) {
        print("TextureManager: Loading " + name + ": " + folder + file +
              " scale: " + numberToText(*scale));
        atlasScale = *scale;
    }
    print("TextureManager: Loading " + name + ": " + folder + file);

    auto made = TextureAtlas::create(folder + file, name);
    // Nothing has been registered yet, so a later call tries the load again.
    if (!made) {
        engine::logError("TextureManager: cannot load " + name + ": " + made.error());
        return nullptr;
    }
    TextureAtlasPtr atlas = std::move(made.value());
    atlas->scale = atlasScale;

    // The last four characters are the ".png" added above.
    const std::string animName = file.substr(0, file.size() - 4) + animSuffix;
    const std::string animPath = "gfx/" + animName + ".json";
    auto animFile = engine::safeJoin(engine::Directories::resource(), animPath);
    // Animations are optional: a missing file is passed over in silence, an unreadable one is
    // logged, and the atlas is used either way.
    if (animFile && engine::Files::exists(*animFile)) {
        auto anim = utils::readResourceJson(animPath);
        if (anim) {
            print("TextureManager: Loading animation for " + name + ":" + animPath);
            atlas->defineSprites(*anim);
        } else {
            engine::logWarning("TextureManager: animations of " + name +
                               " skipped: " + anim.error());
        }
    }

    // Registered only after the animations are in, so an atlas whose definitions throw does not
    // stay behind half loaded.
    s.registry[name] = atlas;
    s.order.push_back(name);
    print("TextureManager: Done with " + name + " texture memory used = " + textureMemory());
    return atlas;
}

// Tries the cache first, then the atlases in load order. When two atlases share a name, the one
// loaded earlier wins. An unknown name throws instead of giving null.
AtlasSpritePtr TextureManager::getSprite(const std::string& name, bool unscaled) {
    auto& s = state();
    AtlasSpritePtr sprite;
    double atlasScale = 1;
    if (auto it = s.cache.find(name); it != s.cache.end()) {
        sprite = it->second.atlas->getSpriteByData(it->second.data);
        atlasScale = it->second.scale;
    } else {
        for (const std::string& atlasName : s.order) {
            const TextureAtlasPtr& atlas = s.registry.at(atlasName);
            if (auto found = atlas->getSpriteByName(name)) {
                sprite = std::move(found->first);
                atlasScale = atlas->scale;
                s.cache[name] = {atlas, std::move(found->second), atlas->scale};
                break;
            }
        }
    }
    if (!sprite) throw TextureError("TextureManager: Unknown sprite " + name);
    sprite->sprite = name;
    // Resource scale 0.5 and atlas scale 2 give 1. With unscaled, the sprite keeps the scale it
    // was made with.
    if (!unscaled) sprite->xScale = sprite->yScale = float(resourceScale() * atlasScale);
    return sprite;
}

// Plays a defined animation with some values replaced: a record with only time 400 keeps the
// atlas's start and frame count and runs them in 400 ms. The cache is not used, as the result
// depends on seq. Names that stand for a single frame are passed over.
AtlasSpritePtr TextureManager::getSprite(const std::string& name, SequenceRecord seq,
                                         bool unscaled) {
    auto& s = state();
    for (const std::string& atlasName : s.order) {
        const TextureAtlasPtr& atlas = s.registry.at(atlasName);
        auto it = atlas->spriteDatas.find(name);
        if (it == atlas->spriteDatas.end()) continue;
        const auto* anim = std::get_if<Animation>(&it->second);
        if (!anim) continue;
        // A list has no one run to take values from, so seq is then used as given.
        if (!anim->isList && !anim->sequences.empty()) {
            const SequenceRecord& from = anim->sequences.front();
            if (seq.name.empty()) seq.name = from.name;
            if (!seq.start) seq.start = from.start;
            if (!seq.count) seq.count = from.count;
            if (seq.frames.empty()) seq.frames = from.frames;
            if (!seq.time) seq.time = from.time;
            if (!seq.loopCount) seq.loopCount = from.loopCount;
        }
        if (seq.name.empty()) seq.name = name;
        auto sprite = atlas->getSpriteByData(std::vector<SequenceRecord>{seq});
        sprite->sprite = name;
        if (!unscaled) sprite->xScale = sprite->yScale = float(resourceScale() * atlas->scale);
        return sprite;
    }
    throw TextureError("TextureManager: Unknown sprite " + name);
}

namespace {

// Width goes before height, and one factor serves both axes to keep the proportions: an object 200
// wide asked for at 50 gets 0.25. It replaces the scale set earlier instead of multiplying it.
template <typename T>
void fit(T& object, std::optional<float> width, std::optional<float> height,
         const std::optional<Tint>& color) {
    // An object without own size keeps its scale rather than dividing by zero.
    if (width) {
        if (object.width() > 0) object.xScale = object.yScale = *width / object.width();
    } else if (height) {
        if (object.height() > 0) object.xScale = object.yScale = *height / object.height();
    }
    if (color) object.fill = color->color;
}

}  // namespace

// Without width and height the sprite keeps the scale getSprite gave it.
AtlasSpritePtr TextureManager::getObject(const std::string& name, std::optional<float> width,
                                         std::optional<float> height, std::optional<Tint> color) {
    auto sprite = getSprite(name);
    fit(*sprite, width, height, color);
    return sprite;
}

std::shared_ptr<engine::Image> TextureManager::getImageObject(const std::string& path,
                                                              std::optional<float> width,
                                                              std::optional<float> height,
                                                              std::optional<Tint> color) {
    auto image = newImage(path);
    // An image that cannot be made gives null, where getObject throws for an unknown sprite.
    if (!image) return nullptr;
    fit(*image, width, height, color);
    return image;
}

void TextureManager::unloadAtlas(const std::string& shortName) {
    auto& s = state();
    // Built from the current suffix, so the resolution type must be the one that was set when the
    // atlas was loaded.
    const std::string name = shortName + currentSuffix();
    print("TextureManager: Unloading " + name);
    print("TextureManager: texture memory used = " + textureMemory());
    auto it = s.registry.find(name);
    if (it == s.registry.end()) {
        print("TextureManager: can not find " + name);
        return;
    }
    // This copy keeps the atlas alive after it leaves the registry, until dispose() below.
    TextureAtlasPtr atlas = it->second;
    // The cache must not go on handing out sprites of this atlas. If another atlas had the same
    // name cached, that entry goes too, and the next getSprite simply finds it again.
    for (const auto& [frameName, data] : atlas->spriteDatas)
        s.cache.erase(frameName);
    s.registry.erase(it);
    s.order.erase(std::remove(s.order.begin(), s.order.end(), name), s.order.end());
    atlas->dispose();
    print("TextureManager: texture memory used = " + textureMemory());
}

void TextureManager::getAllAtlasName() {
    for (const std::string& name : state().order)
        print(name);
}

// Takes the full name with its suffix and does not load anything.
TextureAtlasPtr TextureManager::findAtlas(const std::string& fullName) {
    auto& s = state();
    auto it = s.registry.find(fullName);
    return it == s.registry.end() ? nullptr : it->second;
}

// Also puts the resolution type back to HD and the scales back to their defaults.
void TextureManager::reset() {
    state() = State{};
    scaleSetting = ScaleSetting{};
}

}  // namespace zirvo
