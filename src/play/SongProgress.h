#pragma once
// The song's progress bar: a faint track across the visible width and the
// filled part above it, growing from the left edge.
#include <memory>

#include "ZirvoUtils/OOP.h"
#include "engine/display/DisplayObject.h"

class SongProgress : public engine::Group, public zirvo::Object {
    ZIRVO_ROOT_CLASS(SongProgress)

  public:
    // Both bars from the visible area's top-left corner, 4 design units high.
    static std::shared_ptr<SongProgress> create();

    // Above 1 counts as 1; at or below 0 the filled part hides.
    void setProgress(double p);

    std::shared_ptr<engine::Rect> inActiveBar, activeBar;
};
