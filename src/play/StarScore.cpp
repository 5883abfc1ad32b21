/*
 * Holds two looks in one group and shows one at a time; either may be null and is then skipped.
 */
#include "play/StarScore.h"

std::shared_ptr<StarScore> StarScore::create(engine::ObjectPtr normal, engine::ObjectPtr active) {
    auto s = std::make_shared<StarScore>();
    s->normal = std::move(normal);
    s->active = std::move(active);
    if (s->normal) s->insert(s->normal);
    if (s->active) s->insert(s->active);
    // Starts unlit, which also hides the active look.
    s->isActive(false);
    return s;
}

void StarScore::isActive(bool flag) {
    if (active) active->isVisible = flag;
    if (normal) normal->isVisible = !flag;
}
