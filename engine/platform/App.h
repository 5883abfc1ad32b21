#pragma once
// The loop: one window (or a headless one), the stage, scenes, input, time,
// network and posted callbacks, driven one frame at a time. Each frame takes
// SDL events, runs what other threads posted, polls the network, fires timers,
// dispatches the frame event, advances tweens and renders.
#include <memory>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Signal.h"
#include "engine/input/Input.h"
#include "engine/render/Graphics.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Stage.h"

union SDL_Event;

namespace engine {

struct AppConfig {
    std::string title = "Keylark";
    // 0 x 0: the usable area of the display.
    int windowWidth = 960, windowHeight = 640;
    // The game's coordinate size; 0 x 0 is the window's pixels: with
    // fixContentAtStart the ones it opened with (a later window size
    // letterboxes the content), otherwise following the window.
    int contentWidth = 0, contentHeight = 0;
    bool fixContentAtStart = false;
    int framesPerSecond = 60;
    bool hiddenWindow = false;
    // Null: the real clock. Tests pass a ManualClock.
    std::shared_ptr<Clock> clock;
};

class App {
  public:
    // Null (with a log line) when no window or renderer can be made.
    static std::unique_ptr<App> create(AppConfig config = {});
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The app that is running; null when none.
    static App* current();

    Stage& stage() { return stage_; }
    SceneManager& scenes() { return *scenes_; }
    Input& input() { return input_; }
    Runtime& runtime() { return *runtime_; }
    Graphics& graphics() { return *graphics_; }
    Clock& clock() { return runtime_->clock(); }

    float contentWidth() const;
    float contentHeight() const;

    // One frame (see the top of this file).
    void frame();
    // Frames until quit() or an exit request; gives the process exit code.
    int run();
    void quit(int code = 0);
    bool quitting() const { return quit_; }

    // Handles one SDL event as the loop would (tests feed events through it).
    void handleEvent(const SDL_Event& e);

    // Routes typed text and editing keys to a text field (null: none).
    void setTextFieldFocus(std::shared_ptr<TextField> field);

    // The window's size changed: the content's width and height (fixed when
    // the content is letterboxed). Graphics, the scene manager's cover and
    // every listener hear each change of the output size through here.
    Signal<float, float> resized;
    // The app went to the background or came back.
    Signal<> suspended;
    Signal<> resumed;

  private:
    explicit App(AppConfig config);
    void applyResize(int pixelWidth, int pixelHeight);
    // A size change that SDL reports without an event.
    void followOutputSize();
    void touch(TouchPhase phase, TouchId id, float windowX, float windowY);
    void setSuspended(bool on);

    AppConfig config_;
    std::shared_ptr<Runtime> runtime_;
    std::unique_ptr<Graphics> graphics_;
    Stage stage_;
    Input input_;
    std::unique_ptr<SceneManager> scenes_;
    std::weak_ptr<TextField> textField_;
    int polledW_ = 0, polledH_ = 0;  // the output size SDL told last
    bool mouseDown_ = false;
    bool suspended_ = false;
    bool quit_ = false;
    int exitCode_ = 0;
};

}  // namespace engine
