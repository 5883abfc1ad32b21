/*
 * Runs one scene change at a time. gotoScene queues the request or completes the running change
 * and calls startChange, which brings the new view to the front, sends the opening events and
 * starts the effect. The timer, a change without effect or a later gotoScene then leads to
 * finishChange, which puts the views at rest and sends the closing events. While dispatching_ is
 * above zero, requests wait in pending_, and runPending takes them up afterwards. Handlers may
 * remove scenes, so later steps check that a scene still has the view the change began with.
 */
#include "engine/scene/SceneManager.h"

#include "engine/core/Log.h"

namespace engine {

namespace {

// The scene still owns this view (not removed meanwhile).
bool holds(const ScenePtr& scene, const GroupPtr& view) {
    // Comparing the pointers matters because a scene that was removed and entered again has a
    // view, but a different one.
    return scene && view && scene->view() == view && !view->isDestroyed();
}

// Resets just the three properties that the effects move, so a change cut short leaves no offset
// or half-faded view behind.
void rest(DisplayObject& view) {
    view.x = 0;
    view.y = 0;
    view.alpha = 1;
}

}  // namespace

// Marks the span in which scene events of a change or removal are delivered;
// scene changes asked for inside it wait until it closes.
struct SceneManager::DispatchScope {
    // A counter and not a flag, because a handler may call removeScene, which opens a second scope
    // inside the first.
    SceneManager& m;
    explicit DispatchScope(SceneManager& manager) : m(manager) { ++m.dispatching_; }
    ~DispatchScope() { --m.dispatching_; }
};

// An unknown name gives nullopt, so a caller can tell a misspelt effect from the empty name, which
// asks for no effect.
std::optional<SceneEffect> sceneEffectByName(std::string_view name) {
    if (name.empty()) return SceneEffect::None;
    if (name == "fade") return SceneEffect::Fade;
    if (name == "slideLeft") return SceneEffect::SlideLeft;
    if (name == "slideRight") return SceneEffect::SlideRight;
    if (name == "slideUp") return SceneEffect::SlideUp;
    if (name == "slideDown") return SceneEffect::SlideDown;
    return std::nullopt;
}

SceneManager::SceneManager(Stage& stage, float contentWidth, float contentHeight, Runtime& runtime)
    : stage_(stage), runtime_(runtime), width_(contentWidth), height_(contentHeight) {
    // The cover draws nothing, and its listener returns true to claim the touches that reach it.
    // The zero anchors let coverVisibleArea position it by its corner.
    blocker_ = Rect::create(contentWidth, contentHeight);
    blocker_->name = "sceneTransitionBlocker";
    blocker_->anchorX = 0;
    blocker_->anchorY = 0;
    blocker_->isVisible = false;
    blocker_->addTouchListener([](TouchEvent&) { return true; });
    stage_.overlay()->insert(0, blocker_);
}

SceneManager::~SceneManager() {
    if (change_) {
        // The timer's callback captures this, so it must not outlive the manager.
        runtime_.timers().cancel(change_->timer);
        for (auto h : change_->tweens)
            runtime_.tweens().cancel(h);
    }
    blocker_->removeSelf();
}

// Gives the distance of later slides; one that is running keeps its own. The cover is sized
// separately by coverVisibleArea.
void SceneManager::setContentSize(float width, float height) {
    width_ = width;
    height_ = height;
}

void SceneManager::coverVisibleArea(const RectF& area) {
    blocker_->x = area.x;
    blocker_->y = area.y;
    blocker_->setSize(area.w, area.h);
}

void SceneManager::registerScene(const std::string& name, SceneFactory factory) {
    // Replacing a factory leaves an existing scene object in place; the new one is asked when the
    // next object is needed.
    factories_[name] = std::move(factory);
}

ScenePtr SceneManager::getScene(const std::string& name) const {
    auto it = scenes_.find(name);
    return it == scenes_.end() ? nullptr : it->second;
}

SceneCreateHook SceneManager::setCreateHook(SceneCreateHook hook) {
    return std::exchange(createHook_, std::move(hook));
}

void SceneManager::dispatch(const ScenePtr& scene, SceneEventType type,
                            const nlohmann::json& params) {
    ScenePtr keep = scene;  // a handler may remove its own scene
    SceneEvent e{type, keep->name(), params};
    switch (type) {
        case SceneEventType::Create:
            keep->create(e);
            break;
        case SceneEventType::WillShow:
            keep->willShow(e);
            break;
        case SceneEventType::DidShow:
            keep->didShow(e);
            break;
        case SceneEventType::WillHide:
            keep->willHide(e);
            break;
        case SceneEventType::DidHide:
            keep->didHide(e);
            break;
        case SceneEventType::Destroy:
            keep->destroy(e);
            break;
    }
    keep->events.emit(e);
}

// The early refusal for the incoming scene holds only with an empty queue. If A is coming in and B
// is queued, a request for A has to queue behind B, or B would end up shown.
bool SceneManager::gotoScene(const std::string& name, SceneOptions options) {
    if (!factories_.count(name)) {
        logError("gotoScene: no scene named '" + name + "'");
        return false;
    }
    // The scene coming in already: its effect runs on.
    if (change_ && change_->to && change_->to->name() == name && pending_.empty()) return false;
    if (dispatching_ > 0) {
        // True here means accepted: the change starts later, from runPending.
        pending_.push_back({name, std::move(options)});
        return true;
    }
    // A loop, because finishChange also runs queued requests, and one of those may have started
    // another change with an effect.
    while (change_)
        finishChange();
    return startChange(name, std::move(options));
}

bool SceneManager::startChange(const std::string& name, SceneOptions options) {
    ScenePtr from = getScene(current_);
    // removeScene leaves current_ as it is, so the current name may belong to a scene without a
    // view. It then counts as no scene, which lets the same name be entered again.
    if (from && !from->view()) from = nullptr;
    if (from && current_ == name) return false;  // already shown

    ScenePtr to = getScene(name);
    if (!to) {
        to = factories_[name]();
        if (!to) {
            logError("gotoScene: the factory of '" + name + "' made no scene");
            return false;
        }
        // Name and map entry are set before the hook runs, so the hook can read name() and find
        // the scene through getScene.
        to->name_ = name;
        scenes_[name] = to;
        if (createHook_) createHook_(*to);
    }

    // Written as !(time > 0) so that a negative time and NaN count as immediate too.
    const bool immediate = options.effect == SceneEffect::None || !(options.time > 0);
    {
        DispatchScope scope(*this);
        bool created = false;
        if (!to->view_) {
            to->view_ = Group::create();
            to->view_->name = name;
            stage_.scenes()->insert(to->view_);
            created = true;
        }
        to->view_->toFront();
        to->view_->isVisible = true;
        // A view kept from an earlier visit starts from the resting position, whatever its scene
        // did to it.
        rest(*to->view_);

        previous_ = current_;
        current_ = name;

        Change c;
        c.id = ++nextChange_;
        c.from = from;
        c.fromView = from ? from->view() : nullptr;
        c.to = to;
        c.toView = to->view();
        c.params = std::move(options.params);
        // Stored before the first event, so isTransitioning() already holds inside create. The id
        // lets the steps below and the timer tell this change from a later one.
        change_ = std::move(c);
        const auto id = change_->id;

        if (created) dispatch(to, SceneEventType::Create, change_->params);
        if (change_ && change_->id == id && holds(to, change_->toView))
            dispatch(to, SceneEventType::WillShow, change_->params);
        if (change_ && change_->id == id && holds(from, change_->fromView))
            dispatch(from, SceneEventType::WillHide, nullptr);

        if (!immediate && change_ && change_->id == id) {
            startEffect(*change_, options.effect, options.time);
            // A timer ends the change, not a tween's onComplete: a tween whose view is destroyed
            // ends silently, and the change would then stay open.
            change_->timer = runtime_.timers().start(options.time,
                                                     [this, id] {
                                                         if (change_ && change_->id == id)
                                                             finishChange();
                                                     },
                                                     {.unmanaged = true});
            setBlocking(true);
        }
    }
    // finishChange runs the queue itself. With an effect the queue runs here, so a request made in
    // willShow completes this change at once.
    if (immediate && change_) {
        finishChange();
    } else {
        runPending();
    }
    return true;
}

// Expects both views at rest. Fade with time 500: the old view goes to alpha 0 in the first 250
// ms, the new one waits 250 ms and then rises to 1. Its alpha is set to 0 here because a delayed
// tween writes nothing until it begins, and the view would show at full alpha meanwhile.
void SceneManager::startEffect(Change& c, SceneEffect effect, double time) {
    auto& tweens = runtime_.tweens();
    if (effect == SceneEffect::Fade) {
        const double half = time / 2;
        if (c.fromView) c.tweens.push_back(tweens.to(c.fromView, {.alpha = 0, .time = half}));
        c.toView->alpha = 0;
        c.tweens.push_back(tweens.to(c.toView, {.alpha = 1, .time = half, .delay = half}));
        return;
    }
    float dx = 0, dy = 0;  // where the new scene comes in from
    switch (effect) {
        case SceneEffect::SlideLeft:
            dx = width_;
            break;
        case SceneEffect::SlideRight:
            dx = -width_;
            break;
        case SceneEffect::SlideUp:
            dy = height_;
            break;
        case SceneEffect::SlideDown:
            dy = -height_;
            break;
        default:
            return;
    }
    // With a width of 320, SlideLeft gives dx 320: the new view runs from 320 to 0 while the old
    // one runs from 0 to -320, so their edges stay together.
    c.toView->x = dx;
    c.toView->y = dy;
    c.tweens.push_back(
        tweens.to(c.toView, {.x = 0, .y = 0, .time = time, .easing = easing::outQuad}));
    if (c.fromView)
        c.tweens.push_back(
            tweens.to(c.fromView, {.x = -dx, .y = -dy, .time = time, .easing = easing::outQuad}));
}

// Needs a running change. It is moved out and cleared first, so handlers of the closing events
// find isTransitioning() false.
void SceneManager::finishChange() {
    Change c = std::move(*change_);
    change_.reset();
    // When a later gotoScene ends the change early, timer and tweens are still running; the tweens
    // would overwrite the resting values set below.
    runtime_.timers().cancel(c.timer);
    for (auto h : c.tweens)
        runtime_.tweens().cancel(h);
    setBlocking(false);
    {
        DispatchScope scope(*this);
        if (c.fromView && c.fromView != c.toView) {
            rest(*c.fromView);
            c.fromView->isVisible = false;
        }
        if (c.toView) rest(*c.toView);
        // Each check comes right before its event, because the didHide handler may remove the
        // scene that is due for didShow.
        if (holds(c.from, c.fromView)) dispatch(c.from, SceneEventType::DidHide, nullptr);
        if (holds(c.to, c.toView)) dispatch(c.to, SceneEventType::DidShow, c.params);
    }
    runPending();
}

void SceneManager::runPending() {
    while (dispatching_ == 0 && !pending_.empty()) {
        // Taken off the queue before the call, since gotoScene can come back into runPending and
        // would otherwise start the same request twice.
        Pending p = std::move(pending_.front());
        pending_.erase(pending_.begin());
        gotoScene(p.name, std::move(p.options));
    }
}

bool SceneManager::removeScene(const std::string& name, bool keepObject) {
    ScenePtr scene = getScene(name);
    if (!scene) return false;
    // The insert fails when destroy is already being delivered for this scene. Such a nested call
    // sends nothing and leaves the view to the outer call, but still drops the object unless
    // keepObject is set.
    if (scene->view_ && destroying_.insert(scene.get()).second) {
        {
            DispatchScope scope(*this);
            dispatch(scene, SceneEventType::Destroy, nullptr);
        }
        destroying_.erase(scene.get());
        // Moved out first, so view() is already null while the group is being detached.
        if (GroupPtr view = std::move(scene->view_)) view->removeSelf();
    }
    if (!keepObject) {
        auto it = scenes_.find(name);
        // The destroy handler may have changed the map; only the entry that still holds this
        // object is erased.
        if (it != scenes_.end() && it->second == scene) scenes_.erase(it);
    }
    runPending();
    return true;
}

void SceneManager::setBlocking(bool on) {
    blocker_->isHitTestable = on;
    // Raised on each change, to lie above whatever the overlay received since the last one.
    if (on) blocker_->toFront();
}

}  // namespace engine
