/*
 * Tests scene changes: which events reach which scene, in what order, and where the views are
 * while an effect runs. Recording scenes made by registered factories write each event to a shared
 * log, and extra actions let a test call the manager from inside an event. The runtime's manual
 * clock drives the effects, so a change with an effect finishes in a later update, while one
 * without finishes before gotoScene returns. The order create, willShow, willHide, didHide,
 * didShow runs through most of the expected logs.
 */
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

using Log = std::vector<std::string>;

// Notes "<scene>:<event>" for every event that reaches a handler, and runs an
// optional extra action on it.
class RecordingScene : public Scene {
  public:
    // Log and parameters are held by reference, so the records stay with the fixture after a scene
    // is removed.
    RecordingScene(Log& log, std::vector<std::pair<std::string, nlohmann::json>>& params)
        : log_(log), params_(params) {}
    std::function<void(const SceneEvent&)> extra;

    void create(const SceneEvent& e) override { note(e); }
    void willShow(const SceneEvent& e) override { note(e); }
    void didShow(const SceneEvent& e) override { note(e); }
    void willHide(const SceneEvent& e) override { note(e); }
    void didHide(const SceneEvent& e) override { note(e); }
    void destroy(const SceneEvent& e) override { note(e); }

  private:
    // The event is written down before the extra action runs, so whatever that action sets off
    // comes after it in the log.
    void note(const SceneEvent& e) {
        std::string what = name() + ":" + sceneEventName(e.type);
        log_.push_back(what);
        params_.emplace_back(what, e.params);
        if (extra) extra(e);
    }
    Log& log_;
    std::vector<std::pair<std::string, nlohmann::json>>& params_;
};

class SceneManagerTest : public ::testing::Test {
  protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    Runtime runtime{clock};
    Stage stage;
    // The slides travel by this width or height, so the positions in the motion table follow from
    // 960 and 640.
    SceneManager scenes{stage, 960, 640, runtime};
    Log log;
    std::vector<std::pair<std::string, nlohmann::json>> params;
    // Counts the factory calls per name, which tells a scene object made anew from one that was
    // kept.
    std::map<std::string, int> made;
    // What a scene of that name does on its events, also one a change makes.
    std::map<std::string, std::function<void(const SceneEvent&)>> hooks;

    void SetUp() override {
        for (const char* n : {"A", "B", "C"}) {
            std::string name = n;
            scenes.registerScene(name, [this, name] {
                ++made[name];
                auto scene = std::make_shared<RecordingScene>(log, params);
                // The hook is looked up when the event arrives, not when the scene is made. A test
                // can therefore set it before the scene exists and catch even its create event.
                scene->extra = [this, name](const SceneEvent& e) {
                    if (auto it = hooks.find(name); it != hooks.end() && it->second) it->second(e);
                };
                return scene;
            });
        }
    }
    // The scene must exist at the time of the call, that is, after it was entered and before it
    // was removed without being kept; the result of the lookup is not checked.
    RecordingScene& scene(const std::string& name) {
        return static_cast<RecordingScene&>(*scenes.getScene(name));
    }
    void advance(double ms) {
        clock->step(ms);
        runtime.update();
    }
    // The blocker is an object in the overlay layer that takes touches only while a change is
    // running.
    bool blocking() { return stage.overlay()->findByName("sceneTransitionBlocker")->isHitTestable; }
};

