#pragma once
// The game fixture plus a clean online side: a manual clock on the runtime,
// the online modules forgotten, every dialog (and linked-account popup)
// recorded instead of shown, with its answer kept for the test to give, the
// wait indicator recorded, and either the development backend (the default:
// no cloud backend here) or a scripted one installed as the platform's
// plug-in.
#include <functional>
#include <memory>
#include <string>
#include <utility>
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
        std::function<void(int)> choice;  // as OnlineDialogs: from 1, 0 closed
        // Answers it (once); a test may answer a dialog whose caller ignores it.
        void answer(int index) {
            if (auto c = std::exchange(choice, nullptr)) c(index);
        }
    };
    // The title under which a linked-account popup is recorded; its message
    // is the owner's name, its buttons "No", "Yes".
    static constexpr const char* linkedUserPopup = "PopupLinkedUser";

    void SetUp() override {
        GameTest::SetUp();
        resetOnline();
        clock = std::make_shared<engine::ManualClock>();
        engine::Runtime::install(std::make_shared<engine::Runtime>(clock));
        auto& hooks = OnlineDialogs::get();
        hooks.show = [this](const std::string& title, const std::string& message,
                            const std::vector<std::string>& buttons,
                            std::function<void(int)> choice) {
            dialogs.push_back({title, message, buttons, std::move(choice)});
        };
        hooks.showLinkedUser = [this](const BackendUser& user, std::function<void(int)> choice) {
            dialogs.push_back(
                {linkedUserPopup, user.displayName.value_or(""), {"No", "Yes"}, std::move(choice)});
        };
        hooks.showActivityIndicator = [this](const std::string& text) {
            indicatorUp = true;
            indicatorTexts.push_back(text);
        };
        hooks.hideActivityIndicator = [this] { indicatorUp = false; };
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
    bool indicatorUp = false;
    std::vector<std::string> indicatorTexts;
};
