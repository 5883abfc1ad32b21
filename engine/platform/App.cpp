/*
 * Runs the program on SDL. create() builds the graphics and then the scene manager, and run()
 * calls frame() at the configured rate until quit() has been called. Each frame handles the
 * waiting events, follows size changes, runs posted work, polls the network, updates the runtime
 * and then draws the stage. Mouse and finger input join in touch(), which converts positions to
 * content coordinates before dispatch. frame() relies on graphics_ and scenes_, so only an App
 * that create() returned may run.
 */
#include "engine/platform/App.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/MainQueue.h"
#include "engine/net/Network.h"
#include "engine/system/NativeServices.h"

namespace engine {

namespace {

// Does not own the App. Set at the end of a successful create(), so App::current() does not yet
// give the new App while it is being built.
App* gCurrent = nullptr;

// SDL finger ids may be any number; ours start after the mouse's 0.
TouchId fingerTouchId(SDL_FingerID finger) {
    return static_cast<TouchId>(finger) + 1;
}

std::string keyName(SDL_Keycode key) {
    // Escape shares the name of the system's back key, so one listener serves both.
    if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) return "back";
    std::string name = SDL_GetKeyName(key);
    // SDL's "Left Shift" becomes "left shift". The lambda takes unsigned char because tolower is
    // undefined for negative values.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

}  // namespace

std::unique_ptr<App> App::create(AppConfig config) {
    std::unique_ptr<App> app(new App(std::move(config)));
    GraphicsConfig g;
    g.title = app->config_.title;
    g.windowWidth = app->config_.windowWidth;
    g.windowHeight = app->config_.windowHeight;
    g.contentWidth = app->config_.contentWidth;
    g.contentHeight = app->config_.contentHeight;
    g.fixContentAtStart = app->config_.fixContentAtStart;
    g.hidden = app->config_.hiddenWindow;
    app->graphics_ = Graphics::create(g);
    if (!app->graphics_) {
        logError("app: no window or renderer could be made");
        // The App is destroyed here without a scene manager, which is why the destructor tests
        // scenes_.
        return nullptr;
    }
    // Needs graphics_, from which the content size is read.
    app->scenes_ = std::make_unique<SceneManager>(app->stage_, app->contentWidth(),
                                                  app->contentHeight(), *app->runtime_);
    app->scenes_->coverVisibleArea(app->graphics_->visibleArea());
    // Starts from the size already in use, so the first followOutputSize() finds a change only if
    // there is one.
    app->polledW_ = app->graphics_->pixelWidth();
    app->polledH_ = app->graphics_->pixelHeight();
    gCurrent = app.get();
    return app;
}

// Fills in a missing clock before config_ is stored, because the runtime and the input are both
// built from config_.clock and have to share one. A clock given by the caller is kept.
static AppConfig withClock(AppConfig c) {
    if (!c.clock) c.clock = std::make_shared<RealClock>();
    return c;
}

App::App(AppConfig config)
    : config_(withClock(std::move(config))),
      runtime_(std::make_shared<Runtime>(config_.clock)),
      input_(stage_.root(), config_.clock) {
    runtime_->framesPerSecond = config_.framesPerSecond;
    Runtime::install(runtime_);
}

App::~App() {
    if (gCurrent == this) gCurrent = nullptr;
    // The scene manager was built on the stage and the runtime, so it goes first. The runtime is
    // uninstalled last, so anything that runs while objects are removed still finds it.
    if (scenes_) scenes_.reset();
    stage_.root()->removeAllChildren();
    Runtime::reset();
}

App* App::current() {
    return gCurrent;
}

float App::contentWidth() const {
    return static_cast<float>(graphics_->contentWidth());
}
float App::contentHeight() const {
    return static_cast<float>(graphics_->contentHeight());
}

void App::frame() {
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handleEvent(e);
    // Runs after the events, so a size that a window event has just applied is not applied again.
    followOutputSize();
    // Posted work and network polling come before the update and the drawing, so what they change
    // on the stage shows in this same frame.
    runPosted();
    Network::get().poll();
    runtime_->update();
    graphics_->render(*stage_.root());
    graphics_->present();
    // Passes the current code on, so an exit request does not overwrite one set by an earlier
    // quit().
    if (NativeServices::get().exitRequested()) quit(exitCode_);
}

int App::run() {
    // The max keeps a rate of 0 or less from dividing by zero or giving a negative frame time; it
    // then runs at 1 frame a second.
    const double frameMs = 1000.0 / std::max(1, config_.framesPerSecond);
    // Pacing needs real time even when the configured clock is a different one.
    RealClock pace;
    double next = pace.now();
    // Tested between frames only: a frame in which quit() is called still finishes.
    while (!quit_) {
        frame();
        // Counts from the planned time, not from now, so small oversleeps do not add up. At 60
        // frames a second, a frame that took 5 ms is followed by a wait of about 11.7 ms.
        next += frameMs;
        double wait = next - pace.now();
        if (wait > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(wait * 1000)));
        else
            next = pace.now();  // fell behind: do not try to catch up
    }
    return exitCode_;
}

