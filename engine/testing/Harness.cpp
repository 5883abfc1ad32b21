/*
 * Drives a complete App without a real window or sound device: a test steps a manual clock,
 * injects input and reads the drawn result back. The constructor settles the SDL drivers before
 * App::create and shares its clock with the app, and advance is a run of single steps. Touches and
 * keys go straight to the app's Input, while a resize travels through SDL's event queue. The alert
 * responder is set on a shared service, so the destructor takes it back.
 */
#include "engine/testing/Harness.h"

#include <cstdlib>
#include <stdexcept>

#include <SDL.h>

#include "engine/core/MainQueue.h"

namespace engine::testing {

void keepVideoLoaded() {
    // Mesa's EGL leaks a little per window and SDL unloads it with the last
    // window, which leaves the leak checker nameless frames no suppression
    // matches. One hidden window kept for the whole run keeps it loaded.
    static const bool kept = [] {
        // The final 0 keeps a value already in the environment. The driver must be named before
        // SDL_InitSubSystem, which picks it.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);  // tests write only to temp folders
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 &&
               SDL_CreateWindow("keep", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    }();
    (void)kept;
}

Harness::Harness(HarnessConfig config) {
    // The harness never opens a real window or sound device.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    keepVideoLoaded();
    clock_ = std::make_shared<ManualClock>(config.startMs);
    AppConfig a;
    a.windowWidth = config.width;
    a.windowHeight = config.height;
    a.contentWidth = config.contentWidth;
    a.contentHeight = config.contentHeight;
    a.fixContentAtStart = config.fixContentAtStart;
    a.hiddenWindow = true;
    a.clock = clock_;
    app_ = App::create(a);
    if (!app_) throw std::runtime_error("harness: the offscreen renderer did not start");
    answerAlerts([](const Alert&) { return 0; });
}

Harness::~Harness() {
    NativeServices::get().setAlertResponder(nullptr);
    // The app goes before the queue is cleared, so work posted during its teardown is dropped too.
    app_.reset();
    clearPosted();
}

void Harness::step(double ms) {
    clock_->step(ms);
    app_->frame();
}

void Harness::resizeWindow(int width, int height) {
    SDL_SetWindowSize(app_->graphics().window(), width, height);
    SDL_Event e;
    while (SDL_PollEvent(&e))
        app_->handleEvent(e);
}

void Harness::advance(double ms) {
    const double frame = 1000.0 / 60.0;
    double left = ms;
    // The last frame takes the remainder: 20 ms runs as 16.67 and 3.33. The 1e-9 bound keeps a
    // rounding leftover from adding a frame; zero or negative ms runs none.
    while (left > 1e-9) {
        double d = left < frame ? left : frame;
        step(d);
        left -= d;
    }
}

bool Harness::touch(TouchPhase phase, float x, float y, TouchId id) {
    TouchEvent t;
    t.phase = phase;
    t.id = id;
    t.x = x;
    t.y = y;
    return app_->input().dispatch(t);
}

void Harness::tap(float x, float y, TouchId id) {
    press(x, y, id);
    release(x, y, id);
}

bool Harness::key(const std::string& name, KeyPhase phase) {
    KeyEvent k;
    k.keyName = name;
    k.phase = phase;
    return app_->input().dispatchKey(k);
}

void Harness::pressKey(const std::string& name) {
    key(name, KeyPhase::Down);
    key(name, KeyPhase::Up);
}

void Harness::answerAlerts(std::function<int(const Alert&)> responder) {
    NativeServices::get().setAlertResponder(std::move(responder));
}

Pixel Harness::pixel(int x, int y) {
    // Draws afresh without a frame or a clock step, so changes made since the last step show.
    app_->graphics().render(*app_->stage().root());
    return app_->graphics().pixelAt(x, y);
}

bool Harness::screenshot(const std::string& pngPath) {
    app_->graphics().render(*app_->stage().root());
    return app_->graphics().savePng(pngPath);
}

}  // namespace engine::testing
