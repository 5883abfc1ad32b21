#pragma once
// The water at the bottom of the play screen: a coloured body of water with
// wave images along its top edge that rock left and right, each wave always
// covering the visible width with a little to spare. The group's origin is
// the centre of the water, waves included.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZirvoUtils/OOP.h"
#include "engine/display/DisplayObject.h"
#include "engine/runtime/Runtime.h"

namespace zirvo {
class FrameListener;
}

struct WaveSpec {
    std::string sprite;  // image file in gfx/images/hd/
    double speed = 1;    // signed; positive starts to the right
};

struct WaterWaveParams {
    std::vector<WaveSpec> waves;
    // Water and waves together; creation adds the waves' transparent top.
    double height = 150;
    std::optional<engine::Color> waterColor;
};

class WaterWave : public engine::Group, public zirvo::Object {
    ZIRVO_ROOT_CLASS(WaterWave)

  public:
    // `params.height` is increased to the group's true height.
    static std::shared_ptr<WaterWave> create(WaterWaveParams& params);
    ~WaterWave() override;

    void start();
    void stop();

    struct Wave {
        std::shared_ptr<engine::Image> image;
        double speed = 1;
        double current = 1;  // the speed now, its sign the direction
    };
    std::vector<Wave> waves;
    engine::GroupPtr waveGroup;
    std::shared_ptr<engine::Rect> water;

  private:
    void build(WaterWaveParams& params);
    void onFrame(const engine::FrameEvent& e);

    std::shared_ptr<zirvo::FrameListener> frame_;
    std::optional<double> lastFrame_;
};
