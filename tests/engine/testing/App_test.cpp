#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/MainQueue.h"
#include "engine/testing/Harness.h"

using namespace engine;
using engine::testing::Harness;

namespace {

SDL_Event mouseButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = 0;
    e.button.x = x;
    e.button.y = y;
    return e;
}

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
    h.runtime().timers().start(10, [&] { order.push_back("timer"); });
    h.runtime().enterFrame.connect([&](const FrameEvent&) { order.push_back("frame"); });
    TweenParams p;
    p.time = 0;
    p.x = 100;
    p.onComplete = [&] { order.push_back("tween"); };
    h.runtime().tweens().to(rect, p);
    postToMainLoop([&] { order.push_back("posted"); });

    h.step(16);
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "timer", "frame", "tween"}));
    EXPECT_FLOAT_EQ(rect->x, 100);
}

TEST(AppLoop, MouseBecomesTouchZeroInContentCoordinatesThroughTheLetterbox) {
    engine::testing::keepVideoLoaded();
    AppConfig c;
    c.windowWidth = 1200;  // wider than the content: bars left and right
    c.windowHeight = 640;
    c.contentWidth = 960;
    c.contentHeight = 640;
    c.hiddenWindow = true;
    c.clock = std::make_shared<ManualClock>();
    auto app = App::create(c);
    ASSERT_TRUE(app);

    auto target = Rect::create(960, 640);
    target->anchorX = target->anchorY = 0;
    std::vector<TouchEvent> seen;
    target->addTouchListener([&](TouchEvent& t) {
        seen.push_back(t);
        return true;
    });
    app->stage().scenes()->insert(target);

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
    EXPECT_EQ(keys, (std::vector<std::string>{"back down", "back up", "back up", "a down"}));

    std::vector<float> sizes;
    h.app().resized.connect([&](float w, float hgt) {
        sizes.push_back(w);
        sizes.push_back(hgt);
    });
    h.app().handleEvent(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1280, 720));
    EXPECT_EQ(sizes, (std::vector<float>{1280, 720}));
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
    h.step(16);
    EXPECT_TRUE(h.app().quitting());
    NativeServices::reset();
}

TEST(AppLoop, TypedTextReachesTheFocusedField) {
    Harness h;
    auto field = TextField::create(200, 40, "", 20);
    std::vector<std::string> phases;
    field->onEdit = [&](const std::string& p) { phases.push_back(p); };
    h.app().setTextFieldFocus(field);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "hé", sizeof text.text.text);
    h.app().handleEvent(text);
    h.app().handleEvent(keyEvent(SDL_KEYDOWN, SDLK_BACKSPACE));
    h.app().handleEvent(keyEvent(SDL_KEYDOWN, SDLK_RETURN));
    h.app().setTextFieldFocus(nullptr);
    EXPECT_EQ(field->text(), "h");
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
    EXPECT_GT(in.r, 200);
    EXPECT_LT(in.g, 40);
    EXPECT_LT(out.r, 40);
}
