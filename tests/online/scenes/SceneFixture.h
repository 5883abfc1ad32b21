#pragma once
// The sign-in road's scenes on the headless loop: the whole game booted as
// the game's entry wires it, on a manual clock, with the kit's real dialogs
// and popups, the development backend (or a scripted one), the simulated
// social network, and the scenes after the road as stand-ins that record how
// they were entered.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZirvoUtils/KitPictures.h"
#include "ZirvoUtils/ManagedTimers.h"
#include "ZirvoUtils/PopupList.h"
#include "ZirvoUtils/TextureManager.h"
#include "ZirvoUtils/Widget.h"
#include "engine/system/System.h"
#include "engine/testing/Harness.h"
#include "frame/GameFixture.h"
#include "frame/config.h"
#include "online/DebugData.h"
#include "online/OnlineSettings.h"
#include "online/PopupLinkedUser.h"
#include "online/ScriptedBackend.h"
#include "play/PlayFixture.h"

namespace scenetest {

// How a stand-in scene was entered.
struct Entry {
    std::string scene;
    nlohmann::json params;
};

inline std::vector<Entry>& entries() {
    static std::vector<Entry> e;
    return e;
}

class StandIn : public StoryboardScene {
  public:
    void enterScene(const StoryboardEvent& e) override {
        entries().push_back({e.sceneName, e.params});
    }
};

}  // namespace scenetest

class SceneTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        scenetest::entries().clear();
        OnlineSettings::reset();
        setCloudBackendPlugin(nullptr);
        setSocialSdkPlugin(nullptr);
        // The sound layer starts on a recording synthesizer that succeeds.
        plugin = std::make_shared<playtest::RecordingPlugin>();
        engine::System::get().set(engine::Capability::Synthesizer, true);
        harness = std::make_unique<engine::testing::Harness>(engine::testing::HarnessConfig{
            .width = 960, .height = 640, .fixContentAtStart = appConfig().fixContentAtStart});
    }
    void TearDown() override {
        game.reset();
        zirvo::Widget::currentFocusedObject().clear();
        zirvo::showPopup().clear();
        Dialog::reset();
        harness.reset();
        setCloudBackendPlugin(nullptr);
        setSocialSdkPlugin(nullptr);
        GameTest::TearDown();
    }

    // A new run of the game on a new machine, within one test.
    void restart() {
        TearDown();
        for (const auto& e : std::filesystem::directory_iterator(docs.path()))
            std::filesystem::remove_all(e.path());
        SetUp();
    }

    // The scripted backend as the platform's plug-in (before boot).
    std::shared_ptr<ScriptedBackend> useScriptedBackend() {
        auto backend = std::make_shared<ScriptedBackend>();
        setCloudBackendPlugin(backend);
        engine::System::get().set(engine::Capability::CloudBackend, true);
        return backend;
    }

    // Saves as a run before this one left them.
    static void storePlayer(const std::string& firebaseId, const std::string& provider) {
        auto& app = Application::get();
        app.userData.firebaseId = firebaseId;
        app.userData.idProvider = provider;
        app.saveUserData();
    }
    // A stored player of the development backend's canned users, so that its
    // refreshes find it.
    static void storeDevPlayer(const std::string& provider) {
        const auto& data = DebugData::get();
        const BackendUser& user = provider == Application::googleProvider     ? data.googleUser
                                  : provider == Application::facebookProvider ? data.facebookUser
                                                                              : data.anonymousUser;
        auto& u = Application::get().userData;
        u.googleId = user.googleId;
        u.facebookId = user.facebookId;
        u.photoURL = user.photoURL;
        u.displayName = user.displayName.value_or("Guest");
        storePlayer(*user.firebaseId, provider);
    }
    static void passTutorial() {
        Application::get().settings.passTutorial = true;
        Application::get().saveSettings();
    }

    // The game as its entry wires it; by default the scenes after the road
    // are stand-ins, and the synthesizer the recording one.
    void boot(bool standIns = true) {
        StartOptions options = wireGame();
        if (standIns) {
            auto recording = plugin;
            options.loadSoundModules = [recording] { loadSoundModules(recording); };
            registerScene<scenetest::StandIn>("KeylarkScreen");
            registerScene<scenetest::StandIn>("SongBookScene");
        }
        game = std::make_unique<Main>(harness->app(), options);
    }
    // The game ended, and started again on the same saves, as a new run.
    void bootAgain() {
        game.reset();
        zirvo::Widget::currentFocusedObject().clear();
        zirvo::showPopup().clear();
        harness.reset();
        resetGame();
        harness = std::make_unique<engine::testing::Harness>(engine::testing::HarnessConfig{
            .width = 960, .height = 640, .fixContentAtStart = appConfig().fixContentAtStart});
        boot(false);
    }
    template <typename S>
    static void registerScene(const std::string& name) {
        Storyboard::get().registerScene(name, [] { return std::make_shared<S>(); });
    }

    std::string current() const { return Storyboard::get().getCurrentSceneName(); }
    void advance(double ms) { harness->advance(ms); }

    std::shared_ptr<LoginScene> loginScene() const {
        return std::dynamic_pointer_cast<LoginScene>(Storyboard::get().getScene(LoginScene::kName));
    }
    // The popup of that class in a group (not its children's children), or null.
    template <typename P>
    static std::shared_ptr<P> find(const engine::GroupPtr& group) {
        if (!group) return nullptr;
        for (std::size_t i = group->numChildren(); i-- > 0;)
            if (auto p = std::dynamic_pointer_cast<P>(group->child(i)); p && !p->isDestroyed())
                return p;
        return nullptr;
    }
    std::shared_ptr<LoginFound> loginFound() const {
        auto scene = loginScene();
        return scene ? find<LoginFound>(scene->view()) : nullptr;
    }
    std::shared_ptr<PopupLinkedUser> linkedUser() const {
        return find<PopupLinkedUser>(harness->stage().overlay());
    }
    bool connectShowing() const {
        auto scene = loginScene();
        return scene && scene->loginConnect && scene->loginConnect->showState.value_or(false) &&
               scene->loginConnect->isVisible;
    }
    std::vector<std::shared_ptr<DialogMessage>>& dialogs() { return Dialog::module().dialogStack; }

    void tapOn(const engine::DisplayObject& o) {
        const engine::Bounds b = o.contentBounds();
        harness->tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    // Taps the dialog's button of that label and lets it close.
    void answerDialog(const std::shared_ptr<DialogMessage>& d, const std::string& label) {
        for (std::size_t i = 0; i < d->tblNameButton.size(); ++i)
            if (d->tblNameButton[i] == label) tapOn(*d->buttons[i]);
        advance(400);
    }
    void back() { harness->pressKey("back"); }

    // Pictures of the road, in /tmp/keylark-online/.
    static std::string shot(const std::string& name) {
        const std::filesystem::path dir = "/tmp/keylark-online";
        std::filesystem::create_directories(dir);
        return (dir / (name + ".png")).string();
    }

    std::shared_ptr<playtest::RecordingPlugin> plugin;
    std::unique_ptr<engine::testing::Harness> harness;
    std::unique_ptr<Main> game;
};
