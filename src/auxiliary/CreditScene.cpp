/*
 * Builds a credits screen in one pass: it loads a layout, measures its scale, then places bar,
 * balance, title, back button and credit column in it. Positions and sizes are in layout units, so
 * centreX_ and unit_ must be set before the first text is placed. The credits come from a
 * replaceable source function. The back button and the key handler share one way out.
 */
#include "auxiliary/CreditScene.h"

#include <algorithm>

#include "ZirvoUtils/KitMetrics.h"
#include "ZirvoUtils/TextureManager.h"
#include "ZirvoUtils/ZirvoUtils.h"
#include "ZirvoUtils/utils.h"
#include "frame/Application.h"

namespace {

constexpr engine::Color kBar{20 / 255.0f, 23 / 255.0f, 54 / 255.0f, 0.95f};
constexpr engine::Color kGemPlate{12 / 255.0f, 15 / 255.0f, 46 / 255.0f, 1};
constexpr engine::Color kWhite{1, 1, 1, 1};
constexpr engine::Gradient kPanel{{25 / 255.0f, 29 / 255.0f, 66 / 255.0f, 0.9f},
                                  {70 / 255.0f, 62 / 255.0f, 136 / 255.0f, 0.1f}};

std::shared_ptr<engine::Rect> rect(float w, float h, float x, float y) {
    auto r = engine::Rect::create(w, h);
    r->x = x;
    r->y = y;
    return r;
}

}  // namespace

void CreditScene::registerScene() {
    Storyboard::get().registerScene(kName, [] { return std::make_shared<CreditScene>(); });
}

// Gives a reference, so a caller replaces the source by assigning to it. This must happen before
// createScene, which asks the source once; an empty std::function would throw there.
std::function<CreditsContent()>& CreditScene::contentSource() {
    static std::function<CreditsContent()> source = [] { return CreditsContent{}; };
    return source;
}

void CreditScene::createScene(const StoryboardEvent&) {
    const float ds = zirvo::kit::deviceScale();
    layouts = zirvo::OrvidUI::loadGUI({"Setting", {"Setting_hd", "Setting_sd"}});
    // Later steps, createText included, insert into the layout, so nothing can be built without
    // it.
    if (!layouts) {
        zirvo::print("CreditScene: no layout Setting");
        return;
    }
    view()->insert(layouts);
    // The layout counts in its own units from the screen's top-left corner.
    const engine::Point origin = layouts->contentToLocal({0, 0});
    // The layout length of one content unit: a layout shown at half size gives 2, and 550 content
    // units become 1100.
    unit_ = layouts->contentToLocal({1, 0}).x - origin.x;
    const float contentWidth = zirvo::kit::contentWidth();
    const float contentHeight = zirvo::kit::contentHeight();
    centreX_ = layouts->contentToLocal({contentWidth / 2, 0}).x;
    const float u = ds * unit_;
    sizeText = 24 * u;
    sizeTextBig = 26 * u;
    gap1 = 58 * u;
    gap2 = 38 * u;
    gap3 = 50 * u;

    if (auto border = layouts->object("borderApp")) border->removeSelf();
    const auto bar = layouts->rectangle("topBar").value_or(zirvo::RectanglePlaceholder{});
    barHeight = bar.height;
    const float barCentre = bar.y + barHeight / 2;

    auto strip = rect(contentWidth * unit_, barHeight, centreX_, barCentre);
    strip->fill = kBar;
    layouts->insert(0, strip);

    const auto gems = layouts->rectangle("bgZirvo").value_or(zirvo::RectanglePlaceholder{});
    auto plate = rect(gems.width, gems.height, gems.x + gems.width / 2, barCentre);
    plate->fill = kGemPlate;
    layouts->insert(1, plate);
    const std::string medium = zirvo::getFont("Azo Sans Md");
    const std::string regular = zirvo::getFont("Azo Sans");
    balance = engine::Text::create(Application::get().getZirvoForDisplay(), medium, sizeText);
    balance->x = plate->x;
    balance->y = plate->y;
    layouts->insert(balance);

    createText("Credits", kWhite, medium, 30 * u, barCentre);

    zirvo::ActionZoomButtonParams p;
    p.normal = zirvo::TextureManager::getSprite("btn_back.png");
    auto label = engine::Text::create("Back", regular, sizeText);
    // This label is only measured. With a face 60 wide and a label 50 wide, w is 60, the button's
    // centre is at 30 and the label's centre 55 right of it, so the label begins where the face
    // ends.
    const float w = std::max(p.normal->width() * p.normal->xScale, label->width());
    p.text = "Back";
    p.font = regular;
    p.fontSize = sizeText;
    p.skipAutoTextSize = true;
    p.labelOffsetX = w / 2 + label->width() / 2;
    backButton = zirvo::ActionZoomButton::create(p);
    backButton->x = w / 2;
    backButton->y = barCentre;
    layouts->insert(backButton);
    backButton->addEventListener("performAction",
                                 [this](const zirvo::WidgetEvent&) { gotoSettingScene(); });
    onKeyEvent = [this] {
        gotoSettingScene();
        return true;
    };

    auto panel = rect(550 * u, contentHeight * unit_, centreX_,
                      layouts->contentToLocal({0, contentHeight / 2}).y);
    panel->gradient = kPanel;
    // Taking index 0 after the strip did puts the panel behind both strip and gem plate.
    layouts->insert(0, panel);

    const CreditsContent content = contentSource()();
    // With u = 1 and a bar 100 high, a heading stands at 158, its two lines at 208 and 246, the
    // next heading at 304. A heading without lines is followed by the next one gap1 below.
    float y = barHeight + gap1;
    float last = y;
    for (const auto& heading : content.headings) {
        column.push_back(createText(heading.title, txtColor, regular, sizeText, y));
        last = y;
        float lineY = y + gap3;
        for (const auto& line : heading.lines) {
            column.push_back(createText(line, kWhite, medium, sizeTextBig, lineY));
            last = lineY;
            lineY += gap2;
        }
        y = last + gap1;
    }
    // After headings this line is measured from the last text, since y has already moved on by
    // gap1; without headings it takes the column's first place.
    if (!content.makerLine.empty())
        column.push_back(createText(content.makerLine, kWhite, medium, sizeTextBig,
                                    (content.headings.empty() ? y : last + 60 * u)));
}

void CreditScene::didExitScene(const StoryboardEvent&) {
    Storyboard::get().removeScene(kName);
}

void CreditScene::gotoSettingScene() {
    Storyboard::get().gotoScene(kSettingScene);
}

std::shared_ptr<engine::Text> CreditScene::createText(const std::string& text, engine::Color colour,
                                                      const std::string& font, float size,
                                                      float y) {
    auto t = engine::Text::create(text, font, size);
    t->fill = colour;
    t->x = centreX_;
    t->y = y;
    layouts->insert(t);
    return t;
}
