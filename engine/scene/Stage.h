#pragma once
// The root of the display tree in three layers, back to front: the backdrop
// (the sky, behind every scene), the scenes, and the overlay above every scene
// (touch blocker, stage-level popups).
#include "engine/display/DisplayObject.h"

namespace engine {

class Stage {
  public:
    Stage();

    const GroupPtr& root() const { return root_; }
    const GroupPtr& backdrop() const { return backdrop_; }
    const GroupPtr& scenes() const { return scenes_; }
    const GroupPtr& overlay() const { return overlay_; }

  private:
    GroupPtr root_, backdrop_, scenes_, overlay_;
};

}  // namespace engine
