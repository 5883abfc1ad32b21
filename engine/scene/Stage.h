#pragma once
// The root of the display tree in four layers, back to front: the backdrop
// (the sky, behind every scene), the scenes, the overlay above every scene
// (stage-level popups, the scene change's cover), and the top, above
// everything else (the game's touch blocker, which must cover whatever the
// overlay gets later).
#include "engine/display/DisplayObject.h"

namespace engine {

class Stage {
  public:
    Stage();

    const GroupPtr& root() const { return root_; }
    const GroupPtr& backdrop() const { return backdrop_; }
    const GroupPtr& scenes() const { return scenes_; }
    const GroupPtr& overlay() const { return overlay_; }
    const GroupPtr& top() const { return top_; }

  private:
    GroupPtr root_, backdrop_, scenes_, overlay_, top_;
};

}  // namespace engine
