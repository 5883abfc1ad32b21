// The top bar of the menu screens: what each flag adds, the gem counter, the
// Back button's event, and the width it takes from the visible area.
#include <SDL.h>
#include <gtest/gtest.h>

#include "FrameKitFixture.h"
#include "frame/TopBar.h"

TEST_F(FrameKitTest, TopBarHasWhatItsFlagsAsk) {
    struct Case {
        const char* name;
        TopBarParams params;
    };
    const Case cases[] = {
        {"bare", {}},
        {"title", {.title = "Settings"}},
        {"back", {.showBackButton = true}},
        {"gems", {.showZirvo = true}},
        {"everything", {.title = "Leaderboard", .showBackButton = true, .showZirvo = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bar = TopBar::create(c.params);
        h->stage().scenes()->insert(bar);
        EXPECT_EQ(bar->title != nullptr, c.params.title.has_value());
        EXPECT_EQ(bar->backButton != nullptr, c.params.showBackButton);
        EXPECT_EQ(bar->zirvoText != nullptr, c.params.showZirvo);
        if (bar->title) {
            EXPECT_EQ(bar->title->text(), *c.params.title);
        }
        // 80 units high on the visible top, as wide as the visible area.
        const engine::Bounds b = bar->bar->contentBounds();
        EXPECT_FLOAT_EQ(b.yMin, 0);
        EXPECT_FLOAT_EQ(b.height(), 80);
        EXPECT_FLOAT_EQ(b.xMin, 0);
        EXPECT_FLOAT_EQ(b.width(), 960);
        // Back on the left, gems on the right, 20 units from the ends.
        if (bar->backButton) {
            EXPECT_NEAR(bar->backButton->contentBounds().xMin, 20, 0.01f);
        }
        if (bar->zirvo) {  // the plate with the gem sticking out on its left
            EXPECT_FLOAT_EQ(bar->zirvo->contentBounds().width(), 154);
            EXPECT_FLOAT_EQ(bar->zirvo->x, 480 - 77 - 20);
        }
        bar->removeSelf();
    }
}

TEST_F(FrameKitTest, TopBarGemsChangeOnlyWhenAsked) {
    auto& app = Application::get();
    app.userData.zirvo = 9999;
    auto bar = TopBar::create({.showZirvo = true});
    EXPECT_EQ(bar->zirvoText->text(), "9999");
    app.userData.zirvo = 10000;
    h->step(16);
    EXPECT_EQ(bar->zirvoText->text(), "9999");
    bar->updateZirvoValue();
    EXPECT_EQ(bar->zirvoText->text(), "10k");
}

TEST_F(FrameKitTest, TopBarBackButtonDispatchesGoBack) {
    auto bar = TopBar::create({.title = "Settings", .showBackButton = true});
    h->stage().scenes()->insert(bar);
    int back = 0;
    bar->addEventListener("goBack", [&](const zirvo::WidgetEvent&) { ++back; });
    tapOn(*bar->title);  // not the button
    EXPECT_EQ(back, 0);
    tapOn(*bar->backButton);
    EXPECT_EQ(back, 1);
}

TEST_F(FrameKitTest, TopBarMadeAfterAResizeSpansTheWindow) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = 1200;
    e.window.data2 = 640;
    h->app().handleEvent(e);
    Application::get().config = Application::visibleContentArea();  // the start-up's listener
    const auto& c = Application::get().config;
    auto bar = TopBar::create({.showBackButton = true, .showZirvo = true});
    h->stage().scenes()->insert(bar);
    const engine::Bounds b = bar->bar->contentBounds();
    EXPECT_FLOAT_EQ(b.xMin, c.originX);
    EXPECT_FLOAT_EQ(b.width(), c.contentWidth);
    EXPECT_FLOAT_EQ(c.contentWidth, 1200);
    EXPECT_FLOAT_EQ(bar->zirvo->x, c.contentWidth / 2 - 77 - 20);
}

TEST_F(FrameKitTest, ScreenshotOfAFullTopBar) {
    sky();
    Application::get().userData.zirvo = 1250;
    auto bar = TopBar::create({.title = "Song book", .showBackButton = true, .showZirvo = true});
    h->stage().scenes()->insert(bar);
    h->step(16);
    const engine::Pixel inBar = h->pixel(300, 40), below = h->pixel(300, 120);
    EXPECT_LE(inBar.b, below.b);  // the strip darkens the sky
    EXPECT_TRUE(h->screenshot(shot("topbar")));
}
