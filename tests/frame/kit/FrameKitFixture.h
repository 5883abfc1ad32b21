#pragma once
// The game-level widgets on the headless loop: a clean game state, a harness
// on a manual clock with the library loaded for its screen, the four atlases
// (the sign-in scene's job), the touch blocker on the top layer and the back
// key routed as the start-up routes it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ZirvoUtils/KitPictures.h"
#include "ZirvoUtils/TextureManager.h"
#include "ZirvoUtils/Widget.h"
#include "ZirvoUtils/ZirvoUtils.h"
#include "engine/testing/Harness.h"
#include "frame/BackKeyRouter.h"
#include "frame/Dialog.h"
#include "frame/GameFixture.h"

class FrameKitTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        start({});
    }
    void TearDown() override {
        Dialog::reset();
        setTouchBlocker(nullptr);
        zirvo::Widget::currentFocusedObject().clear();
        h.reset();
        GameTest::TearDown();
    }

    // A new harness (and library, atlases, blocker) for another window size.
    void start(engine::testing::HarnessConfig config) {
        Dialog::reset();
        setTouchBlocker(nullptr);
        h.reset();
        zirvo::ZirvoUtils::reset();
        h = std::make_unique<engine::testing::Harness>(config);
        zirvo::ZirvoUtils::load(h->app().contentWidth(), h->app().contentHeight());
        for (const char* a :
             {"compressable1", "compressable2", "non_compressable1", "non_compressable2"})
            ASSERT_NE(zirvo::TextureManager::loadAtlas(a, true), nullptr) << a;
        Application::reset();  // config for this screen
        setTouchBlocker(std::make_unique<TouchBlocker>(h->stage().top()));  // as the start-up
    }

    void back() {
        engine::KeyEvent k{.keyName = "back", .phase = engine::KeyPhase::Up};
        router.handle(k);
    }

    static engine::Point centreOf(const engine::DisplayObject& o) {
        const engine::Bounds b = o.contentBounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
    void tapOn(const engine::DisplayObject& o) {
        const engine::Point p = centreOf(o);
        h->tap(p.x, p.y);
    }

    // Short words, so that a dialog's wrapping changes in small steps.
    static std::string words(int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += i ? " la" : "la";
        return s;
    }

    // The night sky over the whole screen, for pictures.
    void sky() { kitpictures::addSky(h->app()); }
    static std::string shot(const std::string& name) { return kitpictures::shot(name); }

    std::unique_ptr<engine::testing::Harness> h;
    BackKeyRouter router;
};
