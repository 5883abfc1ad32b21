#pragma once
// A scene: a view group and six lifecycle events, delivered first to the
// virtual handler and then to `events` (for listeners from outside, such as
// analytics). The scene manager makes the view before `create` and drops it
// after `destroy`.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Signal.h"
#include "engine/display/DisplayObject.h"

namespace engine {

enum class SceneEventType { Create, WillShow, DidShow, WillHide, DidHide, Destroy };

// "create", "willShow", "didShow", "willHide", "didHide", "destroy".
const char* sceneEventName(SceneEventType type);

struct SceneEvent {
    SceneEventType type;
    std::string sceneName;
    // The parameters of the scene change, for the entered scene's create,
    // willShow and didShow; null for the other events.
    nlohmann::json params;
};

class Scene {
  public:
    virtual ~Scene() = default;

    const std::string& name() const { return name_; }
    // Null before the first entry and after removal.
    const GroupPtr& view() const { return view_; }

    virtual void create(const SceneEvent&) {}
    virtual void willShow(const SceneEvent&) {}
    virtual void didShow(const SceneEvent&) {}
    virtual void willHide(const SceneEvent&) {}
    virtual void didHide(const SceneEvent&) {}
    virtual void destroy(const SceneEvent&) {}

    Signal<const SceneEvent&> events;

  private:
    friend class SceneManager;
    std::string name_;
    GroupPtr view_;
};

using ScenePtr = std::shared_ptr<Scene>;

}  // namespace engine
