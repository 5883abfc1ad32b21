#pragma once
// One HUD star: its normal look, or its active look once lit.
#include <memory>

#include "ZirvoUtils/OOP.h"
#include "engine/display/DisplayObject.h"

class StarScore : public engine::Group, public zirvo::Object {
    ZIRVO_ROOT_CLASS(StarScore)

  public:
    // Both objects go into the group, `normal` below.
    static std::shared_ptr<StarScore> create(engine::ObjectPtr normal, engine::ObjectPtr active);

    // Only true lights the star; anything else is not a flag.
    void isActive(bool flag);
    template <typename T>
    void isActive(T) = delete;

    engine::ObjectPtr normal, active;
};
