#pragma once
// Scenes by name: made by registered factories, entered with an effect, removed
// with or without keeping the object.
//
// A scene change to `next`, from the scene shown now (`prev`, if any):
//   1. next: create (only when it has no view yet: first entry, or after removal)
//   2. next: willShow, then prev: willHide
//   3. the effect runs for `time` ms (none, or a time of 0: at once)
//   4. prev: didHide, then next: didShow
// currentName() names `next` from step 1 on. While the effect runs, touches are
// blocked (a hit-testable cover over the visible area, on the stage's
// overlay) and isTransitioning() holds. A change asked for while one runs
// first completes the running one at once; a change asked for from inside a
// scene event of a change starts once that change's events are through.
// Entering the scene that is shown, or the one coming in, does nothing.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Stage.h"

namespace engine {

// fade: the old scene fades out in the first half of the time, the new one in
// during the second half. slideLeft: the new scene comes in from the right
// while the old one leaves to the left (slideRight, slideUp, slideDown alike).
// Slides ease out (outQuad), fades are linear.
enum class SceneEffect { None, Fade, SlideLeft, SlideRight, SlideUp, SlideDown };

// "fade", "slideLeft", "slideRight", "slideUp", "slideDown"; "" is None.
std::optional<SceneEffect> sceneEffectByName(std::string_view name);

struct SceneOptions {
    SceneEffect effect = SceneEffect::None;
    double time = 500;  // ms
    nlohmann::json params;
};

using SceneFactory = std::function<ScenePtr()>;
using SceneCreateHook = std::function<void(Scene&)>;

class SceneManager {
  public:
    // The manager keeps references to the stage and the runtime: both must
    // outlive it.
    SceneManager(Stage& stage, float contentWidth, float contentHeight,
                 Runtime& runtime = Runtime::get());
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    void setContentSize(float width, float height);
    // Where the window shows the content plane (see Graphics::visibleArea):
    // the cover of a scene change lies over all of it.
    void coverVisibleArea(const RectF& area);

    void registerScene(const std::string& name, SceneFactory factory);

    // False (and a log line) for a name with no factory or a factory that
    // makes nothing, and when the scene is already shown.
    bool gotoScene(const std::string& name, SceneOptions options = {});

    // Sends destroy and removes the scene's view; without keepObject the scene
    // object goes too (the next entry asks the factory again), with it the
    // object stays and the next entry makes a new view and sends create again.
    // Asked again from inside that destroy, it sends nothing more. False when
    // no scene of that name exists.
    bool removeScene(const std::string& name, bool keepObject = false);

    // The scene object of that name, or null when none exists.
    ScenePtr getScene(const std::string& name) const;
    const std::string& currentName() const { return current_; }
    const std::string& previousName() const { return previous_; }
    bool isTransitioning() const { return change_.has_value(); }

    // Runs on every scene object a factory makes, before its create event.
    // Gives the previous hook back, so that a new hook can wrap it.
    SceneCreateHook setCreateHook(SceneCreateHook hook);

  private:
    struct Change {
        std::uint64_t id;
        ScenePtr from, to;
        GroupPtr fromView, toView;
        nlohmann::json params;
        TimerHandle timer;
        std::vector<TweenHandle> tweens;
    };
    struct Pending {
        std::string name;
        SceneOptions options;
    };
    struct DispatchScope;

    bool startChange(const std::string& name, SceneOptions options);
    void finishChange();
    void runPending();
    void dispatch(const ScenePtr& scene, SceneEventType type, const nlohmann::json& params);
    void startEffect(Change& c, SceneEffect effect, double time);
    void setBlocking(bool on);

    Stage& stage_;
    Runtime& runtime_;
    float width_, height_;
    std::map<std::string, SceneFactory> factories_;
    std::map<std::string, ScenePtr> scenes_;
    SceneCreateHook createHook_;
    std::string current_, previous_;
    std::optional<Change> change_;
    std::uint64_t nextChange_ = 0;
    int dispatching_ = 0;
    std::vector<Pending> pending_;
    std::set<const Scene*> destroying_;  // scenes whose destroy is being delivered
    std::shared_ptr<Rect> blocker_;
};

}  // namespace engine
