#pragma once
// A button that folds and unfolds a stack of items: folded, the items lie
// over each other a few units apart; a tap unfolds them edge to edge in the
// stack's direction, `gap` apart, and the next tap folds them again (150 ms
// each way). Taps while the items move are ignored.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZirvoUtils/Button.h"

namespace zirvo {

struct CollapseComponentParams {
    std::string direction;  // required: "up", "down", "left" or "right"
    float gap = 0;
    std::optional<float> deltaCollapseX, deltaCollapseY;  // default 10 design units
};

struct CollapseItem {
    engine::ObjectPtr object;
    float collapseX = 0, collapseY = 0;  // folded place
    float expandX = 0, expandY = 0;      // unfolded place
};

class CollapseComponent : public Button {
    ZIRVO_CLASS(CollapseComponent, Button)

  public:
    static constexpr double kMoveMs = 150;

    // Throws WidgetError for a direction that is none of the four.
    static std::shared_ptr<CollapseComponent> create(const CollapseComponentParams& params);

    // The item goes behind the others, at the end of the stack, at its
    // folded place whatever the mode.
    void addItem(const engine::ObjectPtr& item);
    // Folds or unfolds.
    bool performAction(engine::TouchEvent& event) override;

    std::string direction;
    float gap = 0;
    float deltaCollapseX = 0, deltaCollapseY = 0;
    std::vector<CollapseItem> tableItem;
    int mode = 0;  // 0 folded, 1 unfolded
    bool inTransition = false;

  private:
    float dx_ = 0, dy_ = 0;
    int moving_ = 0;
};

}  // namespace zirvo
