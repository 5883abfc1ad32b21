#pragma once
// The scenery between the sky and the water on the play screen: a mountain
// range, a city with a bridge, or an island, each a layout whose parts pop up
// one after another when play begins. The parts wait at a hundredth of their
// size from creation until `show`.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZirvoUtils/OOP.h"
#include "ZirvoUtils/OrvidUI.h"
#include "engine/display/DisplayObject.h"

class IngameBackground : public engine::Group, public zirvo::Object {
    ZIRVO_ROOT_CLASS(IngameBackground)

  public:
    using Done = std::function<void()>;

    // Mountains (1), city (2) or island (3) with equal chance; always the
    // island while `inTutorial` of Application is set.
    static std::shared_ptr<IngameBackground> create();
    // The scenery of that number.
    static std::shared_ptr<IngameBackground> create(int pick);

    // The pop-in chain; done when its last animation ends.
    virtual void show(Done done = {}) = 0;

    zirvo::LayoutGroupPtr gui;
    // The scenery as it looks once shown, in its own coordinates: what the
    // play screen fits to the screen (the waiting parts are too small to
    // measure).
    engine::Bounds restBounds;

  protected:
    // Builds the layout and prepares its parts (once the group is owned).
    virtual void build() = 0;
    // Builds the layout into the group (a missing one leaves it empty).
    void load(const zirvo::LayoutRequest& request);
    // Sets the anchors given, keeping the part where it is, and remembers its
    // scale as the one to grow to.
    void prepareForPopIn(const std::string& part, std::optional<float> anchorX,
                         std::optional<float> anchorY);
    // Measures restBounds, then shrinks every prepared part to wait.
    void finishPreparation();
    // After the delay: to 1.1 times the target in 300 ms, then to it in 150 ms.
    void popIn(const std::string& part, Done then = {}, double delay = 0);
    // After the delay: to the target in 500 ms.
    void growIn(const std::string& part, Done then = {}, double delay = 0);

  private:
    void scaleTo(const std::string& part, float factor, double time, double delay, Done then);
    std::map<std::string, std::pair<float, float>> targets_;
};

class BackgroundIsland : public IngameBackground {
    ZIRVO_CLASS(BackgroundIsland, IngameBackground)

  public:
    static constexpr const char* kName = "Island";
    void show(Done done = {}) override;

  protected:
    void build() override;
};

class BackgroundCity : public IngameBackground {
    ZIRVO_CLASS(BackgroundCity, IngameBackground)

  public:
    void show(Done done = {}) override;

  protected:
    void build() override;
};

class BackgroundMountain : public IngameBackground {
    ZIRVO_CLASS(BackgroundMountain, IngameBackground)

  public:
    void show(Done done = {}) override;

  protected:
    void build() override;
};
