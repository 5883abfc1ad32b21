#pragma once
// One shooting star at a time crossing the sky from its top edge down to the
// water line, 60 degrees from the vertical, for as long as it lives. The play
// screen puts its group into the sky between the background and the stars.
#include <memory>

#include "ZirvoUtils/OOP.h"
#include "engine/display/DisplayObject.h"
#include "engine/runtime/Tweens.h"

struct EffectCometParams {
    double timeEffComet = 9000;  // ms of one flight
};

class EffectComet : public engine::Group, public zirvo::Object {
    ZIRVO_ROOT_CLASS(EffectComet)

  public:
    // Makes the group and starts the first flight at once.
    static std::shared_ptr<EffectComet> create(const EffectCometParams& params = {});

    // Ends the comet for good and takes its group out of the sky.
    void removeEff();

    double timeEffComet = 9000;
    std::shared_ptr<engine::Image> comet;  // the image in flight
    engine::TweenHandle idTrans;
    int direction = 1;  // of the flight in progress: +1 right, -1 left

  private:
    void fly();
    bool ended_ = false;
};
