#pragma once
// The scene adapter: the only way scenes are made, entered and removed. Over
// the engine's scene manager it gives every scene six events of its own:
//
//   createScene      the manager's create
//   willEnterScene   show, phase "will"     enterScene     show, phase "did"
//   exitScene        hide, phase "will"     didExitScene   hide, phase "did"
//   destroyScene     the manager's destroy
//
// A scene receives them through its own operations of those names, and
// listeners from outside (analytics) through `sceneEvents`.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Signal.h"
#include "engine/scene/SceneManager.h"

struct StoryboardEvent {
    std::string name;   // "createScene", "willEnterScene", ...
    std::string phase;  // "will" or "did" for the show and hide events, else empty
    std::string sceneName;
    nlohmann::json params;  // of the scene change, for the entered scene's events
};

class StoryboardScene : public engine::Scene {
  public:
    virtual void createScene(const StoryboardEvent&) {}
    virtual void willEnterScene(const StoryboardEvent&) {}
    virtual void enterScene(const StoryboardEvent&) {}
    virtual void exitScene(const StoryboardEvent&) {}
    virtual void didExitScene(const StoryboardEvent&) {}
    virtual void destroyScene(const StoryboardEvent&) {}

    // Every event, after the scene's own operation.
    engine::Signal<const StoryboardEvent&> sceneEvents;

    // The back key: with lockBack the key is swallowed; otherwise, when set,
    // onKeyEvent decides (true swallows it, false leaves it to the platform).
    bool lockBack = false;
    std::function<bool()> onKeyEvent;

  protected:
    void create(const engine::SceneEvent& e) final;
    void willShow(const engine::SceneEvent& e) final;
    void didShow(const engine::SceneEvent& e) final;
    void willHide(const engine::SceneEvent& e) final;
    void didHide(const engine::SceneEvent& e) final;
    void destroy(const engine::SceneEvent& e) final;

  private:
    void redispatch(const engine::SceneEvent& e, const char* name, const char* phase,
                    void (StoryboardScene::*handler)(const StoryboardEvent&));
};

using StoryboardScenePtr = std::shared_ptr<StoryboardScene>;

// How a scene is entered.
struct SceneChange {
    std::string effect;  // "", "fade", "slideLeft", "slideRight", "slideUp", "slideDown"
    double time = 500;   // ms
    nlohmann::json params;
};

class Storyboard {
  public:
    // The adapter of the run. It drives the scene manager of the running app,
    // or the one installed (tests of scenes without an app).
    static Storyboard& get();
    // Forgets the scenes' factories, the hook and the installed manager.
    static void reset();
    void install(engine::SceneManager* manager) { manager_ = manager; }
    // The manager driven now, or null.
    engine::SceneManager* manager() const;

    using SceneFactory = std::function<StoryboardScenePtr()>;
    // How a scene of that name is made on its first entry.
    void registerScene(const std::string& name, SceneFactory factory);

    // Runs on every scene made from now on, before its createScene; gives the
    // previous hook, which a new hook calls to wrap it.
    using NewSceneHook = std::function<void(StoryboardScene&)>;
    NewSceneHook setNewSceneHook(NewSceneHook hook);

    using Options = SceneChange;
    // False for an unknown scene, or when it is already shown or coming in
    // (its effect runs on). An unknown effect name changes without an effect.
    bool gotoScene(const std::string& name, Options options = {});
    // The scene of that name, or null when none is loaded.
    StoryboardScenePtr getScene(const std::string& name) const;
    // Removes the scene, its view and its object.
    bool removeScene(const std::string& name);
    // Removes the scene's view and keeps its object.
    bool purgeScene(const std::string& name);
    std::string getCurrentSceneName() const;
    std::string getPrevious() const;

  private:
    engine::SceneManager* manager_ = nullptr;
    std::map<std::string, SceneFactory> factories_;
    NewSceneHook hook_;
};
