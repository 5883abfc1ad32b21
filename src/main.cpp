// The process entry: an empty stage until the game's start-up is in place.
#include "engine/platform/App.h"

int main() {
    auto app = engine::App::create();
    if (!app) return 1;
    return app->run();
}
