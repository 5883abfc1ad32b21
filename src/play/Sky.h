#pragma once
// The one sky backdrop of the run, made at start-up behind every scene. It
// has two views, the upper one behind the menus and the lower one behind the
// play screen, and pans between them with a parallax: the background images,
// the moon and stars of the layout "Sky", and the clouds move by different
// amounts. Clouds swing and stars twinkle all the time. The play screen puts
// its comet between the background and the layout (child index 1).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZirvoUtils/OOP.h"
#include "ZirvoUtils/OrvidUI.h"
#include "engine/display/DisplayObject.h"
#include "engine/runtime/Easing.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Tweens.h"

namespace zirvo {
class FrameListener;
}

struct SkyParams {
    std::string position;         // Sky::upperView, Sky::lowerView, or another view
    std::optional<float> height;  // handed in by the start-up; not read
};

class Sky : public engine::Group, public zirvo::Object {
    ZIRVO_ROOT_CLASS(Sky)

  public:
    static constexpr const char* upperView = "upper";
    static constexpr const char* lowerView = "lowwer";

    // "lowwer" builds the lower view; any other position the upper view's
    // background, and "upper" also takes the upper view's offsets.
    static std::shared_ptr<Sky> create(const SkyParams& params);
    ~Sky() override;

    // The cloud swing and the star twinkle; called once after creation.
    void startEffect();
    // Ends the cloud swings and the twinkle (nothing in the game calls it).
    void stopEffect();
    // Pan to the upper or the lower view over ms; a pan in progress stops
    // where it is, and the image of the view left behind goes when the new
    // pan completes.
    void moveUp(double ms);
    void moveDown(double ms);
    // The sky has no side views: these change nothing.
    void moveLeft(double) {}
    void moveRight(double) {}
    // Stretches the image of the view last panned to over the visible area
    // again (its place is left alone).
    void resizeUI();

    engine::GroupPtr bgGroup;  // the background images, always the bottom child
    std::shared_ptr<engine::Image> bg;
    // The image of each view while it exists, under "bg" followed by the view.
    std::map<std::string, std::shared_ptr<engine::Image>> images;
    zirvo::LayoutGroupPtr skyGui;  // moon and stars
    engine::GroupPtr frontGroup;   // the three clouds, the top child
    std::vector<engine::ObjectPtr> stars;
    std::vector<float> scale0;  // each star's scale at creation
    engine::EasingFunction easing = engine::easing::outQuad;
    double runningTime = 0;  // ms of twinkle

  private:
    void build(const std::string& position);
    void createBg(const std::string& view);
    void pan(const std::string& to, const std::string& from, float bgY, float frontY, float guiY,
             double ms);
    void startMovingClouds();
    // From the cloud's place, to and fro by `distance` without end.
    void startMoveEffect(const engine::ObjectPtr& cloud, float distance, double legMs);
    void twinkle(const engine::FrameEvent& e);

    engine::TweenHandle panBg_, panFront_, panGui_;
    std::map<const engine::DisplayObject*, engine::TweenHandle> swings_;
    std::shared_ptr<zirvo::FrameListener> frame_;
    std::optional<double> lastFrame_;
};