// A fade has two halves: the old view goes out during the first 150 ms and the new one comes in
// during the rest, so at 75 ms the old alpha is 0.5 and the new one is still 0. In a slide both
// views move together: at three quarters, slideLeft has the new view at 960 * 0.25 = 240 and the
// old one at -720.
TEST_F(SceneManagerTest, EventOrderAndMotionUnderEachEffect) {
    struct Case {
        SceneEffect effect;
        const char* name;
        double sampleAt;  // ms into the 300 ms change
        float toX, toY, toAlpha, fromX, fromY, fromAlpha;
    };
    // Slides ease out: at 150 of 300 ms three quarters of the way are done.
    const Case cases[] = {
        {SceneEffect::Fade, "fade", 75, 0, 0, 0, 0, 0, 0.5f},
        {SceneEffect::Fade, "fade, second half", 225, 0, 0, 0.5f, 0, 0, 0},
        {SceneEffect::SlideLeft, "slideLeft", 150, 240, 0, 1, -720, 0, 1},
        {SceneEffect::SlideRight, "slideRight", 150, -240, 0, 1, 720, 0, 1},
        {SceneEffect::SlideUp, "slideUp", 150, 0, 160, 1, 0, -480, 1},
        {SceneEffect::SlideDown, "slideDown", 150, 0, -160, 1, 0, 480, 1},
        {SceneEffect::None, "none", 0, 0, 0, 1, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both scenes are dropped so that the next case makes them again; otherwise B:create would
        // be missing from the second case on.
        scenes.removeScene("A");
        scenes.removeScene("B");
        ASSERT_TRUE(scenes.gotoScene("A"));
        log.clear();

        ASSERT_TRUE(scenes.gotoScene("B", {.effect = c.effect, .time = 300}));
        const Log started{"B:create", "B:willShow", "A:willHide"};
        const Log finished{"B:create", "B:willShow", "A:willHide", "A:didHide", "B:didShow"};
        auto a = scenes.getScene("A")->view();
        auto b = scenes.getScene("B")->view();

        // Without an effect the change is already over here, so the finished state below is
        // checked straight after gotoScene.
        if (c.effect != SceneEffect::None) {
            EXPECT_EQ(log, started);
            EXPECT_TRUE(scenes.isTransitioning());
            EXPECT_TRUE(blocking());
            advance(c.sampleAt);
            EXPECT_NEAR(b->x, c.toX, 1e-3);
            EXPECT_NEAR(b->y, c.toY, 1e-3);
            EXPECT_NEAR(b->alpha, c.toAlpha, 1e-3);
            EXPECT_NEAR(a->x, c.fromX, 1e-3);
            EXPECT_NEAR(a->y, c.fromY, 1e-3);
            EXPECT_NEAR(a->alpha, c.fromAlpha, 1e-3);
            // No event is sent while the effect runs; the last two come when it ends.
            EXPECT_EQ(log, started);
            advance(300 - c.sampleAt);
        }
        EXPECT_EQ(log, finished);
        EXPECT_FALSE(scenes.isTransitioning());
        EXPECT_FALSE(blocking());
        EXPECT_FALSE(a->isVisible);
        EXPECT_TRUE(b->isVisible);
        EXPECT_EQ(b->x, 0);
        EXPECT_EQ(b->y, 0);
        EXPECT_EQ(b->alpha, 1);
        EXPECT_EQ(a->alpha, 1);  // a hidden view is left at rest for its next entry
        EXPECT_EQ(a->x, 0);
    }
}

TEST_F(SceneManagerTest, ParametersReachTheEnteredScene) {
    scenes.gotoScene("A");
    params.clear();
    // Without parameters an event carries a null value, and that is what the scene being left
    // gets, although it belongs to the same change.
    scenes.gotoScene("B", {.effect = SceneEffect::Fade, .time = 100, .params = {{"song", 7}}});
    advance(100);
    const nlohmann::json given = {{"song", 7}};
    for (const auto& [what, p] : params) {
        SCOPED_TRACE(what);
        if (what.starts_with("B:"))
            EXPECT_EQ(p, given);
        else
            EXPECT_TRUE(p.is_null());
    }
    // Three events for B and two for A; the count makes sure that the loop above had something to
    // check.
    EXPECT_EQ(params.size(), 5u);
}

TEST_F(SceneManagerTest, CurrentAndPreviousNames) {
    EXPECT_EQ(scenes.currentName(), "");
    scenes.gotoScene("A");
    scenes.gotoScene("B", {.effect = SceneEffect::SlideUp, .time = 200});
    EXPECT_EQ(scenes.currentName(), "B");  // from the start of the change
    EXPECT_EQ(scenes.previousName(), "A");
    advance(200);
    scenes.gotoScene("A");
    EXPECT_EQ(scenes.currentName(), "A");
    EXPECT_EQ(scenes.previousName(), "B");
}

TEST_F(SceneManagerTest, RemovalWithAndWithoutKeepingTheObject) {
    scenes.gotoScene("A");
    scenes.gotoScene("B");
    ScenePtr a = scenes.getScene("A");
    // Holding the old view keeps it alive after the removal, so its destroyed state can still be
    // read.
    GroupPtr oldView = a->view();

    // Kept: destroy, the view goes; the same object is created again later.
    log.clear();
    // With true the scene object stays registered and only its view goes, which is why the next
    // entry sends create again without calling the factory.
    EXPECT_TRUE(scenes.removeScene("A", true));
    EXPECT_EQ(log, (Log{"A:destroy"}));
    EXPECT_TRUE(oldView->isDestroyed());
    EXPECT_FALSE(stage.scenes()->indexOf(oldView.get()));
    EXPECT_EQ(a->view(), nullptr);
    EXPECT_EQ(scenes.getScene("A"), a);
    scenes.gotoScene("A");
    EXPECT_EQ(scenes.getScene("A"), a);
    EXPECT_EQ(made["A"], 1);
    EXPECT_EQ(log,
              (Log{"A:destroy", "A:create", "A:willShow", "B:willHide", "B:didHide", "A:didShow"}));

    // Not kept: the object goes; the factory makes a new one on the next entry.
    log.clear();
    EXPECT_TRUE(scenes.removeScene("B"));
    EXPECT_EQ(log, (Log{"B:destroy"}));
    EXPECT_EQ(scenes.getScene("B"), nullptr);
    // Nothing is left under that name, so the second removal reports false.
    EXPECT_FALSE(scenes.removeScene("B"));
    scenes.gotoScene("B");
    EXPECT_EQ(made["B"], 2);
    EXPECT_EQ(scenes.getScene("B")->view()->parent(), stage.scenes());
}

TEST_F(SceneManagerTest, CreateHooksWrapAndSeeEveryNewScene) {
    Log seen;
    scenes.setCreateHook([&](Scene& s) {
        seen.push_back("first:" + s.name());
        log.push_back("hook:" + s.name());
    });
    // A later hook wraps the earlier one, as an analytics module would.
    SceneCreateHook previous;
    previous = scenes.setCreateHook([&](Scene& s) {
        previous(s);
        // The listener belongs to the scene object, not to one visit, so it reports the second
        // entry without the hook running again.
        s.events.connect([&seen, name = s.name()](const SceneEvent& e) {
            if (e.type == SceneEventType::DidShow) seen.push_back("entered:" + name);
        });
    });
    scenes.gotoScene("A");
    scenes.gotoScene("B");
    scenes.gotoScene("A");  // re-entry: no new object, the listener reports again
    EXPECT_EQ(seen, (Log{"first:A", "entered:A", "first:B", "entered:B", "entered:A"}));
    // The hook runs before the scene's own create event, so a listener connected there misses none
    // of the scene's events.
    EXPECT_EQ(std::vector(log.begin(), log.begin() + 2), (Log{"hook:A", "A:create"}));
}

TEST_F(SceneManagerTest, ChangesFromInsideEventsAndDuringEffects) {
    scenes.gotoScene("A");
    // A scene that removes itself once it has been left, as most scenes do.
    scene("A").extra = [&](const SceneEvent& e) {
        if (e.type == SceneEventType::DidHide) scenes.removeScene("A");
    };
    // The effect has to be running before B's action can be set below, since B does not exist
    // until this call makes it.
    scenes.gotoScene("B", {.effect = SceneEffect::Fade, .time = 100});
    // B moves on as soon as it has been entered: the next change waits for
    // B's own didShow to return.
    scene("B").extra = [&](const SceneEvent& e) {
        if (e.type == SceneEventType::DidShow)
            scenes.gotoScene("C", {.effect = SceneEffect::SlideLeft, .time = 100});
    };
    log.clear();
    advance(100);
    EXPECT_EQ(log,
              (Log{"A:didHide", "A:destroy", "B:didShow", "C:create", "C:willShow", "B:willHide"}));
    EXPECT_EQ(scenes.getScene("A"), nullptr);
    EXPECT_TRUE(scenes.isTransitioning());

    // A change asked for during an effect completes the running one first.
    scene("B").extra = nullptr;
    log.clear();
    // Finishing the slide to C sends B:didHide and C:didShow at once. B then returns without a
    // create, as its view was not removed.
    scenes.gotoScene("B");
    EXPECT_EQ(
        log, (Log{"B:didHide", "C:didShow", "B:willShow", "C:willHide", "C:didHide", "B:didShow"}));
    EXPECT_FALSE(scenes.isTransitioning());
    advance(500);  // the cut-short change's timer and tweens are gone
    EXPECT_EQ(log.size(), 6u);
    EXPECT_EQ(scenes.getScene("C")->view()->x, 0);
}

TEST_F(SceneManagerTest, RefusedChanges) {
    EXPECT_FALSE(scenes.gotoScene("Nowhere"));
    // A factory may return nothing; the change is then refused just as for an unknown name, and no
    // scene becomes current.
    scenes.registerScene("Empty", [] { return ScenePtr{}; });
    EXPECT_FALSE(scenes.gotoScene("Empty"));
    EXPECT_EQ(scenes.currentName(), "");

    scenes.gotoScene("A");
    log.clear();
    // Asking for the current scene is refused even with an effect, so it cannot be used to restart
    // a scene.
    EXPECT_FALSE(scenes.gotoScene("A", {.effect = SceneEffect::Fade}));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(scenes.isTransitioning());
}

TEST_F(SceneManagerTest, SceneRemovedDuringItsEffectGetsNoLaterEvents) {
    scenes.gotoScene("A");
    scenes.gotoScene("B", {.effect = SceneEffect::SlideDown, .time = 200});
    advance(50);
    log.clear();
    // The scene being left goes in the middle of the slide. It gets destroy but no didHide
    // afterwards, and the change still completes for B.
    scenes.removeScene("A");
    advance(150);
    EXPECT_EQ(log, (Log{"A:destroy", "B:didShow"}));
    EXPECT_FALSE(scenes.isTransitioning());
}

// The same ten events are expected in each case: B's change runs to its didShow before C's starts,
// no matter which event the request came from or whether there is an effect.
TEST_F(SceneManagerTest, AChangeAskedForInsideAnEventWaitsForTheRunningChange) {
    struct Case {
        const char* scene;
        SceneEventType when;
        SceneEffect effect;
    };
    const Case cases[] = {
        {"B", SceneEventType::Create, SceneEffect::None},
        {"B", SceneEventType::WillShow, SceneEffect::None},
        {"A", SceneEventType::WillHide, SceneEffect::None},
        {"B", SceneEventType::WillShow, SceneEffect::Fade},
        {"A", SceneEventType::DidHide, SceneEffect::Fade},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + ":" + sceneEventName(c.when));
        for (const char* n : {"A", "B", "C"})
            scenes.removeScene(n);
        hooks.clear();
        scenes.gotoScene("A");
        bool asked = false;
        // Set through the map because B does not exist yet, and its first case needs the create
        // event.
        hooks[c.scene] = [&](const SceneEvent& e) {
            if (e.type != c.when || asked) return;
            asked = true;
            // True here means that the request was accepted, although the change to C has not
            // begun.
            EXPECT_TRUE(scenes.gotoScene("C"));
        };
        log.clear();
        scenes.gotoScene("B", {.effect = c.effect, .time = 100});
        advance(100);
        // If the event had not come, the request would not have been made, and the log below would
        // fail for a misleading reason.
        ASSERT_TRUE(asked);
        EXPECT_EQ(log, (Log{"B:create", "B:willShow", "A:willHide", "A:didHide", "B:didShow",
                            "C:create", "C:willShow", "B:willHide", "B:didHide", "C:didShow"}));
        EXPECT_EQ(scenes.currentName(), "C");
    }
}

