#pragma once
// The start-up of the game on a running app, in its order: the start line;
// the lock of the documents folder (a second game on the same saves says so
// and quits); the files a crash left unfinished are removed; the library entry (device metrics,
// sound layer, utilities, managed timers, fonts); debugMode; on Android the immersive mode, again
// on every resume; the shared state; the resize listener that keeps `config` of Application current
// (run once at once); in release builds the game's log goes silent; the status bar hides; the touch
// blocker, the popup list and the back-key router; the sky backdrop and the first scene,
// "LoginScene" (the developer bench instead, with testMode); push notifications. Everything it
// installs lives as long as the Main object. This folder knows nothing below it: the scenes it
// enters are registered by name beforehand (src/main.cpp), and what the start-up runs of the lower
// layers (the sound layer's loader, the sky's maker) comes in StartOptions.
#include <functional>
#include <memory>

#include "engine/core/Signal.h"
#include "engine/display/DisplayObject.h"
#include "engine/platform/App.h"
#include "engine/system/InstanceLock.h"
#include "frame/BackKeyRouter.h"
#include "frame/Push.h"

// Logging stays on after start-up (a build switch, off in release).
extern bool debugMode;

class Sky;

// The sky as the start-up gets it from its maker: the one object both as the
// shared state keeps it and as the display object the stage holds.
struct SkyBackdrop {
    std::shared_ptr<Sky> sky;
    engine::ObjectPtr object;
};

struct StartOptions {
    // Enter the developer bench instead of the first scene.
    bool testMode = false;
    // Makes the sky in its upper view with its effects started; without a
    // maker the start has no sky.
    std::function<SkyBackdrop()> makeSky;
    // Loads the sound layer with the game's parts (the library entry runs it);
    // without it the game has no sound layer.
    std::function<void()> loadSoundModules;
    static StartOptions fromBuild();
};

class Main {
  public:
    explicit Main(engine::App& app, StartOptions options = StartOptions::fromBuild());
    ~Main();
    Main(const Main&) = delete;
    Main& operator=(const Main&) = delete;

    // The scene a normal start enters.
    static constexpr const char* firstScene = "LoginScene";

    const std::shared_ptr<PushPlugin>& push() const { return push_; }
    // False when another game holds this documents folder: nothing was
    // started, and the app is asked to quit once the player has read why.
    bool started() const { return started_; }

    static constexpr const char* lockFile = ".keylark.lock";
    static constexpr const char* alreadyRunningTitle = "Keylark is already running";
    static constexpr const char* alreadyRunningMessage =
        "Another Keylark window uses the same saves. Please go on playing there.";

  private:
    void onResize();

    engine::App& app_;
    std::unique_ptr<engine::InstanceLock> lock_;
    bool started_ = false;
    engine::Connection resized_ = 0, resumed_ = 0;
    engine::ListenerId keyListener_ = 0;
    BackKeyRouter router_;
    std::shared_ptr<PushPlugin> push_;
};
