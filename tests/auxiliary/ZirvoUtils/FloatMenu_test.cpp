// The floating menus: the order of their events as levels open, close and
// lead on, on the manual clock.
#include <gtest/gtest.h>

#include "ZirvoUtils/TextureManager.h"
#include "ZirvoUtils/widgets/KitFixture.h"
#include "auxiliary/ZirvoUtils/FloatButtonManager.h"
#include "auxiliary/ZirvoUtils/FloatButtonManagerStrova.h"
#include "frame/Localizer.h"

namespace {

constexpr float kX = 480, kY = 80;

// Fixture for both menu classes. Each log line holds the event, the button's name if there is one,
// and the menu's state at the moment of sending, so a test checks the order of events and of state
// changes together.
class FloatMenuTest : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        // A fatal failure in SetUp skips the test body, so a missing atlas is reported here and
        // not as a string of menu failures.
        ASSERT_TRUE(zirvo::TextureManager::loadAtlas("compressable1", true));
    }
    void TearDown() override {
        // The table of menus is shared by the tests, and one test adds a mode whose functions
        // refer to its local variables. The reset keeps that mode from later tests, such as the
        // one that counts the shipped menus.
        zirvo::FloatButtonManager::reset();
        zirvo::FloatButtonManagerStrova::reset();
        KitTest::TearDown();
    }
    template <typename T>
    std::shared_ptr<T> manager(const std::string& mode) {
        auto m = T::create(mode);
        scene().insert(m);
        m->x = kX;
        m->y = kY;
        // The handler holds a plain pointer because the menu owns its handlers: a shared pointer
        // in it would keep the menu alive for good.
        m->menuEvents.connect([this, raw = m.get()](const zirvo::FloatMenuEvent& e) {
            log.push_back(e.name + (e.buttonName.empty() ? "" : " " + e.buttonName) + " @" +
                          raw->state);
        });
        return m;
    }
    // Button places are relative to the menu, so its own x and y are added to get the screen
    // point.
    void tapMenu(const zirvo::FloatMenu& m) { h->tap(m.x + m.btnMenu->x, m.y + m.btnMenu->y); }
    void tapItem(const zirvo::FloatMenu& m, const zirvo::FloatMenuItemPtr& item) {
        h->tap(m.x + item->button->x, m.y + item->button->y);
    }
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(FloatMenuTest, OpeningSlidesTheRootOutAndClosingSlidesItBack) {
    auto m = manager<zirvo::FloatButtonManager>("songbook");
    EXPECT_EQ(m->state, "menu");
    EXPECT_EQ(m->menuIcons->displayState, "menu");
    EXPECT_FLOAT_EQ(m->size, 88);

    tapMenu(*m);
    EXPECT_EQ(log, Log{"openMenu @menu"}) << "sent before the icon changes";
    EXPECT_EQ(m->menuIcons->displayState, "close");
    EXPECT_FLOAT_EQ(m->menuIcons->rotation, 180) << "the icon spins in";
    ASSERT_EQ(m->buttons.size(), 3u);
    h->step(100);
    tapMenu(*m);  // the menu button is off while the level slides
    EXPECT_EQ(log.size(), 1u);
    h->step(100);
    // The items stand 1.2 * 88 = 105.6 apart, the third at 316.8. At 200 ms the first has gone a
    // fifth too far, to 126.72, and by 300 ms it is back at 105.6.
    const float shown1 = 1.2f * 88;
    EXPECT_NEAR(m->buttons[0]->button->y, 1.2f * shown1, 0.01f) << "the overshoot";
    EXPECT_FALSE(m->buttons[0]->name->isVisible);
    h->step(100);
    EXPECT_NEAR(m->buttons[0]->button->y, shown1, 0.01f);
    EXPECT_NEAR(m->buttons[2]->button->y, 3 * shown1, 0.01f);
    EXPECT_FLOAT_EQ(m->menuIcons->rotation, 0);
    EXPECT_TRUE(m->btnMenu->isEnabled);
    EXPECT_EQ(log.size(), 1u) << "bubbles still growing";
    // The slide takes 300 ms and the bubbles another 100. showButton is sent when the bubbles are
    // done, so it comes at 400 ms, in the order of the rows.
    h->step(100);
    EXPECT_EQ(log, (Log{"openMenu @menu", "showButton search @close",
                        "showButton favourites @close", "showButton settings @close"}));
    EXPECT_EQ(m->buttons[1]->labelObject->text(), "Favourites");
    // The bubble stands left of its item, its width fitted to the caption.
    const auto& bubble = *m->buttons[1]->name;
    // Half the button of 88 is 44, then come 20 of space. The 1 is slack, so the bubble must lie
    // left of -63.
    EXPECT_LT(bubble.x, -44 - 20 + 1);
    EXPECT_NEAR(bubble.y, 2 * shown1, 0.01f);
    EXPECT_NEAR(m->buttons[1]->nameBg->contentBounds().width(),
                m->buttons[1]->labelObject->width() + 40, 0.5f);

    log.clear();
    tapMenu(*m);
    EXPECT_EQ(log, Log{"closeMenu @close"});
    EXPECT_FALSE(m->buttons[0]->name->isVisible) << "bubbles go at once";
    // The items need 300 ms to go home and hideButton waits for that. By then the state has moved
    // on, so closeMenu carries the old state and hideButton the new one.
    h->step(299);
    EXPECT_EQ(log.size(), 1u);
    h->step(1);
    EXPECT_EQ(log, (Log{"closeMenu @close", "hideButton search @menu",
                        "hideButton favourites @menu", "hideButton settings @menu"}));
    EXPECT_FALSE(m->buttons[0]->button->isVisible);
    EXPECT_FLOAT_EQ(m->buttons[0]->button->y, 0);
}