TEST_F(SceneManagerTest, ASceneThatComesBackIsBroughtToTheFront) {
    scenes.gotoScene("A");
    scenes.gotoScene("B");
    scenes.gotoScene("C", {.effect = SceneEffect::Fade, .time = 100});
    advance(100);
    for (const char* name : {"A", "B", "C", "A"}) {
        SCOPED_TRACE(name);
        // From the fourth change on the views already exist, in the order of their creation, so a
        // returning view has to be moved to the end of the list to lie over the one it replaces.
        scenes.gotoScene(name, {.effect = SceneEffect::SlideLeft, .time = 100});
        const auto& kids = stage.scenes()->children();
        ASSERT_FALSE(kids.empty());
        // Looked at while the slide is still running, when both views can be seen and their order
        // matters.
        EXPECT_EQ(kids.back(), scenes.getScene(name)->view()) << "the entered scene is on top";
        advance(100);
    }
}

TEST_F(SceneManagerTest, AskingForTheSceneComingInLetsItsEffectRun) {
    scenes.gotoScene("A");
    scenes.gotoScene("B", {.effect = SceneEffect::Fade, .time = 300});
    advance(200);
    log.clear();
    // B is already the current scene while it fades in, so neither the same effect nor another one
    // may restart or cut short the change.
    EXPECT_FALSE(scenes.gotoScene("B"));
    EXPECT_FALSE(scenes.gotoScene("B", {.effect = SceneEffect::SlideLeft, .time = 300}));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(scenes.isTransitioning());
    // The second half began at 150 ms, so at 200 ms the fade has covered 50 of its 150 ms.
    EXPECT_NEAR(scenes.getScene("B")->view()->alpha, 1.0f / 3, 1e-3) << "the fade runs on";
    advance(100);
    EXPECT_EQ(log, (Log{"A:didHide", "B:didShow"}));
    EXPECT_FALSE(scenes.isTransitioning());
}

