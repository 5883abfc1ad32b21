#include "frame/Main.h"

#include "ZirvoUtils/OrvidUI.h"
#include "ZirvoUtils/PopupList.h"
#include "ZirvoUtils/ZirvoUtils.h"
#include "ZirvoUtils/device.h"
#include "ZirvoUtils/utils.h"
#include "engine/core/Log.h"
#include "engine/system/Directories.h"
#include "engine/system/NativeServices.h"
#include "frame/Application.h"
#include "frame/Storyboard.h"
#include "frame/TouchBlocker.h"
#include "frame/config.h"

#ifndef KEYLARK_DEBUG_MODE
#error "KEYLARK_DEBUG_MODE must be set by the build"
#endif

bool debugMode = false;

StartOptions StartOptions::fromBuild() {
    StartOptions o;
    o.testMode = KEYLARK_TEST_MODE;
    return o;
}

Main::Main(engine::App& app, StartOptions options) : app_(app) {
    zirvo::print("------------- START --------------");
    // One game per documents folder: two would overwrite each other's saves.
    lock_ = std::make_unique<engine::InstanceLock>(engine::Directories::documents() / lockFile);
    if (lock_->outcome() == engine::InstanceLock::Outcome::Busy) {
        engine::logWarning("start: another game uses " + engine::Directories::documents().string() +
                           "; this one quits");
        engine::NativeServices::get().showAlert(
            alreadyRunningTitle, alreadyRunningMessage, {"OK"},
            [](int) { engine::NativeServices::get().requestExit(); });
        return;
    }
    if (lock_->outcome() == engine::InstanceLock::Outcome::Unavailable)
        engine::logWarning("start: going on without the lock: " + lock_->error());
    started_ = true;
    // Whatever a crash left half written; only the lock's holder may.
    zirvo::utils::removeLeftovers("");
    for (const char* folder : Application::downloadFolders)
        zirvo::utils::removeLeftovers(folder);

    zirvo::LibraryModules modules;
    modules.soundLayer = options.loadSoundModules;
    modules.layoutRuntime = [] { zirvo::OrvidUI::load(application().scale); };
    zirvo::ZirvoUtils::load(app.contentWidth(), app.contentHeight(), modules);
    debugMode = KEYLARK_DEBUG_MODE;

    auto& native = engine::NativeServices::get();
    if (zirvo::device().android) {
        native.setImmersive(true);
        resumed_ = app.resumed.connect([] { engine::NativeServices::get().setImmersive(true); });
    }

    Application::get();
    // Connected first, so config is current before any scene's own listener.
    resized_ = app.resized.connect([this](float, float) { onResize(); });
    onResize();

    if (!debugMode) zirvo::setPrintEnabled(false);

    zirvo::OrvidUI::addSupportedResolutions({"iPhone4"});
    native.setStatusBar(true);
    zirvo::OrvidUI::loadWidgetDefinitions(
        {"ActionButton", "ActionZoomButton", "ToggleButton", "ExpandableButton"});

    // Above the overlay too, so it covers popups made later (the activity
    // indicator is made on first use).
    setTouchBlocker(std::make_unique<TouchBlocker>(app.stage().top()));
    zirvo::showPopup();
    keyListener_ =
        app.input().addKeyListener([this](engine::KeyEvent& key) { return router_.handle(key); });

    if (options.testMode) {
        zirvo::print("the developer bench is not part of this build");
    } else {
        if (options.makeSky) {
            SkyBackdrop made = options.makeSky();
            if (made.object) {
                app.stage().backdrop()->insert(made.object);
                made.object->toBack();
            }
            Application::get().sky = std::move(made.sky);
        }
        Storyboard::get().gotoScene(firstScene);
    }

    push_ = initPush();
}

Main::~Main() {
    if (!started_) return;
    app_.resized.disconnect(resized_);
    if (resumed_) app_.resumed.disconnect(resumed_);
    app_.input().removeKeyListener(keyListener_);
    setTouchBlocker(nullptr);
}

// Every change of the window's size comes here (the scene change's cover
// follows in the engine): config and the touch blocker take the new visible
// area; the device metrics and the content stay as they were at start.
void Main::onResize() {
    auto& config = Application::get().config;
    config = Application::visibleContentArea();
    if (auto* blocker = touchBlocker())
        blocker->cover(config.originX, config.originY, config.contentWidth, config.contentHeight);
}
