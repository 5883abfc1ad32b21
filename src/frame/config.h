#pragma once
// The engine configuration, fixed before the game runs: one content unit is
// one pixel of the screen, letterboxed, 60 frames a second, antialiased. The
// window opens over the display's usable area and the content takes its
// pixels then; a window resized later shows the same content letterboxed.
#include <string>

#include "engine/platform/App.h"

struct EngineConfig {
    int width = 0, height = 0;  // 0: the screen's pixels at start
    std::string scale = "letterbox";
    int fps = 60;
    bool antialias = true;
};

// The configuration record of the run (`application`).
const EngineConfig& application();

// The app's configuration as the engine takes it.
engine::AppConfig appConfig();
