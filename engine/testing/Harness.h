#pragma once
// The headless test harness: the whole engine loop on a manual clock, with
// touches and keys injected in content coordinates, alerts answered, and the
// frame read back as pixels or a PNG.
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/App.h"
#include "engine/system/NativeServices.h"

namespace engine::testing {

// Keeps the video driver loaded for the whole process (see Harness.cpp).
void keepVideoLoaded();

struct HarnessConfig {
    int width = 960, height = 640;
    // The content as the app's configuration gives it (see AppConfig).
    int contentWidth = 0, contentHeight = 0;
    bool fixContentAtStart = false;
    double startMs = 0;
};

class Harness {
  public:
    explicit Harness(HarnessConfig config = {});
    ~Harness();

    App& app() { return *app_; }
    ManualClock& clock() { return *clock_; }
    Stage& stage() { return app_->stage(); }
    SceneManager& scenes() { return app_->scenes(); }
    Runtime& runtime() { return app_->runtime(); }
    Input& input() { return app_->input(); }

    // Advances the clock by ms and runs one frame.
    void step(double ms);
    // Resizes the window as a player would and hands the app SDL's events.
    // Offscreen, only what fits the size the window was made with is drawn.
    void resizeWindow(int width, int height);
    // Runs frames of 1000/60 ms until ms have passed.
    void advance(double ms);

    // Touches in content coordinates; id 0 is the mouse.
    bool touch(TouchPhase phase, float x, float y, TouchId id = kMouseTouchId);
    void press(float x, float y, TouchId id = kMouseTouchId) { touch(TouchPhase::Began, x, y, id); }
    void move(float x, float y, TouchId id = kMouseTouchId) { touch(TouchPhase::Moved, x, y, id); }
    void release(float x, float y, TouchId id = kMouseTouchId) {
        touch(TouchPhase::Ended, x, y, id);
    }
    void tap(float x, float y, TouchId id = kMouseTouchId);
    // A key pressed and let go ("back" is the back key).
    bool key(const std::string& name, KeyPhase phase);
    void pressKey(const std::string& name);

    // Every alert is answered by this (default: the first button).
    void answerAlerts(std::function<int(const Alert&)> responder);

    // The stage as drawn now.
    Pixel pixel(int x, int y);
    bool screenshot(const std::string& pngPath);

  private:
    std::shared_ptr<ManualClock> clock_;
    std::unique_ptr<App> app_;
};

}  // namespace engine::testing
