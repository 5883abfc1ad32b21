#pragma once
// The hardware back key (Escape on a desktop). Only its release is routed:
// to the last shown popup when that popup has a back-key operation, else to
// the current scene. Its press is swallowed; other keys are not handled.
#include "engine/input/Input.h"

class BackKeyRouter {
  public:
    // True when the key is handled (swallowed).
    bool handle(const engine::KeyEvent& key);
};
