// The game: one window, the start-up, then the loop until the player quits.
#include "frame/Main.h"
#include "engine/platform/App.h"
#include "frame/config.h"

int main() {
    auto app = engine::App::create(appConfig());
    if (!app) return 1;
    Main game(*app);
    return app->run();
}
