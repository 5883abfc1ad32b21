#pragma once
// The pictures of song play by frame name ("not_do.png"): frames of the
// loaded texture atlases, else simple shapes of the same size and colour, so
// that play runs without them. A provider (the developer bench's) can take over.
#include <functional>
#include <string>

#include "engine/display/DisplayObject.h"

class PlayFrames {
  public:
    using Provider = std::function<engine::ObjectPtr(const std::string& frame)>;

    // A new object of the frame at its own size, unscaled, anchored at its centre.
    static engine::ObjectPtr get(const std::string& frame);
    // Null goes back to the atlases.
    static void setProvider(Provider provider);
};
