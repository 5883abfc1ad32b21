#pragma once
// The bar across the top of the menu screens: a dark strip as wide as the
// visible area when the bar is built, with an optional title, an optional
// Back button (it dispatches "goBack" on the bar) and an optional gem
// counter. The bar never refreshes the counter by itself: screens call
// updateZirvoValue whenever the balance may have changed.
#include <memory>
#include <optional>
#include <string>

#include "ZirvoUtils/ActionZoomButton.h"
#include "ZirvoUtils/Widget.h"

struct TopBarParams {
    std::optional<std::string> title;
    bool showBackButton = false;
    bool showZirvo = false;  // the gem counter
};

class TopBar : public zirvo::Widget {
    ZIRVO_CLASS(TopBar, Widget)

  public:
    static constexpr float kHeight = 80;  // design units

    TopBar() : Widget(true) {}
    // Built for the visible area as it is now, its top on the visible top.
    static std::shared_ptr<TopBar> create(const TopBarParams& params = {});

    // The counter shows the balance for display ("12k" from 10000 on).
    void updateZirvoValue();

    std::shared_ptr<engine::Rect> bar;
    std::shared_ptr<engine::Text> title;  // screens may change its text
    std::shared_ptr<zirvo::ActionZoomButton> backButton;
    engine::GroupPtr zirvo;  // the counter
    std::shared_ptr<engine::Text> zirvoText;
};
