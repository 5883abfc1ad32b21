// The game: one window, one sound device, the start-up, then the loop until
// the player quits.
#include "engine/audio/Audio.h"
#include "engine/platform/App.h"
#include "frame/Main.h"
#include "frame/config.h"

int main() {
    auto app = engine::App::create(appConfig());
    if (!app) return 1;
    // Without a sound card this falls back to a silent device with the same timing.
    engine::Audio::get().open();
    int code;
    {
        Main game(*app);
        code = app->run();
    }
    engine::Audio::get().close();
    return code;
}
