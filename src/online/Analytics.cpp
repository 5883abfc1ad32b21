/*
 * Turns game events into backend operations, passing a null callback since no reply is used. The
 * private constructor picks the backend and chains a hook into the storyboard. That hook connects
 * a listener to each scene it is given, and the listener sends entries back through get() and
 * enterScene. Creating the module early therefore matters: scenes made before it are not hooked.
 */
#include "online/Analytics.h"

#include <nlohmann/json.hpp>

#include "frame/Storyboard.h"
#include "online/CloudBackend.h"

using nlohmann::json;

namespace zirvo {

namespace {

std::unique_ptr<Analytics>& slot() {
    static std::unique_ptr<Analytics> a;
    return a;
}

// "online.LoginScene" gives "LoginScene"; a name without a dot comes back unchanged, and one
// ending in a dot gives an empty text.
std::string afterLastDot(const std::string& name) {
    auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

void reportEntries(StoryboardScene& scene) {
    scene.sceneEvents.connect([](const StoryboardEvent& e) {
        if (e.name != "enterScene") return;
        std::string name;
        // The parameters may be something other than an object, and analyticsName may be missing
        // or not a string; each of these falls back to the current scene's name.
        if (auto it = e.params.is_object() ? e.params.find("analyticsName") : e.params.end();
            e.params.is_object() && it != e.params.end() && it->is_string())
            name = it->get<std::string>();
        else
            name = Storyboard::get().getCurrentSceneName();
        Analytics::get().enterScene(afterLastDot(name));
    });
}

}  // namespace

Analytics& Analytics::get() {
    if (!slot()) slot().reset(new Analytics());
    return *slot();
}

void Analytics::reset() {
    slot().reset();
}

Analytics::Analytics() {
    firebase_ = platformCloudBackend();
    // The logging stand-by takes over when the platform gives nothing, so firebase_ is set and the
    // senders need no null check.
    if (!firebase_) firebase_ = CloudBackend::absent();
    // The earlier hook is known only when setNewSceneHook returns, after the lambda was made. The
    // shared holder lets the lambda see it once it is filled in, and the hook installed before
    // keeps running, ahead of this one.
    auto previous = std::make_shared<Storyboard::NewSceneHook>();
    *previous = Storyboard::get().setNewSceneHook([previous](StoryboardScene& scene) {
        if (*previous) (*previous)(scene);
        reportEntries(scene);
    });
}

void Analytics::selectContent(const char* type, const std::string& item) {
    firebase_->call(backendop::logEventSelectContent, json::array({type, item}), nullptr);
}

void Analytics::tutorialBegin() {
    firebase_->call(backendop::logEventTutorialBegin, nullptr, nullptr);
}

void Analytics::tutorialComplete() {
    firebase_->call(backendop::logEventTutorialComplete, nullptr, nullptr);
}

void Analytics::selectSong(const std::string& item) {
    selectContent(song, item);
}
void Analytics::enterScene(const std::string& name) {
    selectContent(scene, name);
}
void Analytics::openMoreApp(const std::string& item) {
    selectContent(moreApp, item);
}
void Analytics::openMoreAppAtQuit(const std::string& item) {
    selectContent(moreAppAtQuit, item);
}

void Analytics::buySong(const std::string& songId, std::int64_t price) {
    // The currency goes between song and price; the order in the array is what tells the three
    // values apart.
    firebase_->call(backendop::logEventSpendMoney, json::array({songId, currency, price}), nullptr);
}

void Analytics::setUserProperty(const std::string& name, const std::string& value) {
    firebase_->call(backendop::setUserProperty, json::array({name, value}), nullptr);
}

}  // namespace zirvo