void App::quit(int code) {
    quit_ = true;
    exitCode_ = code;
}

void App::setTextFieldFocus(std::shared_ptr<TextField> field) {
    // The old field hears "ended" before the new one hears "began". The field is held weakly, so
    // one that has been freed is passed over.
    if (auto old = textField_.lock()) {
        old->hasFocus = false;
        if (old->onEdit) old->onEdit("ended");
    }
    textField_ = field;
    if (field) {
        field->hasFocus = true;
        SDL_StartTextInput();
        if (field->onEdit) field->onEdit("began");
    } else {
        SDL_StopTextInput();
    }
}

void App::touch(TouchPhase phase, TouchId id, float windowX, float windowY) {
    Point p = graphics_->windowToContent({windowX, windowY});
    TouchEvent t;
    t.phase = phase;
    t.id = id;
    t.x = p.x;
    t.y = p.y;
    input_.dispatch(t);
}

void App::applyResize(int pixelWidth, int pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0) return;  // minimised
    // The graphics must take the new size first, since the content size and visible area below are
    // read from it. The signal goes last, so its listeners see the finished layout.
    graphics_->onResize(pixelWidth, pixelHeight);
    scenes_->setContentSize(contentWidth(), contentHeight());
    scenes_->coverVisibleArea(graphics_->visibleArea());
    resized.emit(contentWidth(), contentHeight());
}

void App::followOutputSize() {
    int w = 0, h = 0;
    // Compares with the last polled size, not with the size in use. If the window event and the
    // renderer report different sizes, the poll then acts once per change instead of every frame.
    if (!graphics_->queryOutputSize(w, h) || (w == polledW_ && h == polledH_)) return;
    polledW_ = w;
    polledH_ = h;
    // When an event has already applied this size, it is only recorded.
    if (w != graphics_->pixelWidth() || h != graphics_->pixelHeight()) applyResize(w, h);
}

void App::setSuspended(bool on) {
    // Drops repeats, so suspended and resumed strictly alternate even when several events report
    // the same pause.
    if (suspended_ == on) return;
    suspended_ = on;
    if (on)
        suspended.emit();
    else
        resumed.emit();
}

void App::handleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit(exitCode_);
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL also makes mouse events out of touches. Skipping those keeps a finger from
            // counting twice, here and in the two cases below.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = true;
            touch(TouchPhase::Began, kMouseTouchId, static_cast<float>(e.button.x),
                  static_cast<float>(e.button.y));
            break;
        case SDL_MOUSEMOTION:
            // Moving without the button held is not a touch.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            touch(TouchPhase::Moved, kMouseTouchId, static_cast<float>(e.motion.x),
                  static_cast<float>(e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            // A release counts only after a press seen here, so an Ended always has its Began.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                !mouseDown_)
                break;
            mouseDown_ = false;
            touch(TouchPhase::Ended, kMouseTouchId, static_cast<float>(e.button.x),
                  static_cast<float>(e.button.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                               : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                        : TouchPhase::Moved;
            // Finger positions are 0..1 of the window.
            touch(phase, fingerTouchId(e.tfinger.fingerId),
                  e.tfinger.x * static_cast<float>(graphics_->pixelWidth()),
                  e.tfinger.y * static_cast<float>(graphics_->pixelHeight()));
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A focused field takes Backspace and Return presses for itself; other keys go on to
            // the key listeners as well.
            auto field = textField_.lock();
            if (field && e.type == SDL_KEYDOWN) {
                if (e.key.keysym.sym == SDLK_BACKSPACE) {
                    field->backspace();
                    break;
                }
                if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
                    if (field->onEdit) field->onEdit("submitted");
                    break;
                }
            }
            // Placed after the field's keys, so holding Backspace keeps deleting while key
            // listeners get one Down for each press.
            if (e.key.repeat) break;
            KeyEvent k;
            k.keyName = keyName(e.key.keysym.sym);
            k.phase = e.type == SDL_KEYDOWN ? KeyPhase::Down : KeyPhase::Up;
            input_.dispatchKey(k);
            break;
        }
        case SDL_TEXTINPUT:
            // Typed characters arrive here as UTF-8 with layout and Shift already applied, which
            // key events do not offer.
            if (auto field = textField_.lock()) field->insert(e.text.text);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    applyResize(e.window.data1, e.window.data2);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    setSuspended(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    setSuspended(false);
                    break;
                default:
                    break;
            }
            break;
        // Mobile systems report leaving and returning this way, where a desktop window is
        // minimised and restored.
        case SDL_APP_WILLENTERBACKGROUND:
            setSuspended(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            setSuspended(false);
            break;
        default:
            break;
    }
}

}  // namespace engine
