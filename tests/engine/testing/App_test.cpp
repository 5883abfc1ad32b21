/*
 * Feeds hand-made SDL events and stepped time into the app and checks what reaches the game: the
 * order of work in a frame, touches, keys, resizes, suspension, scene changes, typed text and
 * drawn pixels. Events go straight to handleEvent, without waiting in SDL's queue, so a listener's
 * result can be checked right after the call. Work that belongs to a frame shows only after
 * Harness::step, which takes milliseconds. The mouse case builds its own App because it needs a
 * window wider than its content.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/MainQueue.h"
#include "engine/testing/Harness.h"

using namespace engine;
using engine::testing::Harness;

namespace {

// A which of 0 marks a real mouse; SDL gives mouse events made from touches the special id
// SDL_TOUCH_MOUSEID.
SDL_Event mouseButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = 0;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// For a size change a and b are the new width and height; the other kinds used here leave them 0.
SDL_Event windowEvent(Uint8 kind, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
}

SDL_Event keyEvent(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    return e;
}

}  // namespace

TEST(AppLoop, OneFrameRunsPostedTasksTimersFrameEventAndTweensInOrder) {
    Harness h;
    std::vector<std::string> order;
    auto rect = Rect::create(10, 10);
    h.stage().scenes()->insert(rect);
    // Due after 10 ms, so the single 16 ms step below reaches it.
    h.runtime().timers().start(10, [&] { order.push_back("timer"); });
    h.runtime().enterFrame.connect([&](const FrameEvent&) { order.push_back("frame"); });
    TweenParams p;
    // With no duration the tween finishes at its first update, which puts its completion in the
    // same frame.
    p.time = 0;
    p.x = 100;
    p.onComplete = [&] { order.push_back("tween"); };
    h.runtime().tweens().to(rect, p);
    postToMainLoop([&] { order.push_back("posted"); });

    h.step(16);
    // The posted task was registered last yet runs first, so the order comes from the loop and not
    // from the order of registration.
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "timer", "frame", "tween"}));
    EXPECT_FLOAT_EQ(rect->x, 100);
}

TEST(AppLoop, MouseBecomesTouchZeroInContentCoordinatesThroughTheLetterbox) {
    engine::testing::keepVideoLoaded();
    AppConfig c;
    // The heights match, so the scale is 1 and each bar is (1200 - 960) / 2 = 120 pixels wide. The
    // events below add that 120 to the content x they aim at.
    c.windowWidth = 1200;  // wider than the content: bars left and right
    c.windowHeight = 640;
    c.contentWidth = 960;
    c.contentHeight = 640;
    c.hiddenWindow = true;
    c.clock = std::make_shared<ManualClock>();
    auto app = App::create(c);
    ASSERT_TRUE(app);

    auto target = Rect::create(960, 640);
    // With its anchor at the top left and its position at 0, the rectangle covers exactly the
    // content area.
    target->anchorX = target->anchorY = 0;
    std::vector<TouchEvent> seen;
    target->addTouchListener([&](TouchEvent& t) {
        seen.push_back(t);
        return true;
    });
    app->stage().scenes()->insert(target);

    // Window x 600 less the bar of 120 is content x 480.
    app->handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 120 + 480, 320));
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 120 + 500;
    motion.motion.y = 300;
    app->handleEvent(motion);
    app->handleEvent(mouseButton(SDL_MOUSEBUTTONUP, 120 + 500, 300));
    // A motion with no button held is no touch.
    app->handleEvent(motion);

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].phase, TouchPhase::Began);
    EXPECT_EQ(seen[0].id, kMouseTouchId);
    EXPECT_NEAR(seen[0].x, 480, 0.5);
    EXPECT_NEAR(seen[0].y, 320, 0.5);
    EXPECT_EQ(seen[1].phase, TouchPhase::Moved);
    EXPECT_EQ(seen[2].phase, TouchPhase::Ended);
    EXPECT_NEAR(seen[2].x, 500, 0.5);
    // The end of the touch still carries the point where it began: x is 500, xStart stays 480.
    EXPECT_NEAR(seen[2].xStart, 480, 0.5);
}

TEST(AppLoop, KeysWindowEventsAndExit) {
    Harness h;
    std::vector<std::string> keys;
    h.input().addKeyListener([&](KeyEvent& k) {
        keys.push_back(k.keyName + (k.phase == KeyPhase::Down ? " down" : " up"));
        return true;
    });
    h.app().handleEvent(keyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
    h.app().handleEvent(keyEvent(SDL_KEYUP, SDLK_ESCAPE));
    h.app().handleEvent(keyEvent(SDL_KEYUP, SDLK_AC_BACK));
    h.app().handleEvent(keyEvent(SDL_KEYDOWN, SDLK_a));
    // Escape and the Android back key share the name "back". The lone key-up of SDLK_AC_BACK is
    // passed on although no key-down came before it.
    EXPECT_EQ(keys, (std::vector<std::string>{"back down", "back up", "back up", "a down"}));

    std::vector<float> sizes;
    h.app().resized.connect([&](float w, float hgt) {
        sizes.push_back(w);
        sizes.push_back(hgt);
    });
    h.app().handleEvent(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1280, 720));
    EXPECT_EQ(sizes, (std::vector<float>{1280, 720}));
    // Without fixContentAtStart the content takes on the window's new size; the next case shows
    // the opposite.
    EXPECT_FLOAT_EQ(h.app().contentHeight(), 720);

    int suspends = 0, resumes = 0;
    h.app().suspended.connect([&] { ++suspends; });
    h.app().resumed.connect([&] { ++resumes; });
    h.app().handleEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    h.app().handleEvent(windowEvent(SDL_WINDOWEVENT_MINIMIZED));  // once only
    h.app().handleEvent(windowEvent(SDL_WINDOWEVENT_RESTORED));
    EXPECT_EQ(suspends, 1);
    EXPECT_EQ(resumes, 1);

    EXPECT_FALSE(h.app().quitting());
    NativeServices::get().requestExit();
    // The exit request goes to the process-wide NativeServices, and the loop gets a frame to act
    // on it before quitting() is checked.
    h.step(16);
    EXPECT_TRUE(h.app().quitting());
    // Keeps the exit request from reaching the tests that follow.
    NativeServices::reset();
}

TEST(AppLoop, AResizedWindowLetterboxesTheContentItFixedAtStart) {
    Harness h({.fixContentAtStart = true});
    std::vector<std::pair<float, float>> heard;
    h.app().resized.connect([&](float w, float hgt) { heard.emplace_back(w, hgt); });
    auto cover = h.stage().overlay()->findByName("sceneTransitionBlocker");
    ASSERT_NE(cover, nullptr);
    struct Case {
        int windowW, windowH;
        RectF visible;
    };
    // The scale is the smaller of the two window-to-content ratios, and the visible area is the
    // window divided by it. For 960x480 that is 0.75, so 1280 units are visible, 160 more than the
    // content on each side. For 720x640 it is 0.75 again: 853.333 units high, with 106.667 above
    // and below.
    const Case cases[] = {
        {960, 480, {-160, 0, 1280, 640}},           // bars left and right
        {720, 640, {0, -106.667f, 960, 853.333f}},  // bars above and below
        {480, 320, {0, 0, 960, 640}},               // the same shape, halved
        {960, 640, {0, 0, 960, 640}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowW) + "x" + std::to_string(c.windowH));
        // Cleared for each size, so the check below demands exactly one notice per resize, also
        // when only the bars change. The notice carries the content size, not the window size.
        heard.clear();
        h.resizeWindow(c.windowW, c.windowH);
        EXPECT_EQ(h.app().contentWidth(), 960);
        EXPECT_EQ(h.app().contentHeight(), 640);
        EXPECT_EQ(heard, (std::vector<std::pair<float, float>>{{960, 640}}));
        const RectF v = h.app().graphics().visibleArea();
        EXPECT_NEAR(v.x, c.visible.x, 1e-2);
        EXPECT_NEAR(v.y, c.visible.y, 1e-2);
        EXPECT_NEAR(v.w, c.visible.w, 1e-2);
        EXPECT_NEAR(v.h, c.visible.h, 1e-2);
        // The scene change's cover lies over the whole visible area.
        const Bounds b = cover->contentBounds();
        EXPECT_NEAR(b.xMin, c.visible.x, 1e-2);
        EXPECT_NEAR(b.yMin, c.visible.y, 1e-2);
        EXPECT_NEAR(b.width(), c.visible.w, 1e-2);
        EXPECT_NEAR(b.height(), c.visible.h, 1e-2);
    }
}

TEST(AppLoop, ASizeChangeWithoutAnEventTakesTheSameRoad) {
    Harness h({.fixContentAtStart = true});
    int heard = 0;
    h.app().resized.connect([&](float, float) { ++heard; });
    SDL_SetWindowSize(h.app().graphics().window(), 960, 480);
    // Drops the events that SDL_SetWindowSize queued, so the frame has to discover the new size by
    // itself.
    SDL_FlushEvent(SDL_WINDOWEVENT);  // nobody says so
    h.step(16);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(h.app().graphics().pixelHeight(), 480);
    EXPECT_NEAR(h.app().graphics().visibleArea().x, -160, 1e-2);
    // The size is unchanged since the last frame, so there must be no second notice.
    h.step(16);
    EXPECT_EQ(heard, 1) << "heard once";
}

TEST(AppLoop, ATapDuringASceneEffectReachesNeitherScene) {
    // Each scene's view is a pad far larger than the screen that counts presses.
    class Pad : public Scene {
      public:
        // Both scenes count into the test's one map, under their scene names, so a tap shows which
        // of them got it.
        explicit Pad(std::map<std::string, int>& taps) : taps_(taps) {}
        void create(const SceneEvent&) override {
            auto r = Rect::create(4000, 4000);
            r->addTouchListener([this](TouchEvent& t) {
                if (t.phase == TouchPhase::Began) ++taps_[name()];
                return true;
            });
            view()->insert(r);
        }

      private:
        std::map<std::string, int>& taps_;
    };
    Harness h({.fixContentAtStart = true});
    std::map<std::string, int> taps;
    for (const char* n : {"A", "B"})
        h.scenes().registerScene(n, [&taps] { return std::make_shared<Pad>(taps); });
    h.resizeWindow(960, 480);  // bars of 160 units left and right
    h.scenes().gotoScene("A");
    for (SceneEffect effect : {SceneEffect::Fade, SceneEffect::SlideLeft, SceneEffect::SlideUp}) {
        SCOPED_TRACE(static_cast<int>(effect));
        // Goes to whichever scene is not showing: A to B, B to A, then A to B again.
        const std::string to = h.scenes().currentName() == "A" ? "B" : "A";
        h.scenes().gotoScene(to, {.effect = effect, .time = 200});
        // Emptied once the change has begun, so the taps counted are those made while it runs.
        taps.clear();
        h.step(50);
        // The middle and a point in each bar. At this window size x runs from -160 to 1120, so
        // -150 and 1110 are visible but outside the content.
        for (auto [x, y] : {std::pair{480.0f, 320.0f}, {-150.0f, 10.0f}, {1110.0f, 630.0f}})
            h.tap(x, y);
        // Now 150 of the 200 ms have passed. The extra frames would reveal a tap that was held
        // back and delivered late.
        h.step(100);
        EXPECT_TRUE(taps.empty()) << "a tap reached a scene during the change";
        // Completes the 200 ms, after which input must work again.
        h.step(50);
        h.tap(-150, 10);
        // Comparing the whole map also shows that the scene left behind got nothing, since its
        // name would be an extra entry.
        EXPECT_EQ(taps, (std::map<std::string, int>{{to, 1}}));
    }
}

TEST(AppLoop, TypedTextReachesTheFocusedField) {
    Harness h;
    auto field = TextField::create(200, 40, "", 20);
    std::vector<std::string> phases;
    field->onEdit = [&](const std::string& p) { phases.push_back(p); };
    h.app().setTextFieldFocus(field);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The accented letter takes two bytes in UTF-8. Backspace must remove both, leaving "h" and
    // not a broken character.
    SDL_strlcpy(text.text.text, "hé", sizeof text.text.text);
    h.app().handleEvent(text);
    h.app().handleEvent(keyEvent(SDL_KEYDOWN, SDLK_BACKSPACE));
    h.app().handleEvent(keyEvent(SDL_KEYDOWN, SDLK_RETURN));
    h.app().setTextFieldFocus(nullptr);
    EXPECT_EQ(field->text(), "h");
    // "editing" comes once for the typed text and once for the backspace. Return reports
    // "submitted", and "ended" follows when the focus is taken away.
    EXPECT_EQ(phases,
              (std::vector<std::string>{"began", "editing", "editing", "submitted", "ended"}));
}

TEST(AppLoop, HarnessDrawsTheStageForProbes) {
    Harness h;
    h.app().graphics().backgroundColor = {0, 0, 0, 1};
    auto rect = Rect::create(100, 100);
    rect->x = 200;
    rect->y = 200;
    rect->fill = {1, 0, 0, 1};
    h.stage().scenes()->insert(rect);
    h.step(16);
    Pixel in = h.pixel(200, 200), out = h.pixel(20, 20);
    // Loose limits on a 0 to 255 scale: clearly red inside the rectangle, clearly not red on the
    // black background.
    EXPECT_GT(in.r, 200);
    EXPECT_LT(in.g, 40);
    EXPECT_LT(out.r, 40);
}