TEST_F(SceneManagerTest, ASceneRemovingItselfInItsDestroyHearsItOnce) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        scenes.gotoScene("A");
        scenes.gotoScene("B");
        scene("A").extra = [&](const SceneEvent& e) {
            if (e.type == SceneEventType::Destroy) {
                // The inner call succeeds but sends no second destroy event; without that rule
                // this action would call itself without end.
                EXPECT_TRUE(scenes.removeScene("A", keep));
            }
        };
        log.clear();
        EXPECT_TRUE(scenes.removeScene("A", keep));
        EXPECT_EQ(log, (Log{"A:destroy"}));
        EXPECT_EQ(scenes.getScene("A") != nullptr, keep);
        if (keep) {
            EXPECT_EQ(scenes.getScene("A")->view(), nullptr);
        }
        // Removes the object that was kept; in the other case it is already gone and the call does
        // nothing.
        scenes.removeScene("A");
    }
}

// Child 0 is the rearmost. The overlay lies over the scenes, so the blocker in it can catch
// touches meant for them.
TEST(Stage, LayersBackToFront) {
    Stage stage;
    ASSERT_EQ(stage.root()->numChildren(), 4u);
    EXPECT_EQ(stage.root()->child(0), stage.backdrop());
    EXPECT_EQ(stage.root()->child(1), stage.scenes());
    EXPECT_EQ(stage.root()->child(2), stage.overlay());
    EXPECT_EQ(stage.root()->child(3), stage.top());
}

TEST(SceneEffect, ByName) {
    EXPECT_EQ(sceneEffectByName("slideLeft"), SceneEffect::SlideLeft);
    EXPECT_EQ(sceneEffectByName("slideDown"), SceneEffect::SlideDown);
    EXPECT_EQ(sceneEffectByName("fade"), SceneEffect::Fade);
    // An empty name means no effect, whereas an unknown one gives nullopt, so a caller can tell a
    // missing effect from a wrong one.
    EXPECT_EQ(sceneEffectByName(""), SceneEffect::None);
    EXPECT_EQ(sceneEffectByName("zoomOutIn"), std::nullopt);
}

}  // namespace
