#pragma once
// The game fixture plus a clean online side: a manual clock on the runtime,
// the online modules forgotten, every dialog recorded instead of shown, and
// either the development backend (the default: no cloud backend here) or a
// scripted one installed as the platform's plug-in.
#include <memory>
#include <string>
#include <vector>

#include "ScriptedBackend.h"
#include "engine/core/Clock.h"
#include "engine/net/Network.h"
#include "engine/runtime/Runtime.h"
#include "engine/system/System.h"
#include "frame/GameFixture.h"
#include "frame/Localizer.h"
#include "online/Analytics.h"
#include "online/DebugData.h"
#include "online/DownloadManager.h"
#include "online/FacebookV4Manager.h"
#include "online/FirebaseBridge.h"
#include "online/OnlineDialogs.h"
#include "online/OnlineSettings.h"
#include "online/SocialSdk.h"
#include "screens/SongData.h"

class OnlineTest : public GameTest {
  protected:
    struct Dialog {
        std::string title, message;
        std::vector<std::string> buttons;
    };

    void SetUp() override {
        GameTest::SetUp();
        resetOnline();
        clock = std::make_shared<engine::ManualClock>();
        engine::Runtime::install(std::make_shared<engine::Runtime>(clock));
        OnlineDialogs::get().show = [this](const std::string& title, const std::string& message,
                                           const std::vector<std::string>& buttons,
                                           std::function<void(int)>) {
            dialogs.push_back({title, message, buttons});
        };
    }
    void TearDown() override {
        resetOnline();
        engine::Network::reset();
        engine::Runtime::reset();
        GameTest::TearDown();
    }
    static void resetOnline() {
        FirebaseBridge::reset();
        FacebookV4Manager::reset();
        DownloadManager::reset();
        DebugData::reset();
        SongData::reset();
        zirvo::Analytics::reset();
        OnlineDialogs::reset();
        OnlineSettings::reset();
        setCloudBackendPlugin(nullptr);
        setSocialSdkPlugin(nullptr);
        Localizer::reset();
    }

    // The scripted backend as the platform's plug-in, taken by the bridge.
    std::shared_ptr<ScriptedBackend> useScriptedBackend() {
        auto backend = std::make_shared<ScriptedBackend>();
        setCloudBackendPlugin(backend);
        engine::System::get().set(engine::Capability::CloudBackend, true);
        return backend;
    }

    FirebaseBridge& bridge() { return FirebaseBridge::get(); }
    Application& app() { return Application::get(); }

    void signIn(const std::string& firebaseId, const std::string& provider) {
        app().userData.firebaseId = firebaseId;
        app().userData.idProvider = provider;
    }

    // The saved user record as the next run would read it.
    static UserData savedUser() {
        auto loaded = zirvo::utils::loadData(Application::userDataFile, true);
        EXPECT_FALSE(loaded.modified.value_or(true));
        return loaded.record ? loaded.record->get<UserData>() : UserData{};
    }

    std::shared_ptr<engine::ManualClock> clock;
    std::vector<Dialog> dialogs;
};
