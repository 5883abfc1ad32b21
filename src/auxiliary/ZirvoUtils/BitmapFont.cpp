/*
 * Lays out a string as a row of atlas sprites, one per character, centred on the origin of a
 * text's content group. A BitmapText keeps string, colour and alignment and asks its font to
 * rebuild the glyphs whenever the string or the font changes; the font holds the name table, the
 * scale and the glyphs of its latest layout.
 */
#include "auxiliary/ZirvoUtils/BitmapFont.h"

#include <cmath>

#include "ZirvoUtils/ListViewBase.h"
#include "engine/core/Log.h"

namespace zirvo {

std::shared_ptr<BitmapFont> BitmapFont::create(const BitmapFontParams& params) {
    auto f = std::make_shared<BitmapFont>();
    // With prefix "n_" and suffix ".png", '7' maps to "n_7.png".
    for (char c : params.characters)
        f->imageNames[c] = params.prefix + c + params.suffix;
    f->characterSpacing = params.characterSpacing;
    f->fontHeight = params.fontHeight;
    return f;
}

void BitmapFont::format(BitmapText& text, const std::string& string) {
    engine::Group& content = *text.content;
    while (content.numChildren() > 0)
        content.child(content.numChildren() - 1)->removeSelf();
    // Drops the font's own references too, so only glyphs of the current string are measured
    // below.
    images.clear();
    for (char c : string) {
        AtlasSpritePtr glyph;
        auto name = imageNames.find(c);
        try {
            if (name != imageNames.end()) glyph = TextureManager::getSprite(name->second);
        } catch (const TextureError&) {
        }
        if (!glyph) {
            // insert() reports whether the character is new, so each is warned about once per
            // font.
            if (missingSaid_.insert(c).second)
                engine::logWarning(std::string("BitmapFont: no glyph for '") + c + "', left out");
            continue;
        }
        // The first glyph ever laid out sets one scale for all: height 60 with a font height of 30
        // gives 0.5. Later glyphs share it and keep their relative sizes.
        if (fontHeight && !scaleFixed) {
            const float h = glyph->height() * std::fabs(glyph->yScale);
            if (h > 0) scaleAll = *fontHeight / h;
            scaleFixed = true;
        }
        glyph->xScale *= scaleAll;
        glyph->yScale *= scaleAll;
        content.insert(glyph);
        images.push_back(glyph);
    }
    // Also keeps size() - 1 below from wrapping round at zero.
    if (images.empty()) return;
    float total = characterSpacing * static_cast<float>(images.size() - 1);
    for (const auto& g : images)
        total += boundsInParent(*g).width();
    // The first glyph's centre, then each glyph's left edge at the previous
    // one's right edge plus the spacing, bottoms level.
    auto& first = *images.front();
    first.x = 0;
    first.y = 0;
    const engine::Bounds b0 = boundsInParent(first);
    // Widths 10 and 20 with spacing 2 total 32, so the first glyph spans -16 to -6 and the second
    // -4 to 16.
    first.x = -total / 2 + b0.width() / 2 - (b0.xMin + b0.xMax) / 2;
    for (std::size_t i = 1; i < images.size(); ++i) {
        const engine::Bounds prev = boundsInParent(*images[i - 1]);
        auto& g = *images[i];
        g.x = g.y = 0;
        const engine::Bounds b = boundsInParent(g);
        g.x = prev.xMax + characterSpacing - b.xMin;
        g.y = prev.yMax - b.yMax;
    }
}

void BitmapFont::setFillColor(const engine::Color& color) {
    for (const auto& g : images)
        g->fill = color;
}

std::shared_ptr<BitmapText> BitmapText::create(std::shared_ptr<BitmapFont> font) {
    auto t = std::make_shared<BitmapText>();
    t->font = std::move(font);
    t->content = engine::Group::create();
    t->insert(t->content);
    return t;
}

void BitmapText::layOut() {
    if (font) font->format(*this, _text);
    // The glyphs are fresh sprites after format(), so a colour set earlier must be applied again,
    // and alignment must follow because the width may have changed.
    if (color_)
        for (const auto& g : content->children())
            if (auto* f = dynamic_cast<engine::FilledObject*>(g.get())) f->fill = *color_;
    setAlignment(_alignment);
}

void BitmapText::setText(const std::optional<std::string>& value) {
    _text = value.value_or("");
    layOut();
}

void BitmapText::setFillColor(const engine::Color& color) {
    color_ = color;
    for (const auto& g : content->children())
        if (auto* f = dynamic_cast<engine::FilledObject*>(g.get())) f->fill = color;
}

void BitmapText::setAlignment(const std::string& alignment) {
    _alignment = alignment;
    const float w = content->width();
    // The row is centred on 0, so half its width moves an edge there: a width of 32 puts x at 16
    // and the row at 0 to 32. Unknown names fall through to centred.
    if (alignment == TextAlignment::Left)
        content->x = w / 2;
    else if (alignment == TextAlignment::Right)
        content->x = -w / 2;
    else
        content->x = 0;
}

void BitmapText::setFont(std::shared_ptr<BitmapFont> f) {
    if (f == font) return;
    font = std::move(f);
    layOut();
}

}  // namespace zirvo
