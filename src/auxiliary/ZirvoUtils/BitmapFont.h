#pragma once
// Texts drawn as a row of glyph pictures from the texture atlases: the glyph
// of character c is the frame prefix + c + suffix. A font of a fixed height
// scales every glyph by one factor, fixed by the first glyph it lays out.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ZirvoUtils/OOP.h"
#include "ZirvoUtils/TextureManager.h"
#include "engine/display/DisplayObject.h"

namespace zirvo {

struct TextAlignment {
    static constexpr const char* Left = "left";
    static constexpr const char* Right = "right";
    static constexpr const char* Center = "center";
};

struct BitmapFontParams {
    std::string characters;  // one glyph per character (byte)
    std::string prefix, suffix;
    std::optional<float> fontHeight;
    float characterSpacing = 0;
};

class BitmapText;

class BitmapFont : public Object {
    ZIRVO_ROOT_CLASS(BitmapFont)

  public:
    static std::shared_ptr<BitmapFont> create(const BitmapFontParams& params);

    // Lays the string out in the text's content, centred on its origin, the
    // glyphs standing on the first glyph's bottom line. A character without a
    // glyph frame is left out, said once in the log.
    void format(BitmapText& text, const std::string& string);
    // Colours the glyphs this font laid out last.
    void setFillColor(const engine::Color& color);

    std::map<char, std::string> imageNames;
    float characterSpacing = 0;
    std::optional<float> fontHeight;
    float scaleAll = 1;
    bool scaleFixed = false;
    std::vector<AtlasSpritePtr> images;

  private:
    std::set<char> missingSaid_;
};

class BitmapText : public engine::Group, public Object {
    ZIRVO_ROOT_CLASS(BitmapText)

  public:
    static std::shared_ptr<BitmapText> create(std::shared_ptr<BitmapFont> font);

    // Nothing is the empty text. The alignment last set is kept.
    void setText(const std::optional<std::string>& value);
    const std::string& getText() const { return _text; }
    // Colours this text's glyphs (not those of other texts of its font),
    // now and after every later layout.
    void setFillColor(const engine::Color& color);
    // Left: the text's left edge on the origin; Center; Right: the right edge.
    void setAlignment(const std::string& alignment);
    // Lays the text out again with another font.
    void setFont(std::shared_ptr<BitmapFont> font);

    std::shared_ptr<BitmapFont> font;
    std::shared_ptr<engine::Group> content;
    std::string _text;
    std::string _alignment = TextAlignment::Center;

  private:
    void layOut();
    std::optional<engine::Color> color_;
};

}  // namespace zirvo
