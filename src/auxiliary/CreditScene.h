#pragma once
// "CreditScene", an older credits screen on the layout "Setting": a dark top
// bar with a back button, the title "Credits" and the player's balance, over
// a column of credit lines on a gradient panel. No scene of the game enters
// it (the settings screen's credits page does its job). Its back button and
// the back key enter "SettingScene" without an effect; leaving removes it,
// so every entry builds it anew.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZirvoUtils/ActionZoomButton.h"
#include "ZirvoUtils/OrvidUI.h"
#include "engine/display/DisplayObject.h"
#include "frame/Storyboard.h"

// The credits: headings, each with its lines, and one maker line after them.
struct CreditsContent {
    struct Heading {
        std::string title;
        std::vector<std::string> lines;
    };
    std::vector<Heading> headings;
    std::string makerLine;
};

class CreditScene : public StoryboardScene {
  public:
    static constexpr const char* kName = "CreditScene";
    static constexpr const char* kSettingScene = "SettingScene";

    // Makes the scene known to the scene adapter under its name.
    static void registerScene();
    // Where the credits come from (empty until the build's settings give them).
    static std::function<CreditsContent()>& contentSource();

    void createScene(const StoryboardEvent& event) override;
    void didExitScene(const StoryboardEvent& event) override;

    void gotoSettingScene();
    // A text in `layouts`, centred on the content centre at that y.
    std::shared_ptr<engine::Text> createText(const std::string& text, engine::Color colour,
                                             const std::string& font, float size, float y);

    zirvo::LayoutGroupPtr layouts;
    float barHeight = 0;
    float sizeText = 0, sizeTextBig = 0;
    float gap1 = 0, gap2 = 0, gap3 = 0;
    engine::Color txtColor{118 / 255.0f, 120 / 255.0f, 134 / 255.0f, 1};
    std::shared_ptr<zirvo::ActionZoomButton> backButton;
    std::shared_ptr<engine::Text> balance;
    // The column's texts, top down: headings, their lines, the maker line.
    std::vector<std::shared_ptr<engine::Text>> column;

  private:
    float centreX_ = 0;  // the content centre in the layout's units
    float unit_ = 1;     // layout units per content unit
};
