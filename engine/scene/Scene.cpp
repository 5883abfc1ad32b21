/*
 * Maps each lifecycle event to a string literal, so the pointer stays valid for the whole run; a
 * value outside the enumerators gives an empty string.
 */
#include "engine/scene/Scene.h"

namespace engine {

const char* sceneEventName(SceneEventType type) {
    switch (type) {
        case SceneEventType::Create:
            return "create";
        case SceneEventType::WillShow:
            return "willShow";
        case SceneEventType::DidShow:
            return "didShow";
        case SceneEventType::WillHide:
            return "willHide";
        case SceneEventType::DidHide:
            return "didHide";
        case SceneEventType::Destroy:
            return "destroy";
    }
    return "";
}

}  // namespace engine
