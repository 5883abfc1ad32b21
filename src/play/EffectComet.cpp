/*
 * Flies comets one after another: each flight picks a random colour, start and direction, and the
 * end of its tween removes the image and launches the next. removeEff breaks this chain by setting
 * a flag that fly checks, cancelling the tween and removing the group.
 */
#include "play/EffectComet.h"

#include <cmath>

#include "ZirvoUtils/ZirvoUtils.h"
#include "engine/runtime/Runtime.h"
#include "play/PlayMetrics.h"

std::shared_ptr<EffectComet> EffectComet::create(const EffectCometParams& params) {
    auto c = std::make_shared<EffectComet>();
    c->timeEffComet = params.timeEffComet;
    c->fly();
    return c;
}

void EffectComet::fly() {
    if (ended_) return;
    const VisibleArea a = visibleArea();
    comet = zirvo::newImage(randomInt(0, 1) ? "gfx_particles/comet_blue.png"
                                            : "gfx_particles/comet_red.png");
    if (!comet) return;
    const int x = randomInt(0, static_cast<int>(a.W));
    // A start on the left edge must fly right and one on the right edge left, or the comet would
    // leave the view at once.
    if (x == 0)
        direction = 1;
    else if (x == static_cast<int>(a.W))
        direction = -1;
    else
        direction = randomInt(0, 1) ? 1 : -1;
    comet->x = static_cast<float>(x);
    comet->y = a.oy;
    comet->rotation = 120.0f * static_cast<float>(direction);
    insert(comet);

    const float ground = a.H - 150 * designScale();
    // Sideways travel for a path 60 degrees off the vertical: a fall of 600 gives 600 x 1.732 =
    // 1039, signed by the direction.
    const float drift = (ground - comet->y) * std::tan(60 * 3.14159265f / 180) * direction;
    std::weak_ptr<EffectComet> weak = std::static_pointer_cast<EffectComet>(shared_from_this());
    // The callback needs its own hold on this flight's image, since the comet member is replaced
    // by the next flight.
    std::weak_ptr<engine::Image> flying = comet;
    idTrans = engine::Runtime::get().tweens().to(
        comet,
        {.x = comet->x + drift, .y = ground, .time = timeEffComet, .onComplete = [weak, flying] {
             if (auto c = flying.lock()) c->removeSelf();
             if (auto self = weak.lock()) self->fly();
         }});
}

void EffectComet::removeEff() {
    ended_ = true;
    engine::Runtime::get().tweens().cancel(idTrans);
    idTrans = {};
    if (comet) comet->removeSelf();
    comet.reset();
    removeSelf();
}
