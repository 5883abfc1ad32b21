#pragma once
// The second version of the library's vertical list (its class is ListView
// too; loading this module makes the name give this one). No velocity and
// no inertia; instead a header row above the rows, a pull-to-refresh
// indicator that sends "releaseUpdate" when pulled 175 units past the top
// and let go, a fling after a quick release, a rolling window of rows,
// clearing, and hiding of rows far outside the screen.
#include <memory>
#include <optional>

#include "ZirvoUtils/ListViewBase.h"
#include "ZirvoUtils/TextureManager.h"

namespace zirvo::ListViewBackup {

struct ListViewParams {
    std::optional<float> viewableHeight;  // required
    std::optional<float> dragTolerance;   // default 10 design units
    float gap = 0;
    bool noItemHandler = false;
    engine::ObjectPtr ender;  // a footer that stays last
    bool noDeltaScroll = false;
    engine::ObjectPtr header;     // a row above the rows, which takes its own touches
    bool createTextLoad = false;  // build the pull-to-refresh indicator
};

class ListView : public ListViewBase {
    ZIRVO_CLASS(ListView, Widget)

  public:
    // Design units.
    static constexpr float kReleaseToRefresh = 175;
    static constexpr float kShowIndicator = 15;
    static constexpr float kFlingLag = 100;
    static constexpr double kFollowMs = 100, kArrowMs = 250;

    ListView() : ListViewBase(false) {}
    // Throws WidgetError "ListView: viewableHeight is required" without one.
    static std::shared_ptr<ListView> create(const ListViewParams& params);

    // The hidden indicator: arrow, "pull", "release" and "refreshing" texts.
    void createTextLoading();
    // The mask's centre at (width / 2, height / 2), at the scales.
    void setMaskVer2(const engine::MaskPtr& mask, float width, float height, float xScale,
                     float yScale);
    // Drops the first row and appends the new one; the rows in between move
    // up by the dropped row, so the column stays edge to edge.
    void addItemWithRemove(const engine::ObjectPtr& row, float extraGap = 0);
    // Destroys every row but the footer; the list starts again empty.
    void removeAllItem();

    float getMaxScroll() const override;
    // Always eases out; when done, isOnTouch is cleared unless isOnSlide.
    void setScrollWithTime(float position, std::optional<double> time = std::nullopt,
                           engine::EasingFunction easing = engine::easing::outQuad) override;

    bool onPress(engine::TouchEvent& event) override;
    bool onDrag(engine::TouchEvent& event) override;
    bool onRelease(engine::TouchEvent& event) override;

    // Hides a row far outside the screen (a fifth of its height beyond
    // either edge), shows it otherwise.
    void checkViewItem(const engine::ObjectPtr& row);
    // One pass over the rows in the scroll direction: those in the band
    // from -H / 5 to 6 H / 5 shown, the others hidden.
    void checkView();

    engine::ObjectPtr header;
    float headerY = 0;
    std::shared_ptr<engine::Circle> followItem;
    std::shared_ptr<engine::Group> load;
    AtlasSpritePtr arrow, text1, text2, text3;
    bool isLoading = false;  // the owner clears it when its refresh is over
    float oldScroll = 0;
    bool isOnSlide = false;  // set by the owner: settles leave isOnTouch alone

  protected:
    Widget& focusHolder() override { return *this; }
    void scrolled(float position) override;

  private:
    engine::TweenHandle follow_, arrowTurn_;
};

// Publishes this module's ListView: from now on the name gives it.
void load();

}  // namespace zirvo::ListViewBackup
