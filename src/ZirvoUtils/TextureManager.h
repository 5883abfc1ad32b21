#pragma once
// The registry of texture atlases and the factory of every sprite cut from
// them. Screens ask for a picture by its frame name ("btn_close.png") without
// knowing which atlas holds it; the manager finds it among the loaded atlases,
// remembers where, and makes a new sprite scaled for the device each time.
//
// An atlas is one image, gfx/<class>/<name>.png, with its frame data beside
// it as gfx/<atlas>.json:
//   {"frames": [{"name": "btn_close.png",
//                "textureRect": {"x": .., "y": .., "width": .., "height": ..},
//                "textureRotated": false, ...}, ...]}
// Frames are listed in ascending byte order of their names; a frame's index
// (from 1) is its place in the list. An atlas may also have animations in
// gfx/<image name>_anim.json: sprite name -> {prefix, start, suffix,
// frameCount, time, loopCount} or {notSequential: true, prefix, suffix,
// frames, time, loopCount} or {animations: {name -> one of those}}.
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display/DisplayObject.h"
#include "engine/system/Result.h"

namespace zirvo {

// A packaging or programming error: a frame that no loaded atlas holds, an
// animation frame that its atlas lacks.
class TextureError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

// A fill tint as the library writes colours: one value (grey), two (grey,
// alpha), three (red, green, blue) or four (red, green, blue, alpha), 0..1.
struct Tint {
    Tint(engine::Color c) : color(c) {}
    Tint(std::initializer_list<float> values);
    engine::Color color;
};

// One run of frames of a sprite: sequential (start and count) or a list of
// frames. Unset fields are filled from an atlas's animation of the same name.
struct SequenceRecord {
    std::string name;
    std::optional<std::size_t> start, count;
    std::vector<std::size_t> frames;  // non-sequential runs only
    std::optional<double> time;
    std::optional<int> loopCount;
};

// What a name stands for in an atlas: a frame index, or an animation (one
// record, or a list of records).
struct Animation {
    std::vector<SequenceRecord> sequences;
    bool isList = false;
};
using SpriteData = std::variant<std::size_t, Animation>;

// A sprite cut from an atlas.
class AtlasSprite : public engine::Sprite {
  public:
    std::string sprite;  // the frame name it was asked for
    // How the layout runtime stretched the frame to its box (1 elsewhere).
    float spriteScaleX = 1, spriteScaleY = 1;
    // The runs of an animated sprite; the sprite shows the first frame.
    std::vector<SequenceRecord> sequenceRecords;
};
using AtlasSpritePtr = std::shared_ptr<AtlasSprite>;

// A frame as the sheet is built from it: its rectangle in the atlas image.
// A frame given only in texture coordinates keeps them and has no rectangle.
struct AtlasFrame {
    std::string name;
    bool textureRotated = false;
    std::optional<engine::RectF> rect;
    nlohmann::json uvRect;
    std::optional<engine::Point> sourceSize;
};

class TextureAtlas {
  public:
    // Reads the frame data gfx/<dataName>.json and builds the image sheet of
    // the image (a path relative to the resource folder). An error when
    // either cannot be read or the frame data is malformed.
    static engine::Result<std::shared_ptr<TextureAtlas>> create(const std::string& imagePath,
                                                                const std::string& dataName);

    // Run records from animation definitions. Throw TextureError "Cannot find
    // frame <name>" for a frame the atlas lacks.
    SequenceRecord defineAnimSequential(const nlohmann::json& definition,
                                        const std::string& animName = {}) const;
    SequenceRecord defineAnimNotSequential(const nlohmann::json& definition,
                                           const std::string& animName = {}) const;
    // Stores each animation under its sprite name.
    void defineSprites(const nlohmann::json& definitions);

    // The index of the first frame of that name; 0 when there is none.
    std::size_t getFrameNumber(const std::string& frameName) const;
    // A new sprite of the name (frame or animation) and what the name stands
    // for; nothing when the atlas has no such name.
    std::optional<std::pair<AtlasSpritePtr, SpriteData>> getSpriteByName(const std::string& name);
    // A new sprite of a frame index (a still sprite) or of runs.
    AtlasSpritePtr getSpriteByData(const SpriteData& data) const;
    AtlasSpritePtr getSpriteByData(const std::vector<SequenceRecord>& sequences) const;
    // Drops the image sheet and the frame data.
    void dispose();

    engine::ImageSheetPtr spriteSheet;
    std::vector<AtlasFrame> sheetData;  // the normalised frames, in list order
    std::map<std::string, SpriteData> spriteDatas;
    std::string name;
    double scale = 1;
};
using TextureAtlasPtr = std::shared_ptr<TextureAtlas>;

// Plain functions over the process-wide registry.
class TextureManager {
  public:
    // The atlas scale of each resolution class.
    struct ScaleSetting {
        double sd = 1, hd = 1, semihd = 1, hdl = 1;
    };
    static ScaleSetting scaleSetting;
    // Profile type -> atlas name suffix.
    static const std::map<std::string, std::string>& resolutionSuffix();

    // The resolution type whose suffix atlases get ("HD", "SD", "SemiHD",
    // "HDL"): the one setting both the atlases and the layout profiles follow.
    // "HD" until set; an unknown type is refused with a log line.
    static bool setResolutionType(const std::string& type);
    static const std::string& resolutionType();
    // The suffix of the current type ("_hd").
    static const std::string& currentSuffix();

    // Loads an atlas once per full name and gives it; with addSuffix the
    // current suffix is appended first. A scale replaces the class's scale.
    // Null, with a log line, when the image or its frame data cannot be read
    // (nothing is registered then, so a later call tries again).
    static TextureAtlasPtr loadAtlas(const std::string& name, bool addSuffix = false,
                                     std::optional<double> scale = std::nullopt,
                                     const std::string& animSuffix = "_anim");

    // A new sprite of the frame from whichever loaded atlas holds it, scaled
    // by the resource scale times the atlas scale unless unscaled. Throws
    // TextureError "TextureManager: Unknown sprite <name>" when none does.
    static AtlasSpritePtr getSprite(const std::string& name, bool unscaled = false);
    // A sprite of an animation of that name; the record's unset fields come
    // from the animation. A name that is only a still frame does not serve.
    static AtlasSpritePtr getSprite(const std::string& name, SequenceRecord sequence,
                                    bool unscaled = false);

    // The sprite fitted evenly to the width, else to the height; tinted when
    // a colour is given.
    static AtlasSpritePtr getObject(const std::string& name,
                                    std::optional<float> width = std::nullopt,
                                    std::optional<float> height = std::nullopt,
                                    std::optional<Tint> color = std::nullopt);
    // The same for a plain image file of the resource folder, made with the
    // library's scaled image constructor; null when the file cannot be read.
    static std::shared_ptr<engine::Image> getImageObject(const std::string& path,
                                                         std::optional<float> width = std::nullopt,
                                                         std::optional<float> height = std::nullopt,
                                                         std::optional<Tint> color = std::nullopt);

    // Unregisters the atlas of the short name plus the current suffix and
    // forgets where its frames were found.
    static void unloadAtlas(const std::string& shortName);
    // Logs the name of every loaded atlas.
    static void getAllAtlasName();

    // The loaded atlas of that full name, or null.
    static TextureAtlasPtr findAtlas(const std::string& fullName);
    // Forgets every atlas, the frame cache and the settings (tests start clean).
    static void reset();
};

}  // namespace zirvo
