/*
 * Turns the fixed configuration record into the engine's form, giving window and content the same
 * size so that both start equal.
 */
#include "frame/config.h"

const EngineConfig& application() {
    static const EngineConfig config;
    return config;
}

engine::AppConfig appConfig() {
    const auto& c = application();
    engine::AppConfig a;
    a.title = "Keylark";
    a.windowWidth = c.width;
    a.windowHeight = c.height;
    a.contentWidth = c.width;
    a.contentHeight = c.height;
    a.fixContentAtStart = true;
    a.framesPerSecond = c.fps;
    return a;
}