TEST_F(FloatMenuTest, ALeafFoldsTheMenuThenNamesItselfOnce) {
    auto m = manager<zirvo::FloatButtonManager>("songbook");
    tapMenu(*m);
    // 300 ms of slide and 100 ms of bubbles fit in 450, so the level is fully open and its events
    // are out before the log is cleared.
    h->advance(450);
    log.clear();
    const auto leaf = m->buttons[1];
    tapItem(*m, leaf);
    EXPECT_EQ(m->state, "menu") << "the icon changes before anything moves";
    h->step(150);
    tapItem(*m, leaf);  // still visible while it slides: ignored
    tapMenu(*m);        // and so is the menu button
    h->step(150);
    // The leaf's own name is the event, sent last and once, after the level has gone in. A
    // listener that acts on it finds the menu folded.
    EXPECT_EQ(log, (Log{"hideButton search @menu", "hideButton favourites @menu",
                        "hideButton settings @menu", "favourites @menu"}));

    // The next opening starts at the root again.
    log.clear();
    tapMenu(*m);
    h->advance(450);
    EXPECT_EQ(log.front(), "openMenu @menu");
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(FloatMenuTest, ASubLevelOpensOnceAndTheMenuButtonGoesBack) {
    auto m = manager<zirvo::FloatButtonManager>("scores");
    tapMenu(*m);
    h->advance(450);
    log.clear();
    // The item is held here because m->buttons gives the sub-level's items once that has opened.
    const auto parent = m->buttons[0];
    tapItem(*m, parent);
    h->step(150);
    tapItem(*m, m->buttons[1]);  // a leaf of the level on its way out: ignored
    // The old level is in after 300 ms. Only then does the state become "back" and the sub-level
    // start to slide out.
    h->step(150);
    EXPECT_EQ(m->state, "back");
    EXPECT_EQ(m->menuIcons->displayState, "back");
    h->advance(450);
    EXPECT_EQ(log, (Log{"hideButton leaderboard @close", "hideButton records @close",
                        "hideButton clock @close", "showButton allPlayers @back",
                        "showButton friends @back"}));
    ASSERT_EQ(parent->buttons.size(), 2u);
    EXPECT_EQ(m->currentTarget, parent);
    const auto made = parent->buttons[0]->button;

    log.clear();
    // In the "back" state the menu button leads up one level and doesn't close the menu, so there
    // is no closeMenu in the log.
    tapMenu(*m);
    h->step(300);
    EXPECT_EQ(m->state, "close");
    h->advance(450);
    EXPECT_EQ(log, (Log{"hideButton allPlayers @back", "hideButton friends @back",
                        "showButton leaderboard @close", "showButton records @close",
                        "showButton clock @close"}));

    tapItem(*m, parent);
    // One level folds in 300 ms and the next opens in 400, so 800 covers both.
    h->advance(800);
    EXPECT_EQ(parent->buttons[0]->button, made) << "a level is made once";
    log.clear();
    // A leaf below the root folds straight to "menu": the root's items are not shown again on the
    // way.
    tapItem(*m, parent->buttons[1]);
    h->step(300);
    EXPECT_EQ(log,
              (Log{"hideButton allPlayers @menu", "hideButton friends @menu", "friends @menu"}));
}

TEST_F(FloatMenuTest, CaptionsAndNamesAreAskedAtEachOpening) {
    std::string key = "FLOAT_MENU_SEARCH", name = "first";
    auto& rows = zirvo::FloatButtonManager::menus()["test"];
    rows.push_back({.name = "plain", .label = "FLOAT_MENU_MUTE", .sprite = "icon_mute.png"});
    // The functions win over the fixed fields: the caption comes from the key and the event name
    // from name, and "ignored" is never sent. Both variables are held by reference, so changing
    // them below changes the next answer.
    rows.push_back({.name = "ignored",
                    .label = "FLOAT_MENU_MUTE",
                    .sprite = "icon_star.png",
                    .getLabel = [&] { return key; },
                    .getName = [&] { return name; }});
    auto m = manager<zirvo::FloatButtonManager>("test");
    tapMenu(*m);
    h->advance(450);
    EXPECT_EQ(m->buttons[1]->labelObject->text(), "Search");
    EXPECT_EQ(log.back(), "showButton first @close");
    tapMenu(*m);
    h->step(300);
    key = "FLOAT_MENU_SONGBOOK";
    name = "second";
    log.clear();
    tapMenu(*m);
    h->advance(450);
    EXPECT_EQ(m->buttons[1]->labelObject->text(), "Song Book");
    EXPECT_EQ(m->buttons[0]->labelObject->text(), "Sound off");
    EXPECT_EQ(log.back(), "showButton second @close");
    // The name changes while the level is open and the event still carries the new one, so the
    // name used at the opening must not be kept for the tap.
    name = "third";
    log.clear();
    tapItem(*m, m->buttons[1]);
    h->step(300);
    EXPECT_EQ(log.back(), "third @menu");

    EXPECT_THROW(zirvo::FloatButtonManager::create("no such mode"), zirvo::WidgetError);
}

TEST_F(FloatMenuTest, TheChordAppsMenuStandsTopRightWithCaptionsAsWritten) {
    auto m = manager<zirvo::FloatButtonManagerStrova>("chords");
    EXPECT_FLOAT_EQ(m->btnMenu->x, 960 - 85);
    EXPECT_FLOAT_EQ(m->btnMenu->y, 50);
    // The button already has its screen place inside the menu. With the helper's offset it would
    // stand at 875 + 480, beyond the width of 960, and could not be tapped.
    m->x = m->y = 0;
    tapMenu(*m);
    h->advance(450);
    ASSERT_EQ(m->buttons.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(m->buttons[i]->button->x, 960 - 85);
        // The items go down in steps of 85 from 132, so they stand at 132, 217 and 302.
        EXPECT_NEAR(m->buttons[i]->button->y, 132 + 85 * static_cast<float>(i), 0.01f);
    }
    EXPECT_EQ(m->buttons[1]->labelObject->text(), "More chords");
    // The bubble lies left of its item.
    const engine::Bounds bubble = m->buttons[0]->name->contentBounds();
    const engine::Bounds item = m->buttons[0]->button->contentBounds();
    EXPECT_LT(bubble.xMax, item.xMin);
    EXPECT_GT(bubble.xMin, 0);

    log.clear();
    h->tap(m->buttons[1]->button->x, m->buttons[1]->button->y);
    h->advance(800);
    EXPECT_EQ(m->state, "back");
    EXPECT_EQ(
        log, (Log{"hideButton major @close", "hideButton more @close", "hideButton settings @close",
                  "showButton seventh @back", "showButton suspended @back"}));
}

TEST_F(FloatMenuTest, EveryShippedMenuOpensWithItsCaptions) {
    for (const auto& [mode, rows] : zirvo::FloatButtonManager::menus()) {
        SCOPED_TRACE(mode);
        auto m = zirvo::FloatButtonManager::create(mode);
        // The captions are set as soon as the level is made, so the menu needs neither the scene
        // nor the clock here.
        m->openMenu();
        // A key without a text would show itself as the caption. rfind from position 0 gives 0
        // just when the caption begins with the prefix.
        for (const auto& item : m->buttons)
            EXPECT_NE(item->labelObject->text().rfind("FLOAT_MENU_", 0), 0u)
                << item->buttonData.label << " has no text";
    }
    EXPECT_EQ(zirvo::FloatButtonManager::menus().size(), 4u);
    EXPECT_EQ(zirvo::FloatButtonManagerStrova::menus().size(), 2u);
}
