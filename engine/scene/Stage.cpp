/*
 * Builds the fixed tree of a root and four named groups; the order of the inserts is the order
 * from back to front.
 */
#include "engine/scene/Stage.h"

namespace engine {

Stage::Stage()
    : root_(Group::create()),
      backdrop_(Group::create()),
      scenes_(Group::create()),
      overlay_(Group::create()),
      top_(Group::create()) {
    backdrop_->name = "backdrop";
    scenes_->name = "scenes";
    overlay_->name = "overlay";
    top_->name = "top";
    root_->insert(backdrop_);
    root_->insert(scenes_);
    root_->insert(overlay_);
    root_->insert(top_);
}

}  // namespace engine
