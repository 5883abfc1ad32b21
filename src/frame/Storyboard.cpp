/*
 * Translates the engine's scene callbacks into the six storyboard events and drives the scene
 * manager by scene name. Factories are only stored at registration; gotoScene hands one to the
 * manager when the scene is first needed, together with a create hook that passes new scenes to
 * the hook set here. Without a manager, every operation fails quietly with false, null or an empty
 * name, and only gotoScene logs it.
 */
#include "frame/Storyboard.h"

#include "engine/core/Log.h"
#include "engine/platform/App.h"

void StoryboardScene::redispatch(const engine::SceneEvent& e, const char* name, const char* phase,
                                 void (StoryboardScene::*handler)(const StoryboardEvent&)) {
    // The scene's own operation and the listeners get the same event, the scene first, so
    // listeners see the state it has set up.
    StoryboardEvent event{name, phase, e.sceneName, e.params};
    (this->*handler)(event);
    sceneEvents.emit(event);
}

void StoryboardScene::create(const engine::SceneEvent& e) {
    redispatch(e, "createScene", "", &StoryboardScene::createScene);
}
void StoryboardScene::willShow(const engine::SceneEvent& e) {
    redispatch(e, "willEnterScene", "will", &StoryboardScene::willEnterScene);
}
void StoryboardScene::didShow(const engine::SceneEvent& e) {
    redispatch(e, "enterScene", "did", &StoryboardScene::enterScene);
}
void StoryboardScene::willHide(const engine::SceneEvent& e) {
    redispatch(e, "exitScene", "will", &StoryboardScene::exitScene);
}
void StoryboardScene::didHide(const engine::SceneEvent& e) {
    redispatch(e, "didExitScene", "did", &StoryboardScene::didExitScene);
}
void StoryboardScene::destroy(const engine::SceneEvent& e) {
    redispatch(e, "destroyScene", "", &StoryboardScene::destroyScene);
}

Storyboard& Storyboard::get() {
    static Storyboard s;
    return s;
}

// Assigns over the one instance instead of replacing it, so references from get() and the `this`
// held by a create hook stay valid.
void Storyboard::reset() {
    get() = Storyboard();
}

// An installed manager wins over the app's. The app is asked anew on each call, so nothing stale
// is kept.
engine::SceneManager* Storyboard::manager() const {
    if (manager_) return manager_;
    auto* app = engine::App::current();
    return app ? &app->scenes() : nullptr;
}

void Storyboard::registerScene(const std::string& name, SceneFactory factory) {
    factories_[name] = std::move(factory);
}

Storyboard::NewSceneHook Storyboard::setNewSceneHook(NewSceneHook hook) {
    return std::exchange(hook_, std::move(hook));
}

bool Storyboard::gotoScene(const std::string& name, Options options) {
    auto* m = manager();
    if (!m) {
        engine::logError("gotoScene: no scene manager for '" + name + "'");
        return false;
    }
    if (auto it = factories_.find(name); it != factories_.end() && !m->getScene(name)) {
        // Made on first use, as the scene's module is loaded by name.
        m->registerScene(name, [factory = it->second]() -> engine::ScenePtr { return factory(); });
        // Reads hook_ when a scene is made, not now, so a hook set later still applies. Scenes
        // that are no StoryboardScene are passed over.
        m->setCreateHook([this](engine::Scene& scene) {
            if (!hook_) return;
            if (auto* s = dynamic_cast<StoryboardScene*>(&scene)) hook_(*s);
        });
    }
    engine::SceneOptions o;
    auto effect = engine::sceneEffectByName(options.effect);
    if (!effect) engine::logWarning("gotoScene: unknown effect '" + options.effect + "'");
    o.effect = effect.value_or(engine::SceneEffect::None);
    o.time = options.time;
    o.params = std::move(options.params);
    return m->gotoScene(name, std::move(o));
}

StoryboardScenePtr Storyboard::getScene(const std::string& name) const {
    auto* m = manager();
    if (!m) return nullptr;
    // Also null when the scene exists but is no StoryboardScene.
    return std::dynamic_pointer_cast<StoryboardScene>(m->getScene(name));
}

bool Storyboard::removeScene(const std::string& name) {
    auto* m = manager();
    return m && m->removeScene(name, false);
}

// Differs from removeScene only in the flag, which keeps the scene's object.
bool Storyboard::purgeScene(const std::string& name) {
    auto* m = manager();
    return m && m->removeScene(name, true);
}

std::string Storyboard::getCurrentSceneName() const {
    auto* m = manager();
    return m ? m->currentName() : std::string();
}

std::string Storyboard::getPrevious() const {
    auto* m = manager();
    return m ? m->previousName() : std::string();
}
