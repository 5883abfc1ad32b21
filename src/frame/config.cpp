#include "frame/config.h"

const EngineConfig& application() {
    static const EngineConfig config;
    return config;
}

engine::AppConfig appConfig() {
    const auto& c = application();
    engine::AppConfig a;
    a.title = "Keylark";
    a.contentWidth = c.width;
    a.contentHeight = c.height;
    a.framesPerSecond = c.fps;
    return a;
}
