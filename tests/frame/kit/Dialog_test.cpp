// Popups, dialogs and the wait indicator as the player meets them: taps and
// the back key on the manual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FrameKitFixture.h"
#include "ZirvoUtils/Popup.h"
#include "ZirvoUtils/PopupList.h"
#include "frame/PopupBg.h"
#include "frame/Storyboard.h"

using zirvo::showPopup;

namespace {

// A popup with a plain plate, on the stage.
std::shared_ptr<zirvo::Popup> platePopup() {
    // The popup is given its content but not shown; each test decides when that happens.
    auto p = zirvo::Popup::create();
    auto plate = engine::Rect::create(300, 200, 20);
    p->setContent(plate);
    return p;
}

}  // namespace

// The second show comes 100 ms after the first and starts the fade over. It ends between 280 and
// 320 ms after its own call; the first would have ended within that 280 ms wait, so a count of 0
// there shows that its ending was dropped.
TEST_F(FrameKitTest, PopupShowsOnceOnTheListAndReplaysItsFade) {
    auto p = platePopup();
    std::vector<std::string> seen;
    p->addEventListener("onShow", [&](const zirvo::WidgetEvent& e) { seen.push_back(e.name); });
    int shown = 0;
    p->show([&] { ++shown; });
    h->advance(100);
    EXPECT_GT(p->alpha, 0.4f);
    p->show([&] { ++shown; });
    EXPECT_EQ(p->alpha, 0);  // again from alpha 0
    // Two shows still make one entry on the list, and its place there counts from 1.
    EXPECT_EQ(showPopup().size(), 1u);
    EXPECT_EQ(p->indexPopup, 1u);
    h->advance(280);
    EXPECT_EQ(shown, 0);  // the first show's ending was cancelled
    h->advance(40);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(p->alpha, 1);
    EXPECT_FLOAT_EQ(p->content->xScale, 1);
    EXPECT_EQ(p->showState, true);
}

TEST_F(FrameKitTest, PopupSwallowsTouchesAndIsCentred) {
    int below = 0;
    auto pad = engine::Rect::create(2000, 2000);
    pad->addTouchListener([&](engine::TouchEvent& t) {
        if (t.phase == engine::TouchPhase::Began) ++below;
        return true;
    });
    // The pad lies in the scenes, below the popup, and counts what gets through.
    h->stage().scenes()->insert(pad);
    auto p = platePopup();
    const engine::Point c = centreOf(*p->content);
    // The middle of the 960x640 content; maxDimension is the longer of its two sides.
    EXPECT_FLOAT_EQ(c.x, 480);
    EXPECT_FLOAT_EQ(c.y, 320);
    EXPECT_FLOAT_EQ(p->maxDimension, 960);
    h->tap(20, 20);
    EXPECT_EQ(below, 1);  // a hidden popup takes nothing
    p->show();
    h->step(300);
    // The first point is off the plate, which spans x 330 to 630 and y 220 to 420, and the second
    // is on it. The popup takes both, so the count stays at 1.
    h->tap(20, 20);
    h->tap(480, 320);
    EXPECT_EQ(below, 1);
}

// Starts one animation while the other is under way. Only the later call's callback may run, and
// visibility, showState and the popup list must agree with it.
TEST_F(FrameKitTest, OfAShowAndAHideTheLaterWins) {
    struct Case {
        const char* name;
        bool hideLast;
    };
    for (const Case c : {Case{"show during a hide", false}, Case{"hide during a show", true}}) {
        SCOPED_TRACE(c.name);
        auto p = platePopup();
        std::vector<std::string> ends;
        if (c.hideLast) {
            p->show([&] { ends.push_back("shown"); });
            h->step(100);
            p->hide([&] { ends.push_back("hidden"); });
        } else {
            // This show has no callback and is given time to finish, so the hide starts from a
            // fully shown popup.
            p->show();
            h->step(300);
            p->hide([&] { ends.push_back("hidden"); });
            h->step(100);
            p->show([&] { ends.push_back("shown"); });
        }
        h->advance(600);
        EXPECT_EQ(ends, std::vector<std::string>{c.hideLast ? "hidden" : "shown"});
        EXPECT_EQ(p->isVisible, !c.hideLast);
        EXPECT_EQ(p->showState, !c.hideLast);
        EXPECT_EQ(showPopup().contains(p.get()), !c.hideLast);
        // Takes the popup off the stage, so that the next case starts without it.
        p->removeSelf();
    }
}

// Removal after 100 ms comes in the middle of either animation. The 500 ms that follow are longer
// than both, so a callback or event that was still pending would show up.
TEST_F(FrameKitTest, PopupRemovedWhileAnimatingEndsSilently) {
    for (bool showing : {true, false}) {
        auto p = platePopup();
        int ends = 0, events = 0;
        p->addEventListener("onShow", [&](const zirvo::WidgetEvent&) { ++events; });
        p->addEventListener("onHide", [&](const zirvo::WidgetEvent&) { ++events; });
        if (showing)
            p->show([&] { ++ends; });
        else
            p->hide([&] { ++ends; });
        h->step(100);
        p->removeSelf();
        h->advance(500);
        EXPECT_EQ(ends + events, 0);
        EXPECT_EQ(showPopup().size(), 0u);
    }
}

// Answers count buttons from 1, while the vector counts from 0.
TEST_F(FrameKitTest, DialogAnswersWithTheButtonsIndexAfterItsHide) {
    for (int which : {1, 2}) {
        SCOPED_TRACE(which);
        std::vector<int> answers;
        Dialog::show("Buy song", "Would you like to buy this song", {"NO", "YES"},
                     [&](const DialogEvent& e) {
                         EXPECT_EQ(e.action, "clicked");
                         answers.push_back(e.index);
                     });
        auto d = Dialog::module().dialogStack.back();
        ASSERT_EQ(d->buttons.size(), 2u);
        // The labels read left to right in their order, packed to the right.
        EXPECT_LT(centreOf(*d->buttons[0]).x, centreOf(*d->buttons[1]).x);
        h->step(300);
        // which - 1 is the chosen button and 2 - which the other: for which = 1 these are buttons
        // 0 and 1, for which = 2 they are 1 and 0.
        tapOn(*d->buttons[which - 1]);
        tapOn(*d->buttons[which - 1]);  // a double tap on "YES" never pays twice
        tapOn(*d->buttons[2 - which]);  // nor does a late tap on the other button answer
        // The dialog leaves the list as soon as it is answered, before its hide has ended, so the
        // back key no longer goes to it.
        EXPECT_FALSE(showPopup().contains(d.get()));
        // The answer waits for the end of the hide: nothing after 190 ms, but it is there after
        // 220.
        h->advance(190);
        EXPECT_TRUE(answers.empty());
        h->advance(30);
        EXPECT_EQ(answers, std::vector<int>{which});
        // Gone once hidden.
        EXPECT_TRUE(d->isDestroyed());
        EXPECT_TRUE(Dialog::module().dialogStack.empty());
        h->advance(500);
        EXPECT_EQ(answers.size(), 1u);
    }
}

TEST_F(FrameKitTest, DialogWithoutLabelsShowsOk) {
    // The message may be a number, which is shown as its text.
    Dialog::show("Sorry", 404);
    auto d = Dialog::module().dialogStack.back();
    EXPECT_EQ(d->tblNameButton, std::vector<std::string>{"OK"});
    EXPECT_EQ(d->messageText->text(), "404");
    ASSERT_EQ(d->buttons.size(), 1u);
    h->step(300);
    tapOn(*d->buttons[0]);
    h->advance(250);
    EXPECT_TRUE(Dialog::module().dialogStack.empty());
}

// The back key closes a plain dialog without an answer, leaves a retained one up, and passes by a
// dialog that is already hiding, so the scene gets it instead.
TEST_F(FrameKitTest, BackKeyOnDialogs) {
    int sceneKeys = 0;
    Storyboard::get().registerScene("Menu", [&] {
        auto s = std::make_shared<StoryboardScene>();
        // The comma operator counts the key and then answers true, which marks it as handled.
        s->onKeyEvent = [&] { return ++sceneKeys, true; };
        return s;
    });
    Storyboard::get().gotoScene("Menu");
    h->advance(50);

    struct Case {
        const char* name;
        bool retain;
        bool duringHide;
        bool stays;  // the dialog is still up afterwards
        int sceneKeys;
    };
    const Case cases[] = {
        {"plain dialog", false, false, false, 0},
        {"retained dialog", true, false, true, 0},
        {"during the hide the key goes on", false, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sceneKeys = 0;
        int answers = 0;
        Dialog::show(
            "Quit", "Do you want to quit?", {"NO", "YES"}, [&](const DialogEvent&) { ++answers; },
            {}, c.retain);
        auto d = Dialog::module().dialogStack.back();
        h->step(300);
        if (c.duringHide) {
            // After 100 ms the hide is still running but the dialog is off the list, so the key
            // pressed now goes to the scene.
            tapOn(*d->buttons[0]);  // its answer comes after the hide
            h->step(100);
        }
        back();
        h->advance(400);
        EXPECT_EQ(answers, c.duringHide ? 1 : 0);  // the back key never answers
        EXPECT_EQ(sceneKeys, c.sceneKeys);
        EXPECT_EQ(d->isDestroyed(), !c.stays);
        EXPECT_EQ(showPopup().contains(d.get()), c.stays);
        // A retained dialog does not go with the back key and has to be removed by hand, or it
        // would take the key in the next case.
        if (c.stays) d->removeDialogMessage();
        h->advance(400);
        Dialog::module().dialogStack.clear();
    }
}

// A dialog starts 300 units wide and grows by a tenth at a time while its text is too high: 300,
// 330, 363. Widths are divided by popupUnit(), so the numbers hold at whatever size that unit has.
TEST_F(FrameKitTest, DialogWidensUntilTheTextFitsUpToTheScreen) {
    const float u = popupUnit();
    auto widthFor = [&](const std::string& message) {
        auto d = DialogMessage::create({.title = "Song book", .message = message});
        // The size is read before the dialog is removed.
        const float w = d->width, hgt = d->height;
        EXPECT_LE(hgt, DialogMessage::kMaxHeight * u + 0.01f) << w;
        d->removeSelf();
        return w / u;
    };
    // The first message lengths that make the dialog 330u and 363u wide.
    float w330 = 0, w363 = 0;
    // Lengthens the message by small steps, so that no width is jumped over, and stops once both
    // are found or the dialog has grown past 363. A width of 0 means not found yet.
    for (int n = 40; n < 400 && !(w330 && w363); n += 2) {
        const float w = widthFor(words(n));
        if (w > 364) break;
        if (!w330 && std::abs(w - 330) < 0.01f) w330 = w;
        if (!w363 && std::abs(w - 363) < 0.01f) w363 = w;
    }
    EXPECT_NEAR(w330, 330, 0.01f);
    EXPECT_NEAR(w363, 363, 0.01f);
    EXPECT_NEAR(widthFor("Short"), 300, 0.01f);  // each dialog starts again

    // Line breaks that never fit: the widening stops at the screen's edge.
    std::string lines;
    for (int i = 0; i < 30; ++i)
        lines += "line\n";
    auto d = DialogMessage::create({.title = "Many", .message = lines});
    // The widening ends at the screen's 960 less 48 units, although 30 lines are still too high
    // for the dialog.
    EXPECT_NEAR(d->width, 960 - 48 * u, 0.01f);
    EXPECT_LE(d->contentBounds().width(), 960.01f);
}

// Showing and hiding the indicator also raises and lowers the touch blocker. The blocker reacts at
// once, while the indicator takes time to fade, so the two are checked separately.
TEST_F(FrameKitTest, IndicatorFollowsTheTouchBlocker) {
    auto* blocker = touchBlocker();
    // Before any show: nothing at all.
    Dialog::hideActivityIndicator();
    EXPECT_FALSE(blocker->blocked());
    EXPECT_EQ(Dialog::module().indicator, nullptr);

    Dialog::showActivityIndicator("Please wait...");
    auto a = Dialog::module().indicator;
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(blocker->blocked());
    EXPECT_EQ(a->label->text(), "Please wait...");
    h->step(300);
    const float turned = a->icon->rotation;
    h->step(100);
    // 100 ms at that speed make 250 * 0.1 = 25 degrees. The difference is taken because the angle
    // at the start of the measurement does not matter.
    EXPECT_NEAR(a->icon->rotation - turned, 25, 0.01f);  // 250 degrees a second

    // The back key waits with the player.
    back();
    EXPECT_TRUE(a->isVisible);
    EXPECT_TRUE(showPopup().contains(a.get()));

    Dialog::hideActivityIndicator();
    EXPECT_FALSE(blocker->blocked());
    // The new show overtakes the hide in progress and raises the blocker again. The 500 ms that
    // follow would be enough for the old hide to finish if it were still running.
    Dialog::showActivityIndicator("Loading...");  // within 200 ms: it stays up
    h->advance(500);
    EXPECT_TRUE(a->isVisible);
    EXPECT_EQ(a->showState, true);
    EXPECT_TRUE(blocker->blocked());

    Dialog::hideActivityIndicator();
    Dialog::hideActivityIndicator();  // again: only the blocker
    h->advance(300);
    EXPECT_FALSE(a->isVisible);
    const float still = a->icon->rotation;
    h->step(100);
    EXPECT_EQ(a->icon->rotation, still);  // no spin while hidden

    // Raises the blocker without the indicator. Hiding must lower it even when there is nothing to
    // animate, or the player would stay locked out.
    blocker->setDisabled(true);
    Dialog::hideActivityIndicator();  // hidden already: no animation, blocker down
    EXPECT_FALSE(blocker->blocked());
    EXPECT_FALSE(a->isVisible);
}

// A dialog must lie above the raised blocker, or its buttons could not be tapped and the player
// could not answer an error that comes up during a wait.
TEST_F(FrameKitTest, DialogDuringAWaitCanBeAnswered) {
    Dialog::showActivityIndicator("Please wait...");
    int answer = 0;
    Dialog::show("Sorry", "An error occurred", {"Ok"},
                 [&](const DialogEvent& e) { answer = e.index; });
    h->step(300);
    auto d = Dialog::module().dialogStack.back();
    // The raised blocker covers the indicator; the dialog lies above it.
    EXPECT_EQ(Dialog::module().indicator->parent(), h->stage().overlay());
    EXPECT_EQ(d->parent(), h->stage().top());
    tapOn(*d->buttons[0]);
    h->advance(250);
    EXPECT_EQ(answer, 1);
    // Closing the dialog must not lower the blocker, which belongs to the wait.
    EXPECT_TRUE(touchBlocker()->blocked());  // the wait goes on
}

TEST_F(FrameKitTest, ScreenshotsOfDialogsAndTheIndicator) {
    struct Shot {
        const char* name;
        const char* title;
        std::string message;
        std::vector<std::string> labels;
    };
    const Shot shots[] = {
        {"dialog-ok", "Sorry", "The song could not be downloaded. Please try again.", {}},
        {"dialog-wide",
         "Buy song",
         "Would you like to buy this song? It costs 20 zirvo, and it stays in your song book "
         "for ever: play it at every difficulty, climb its leaderboard, share your best score "
         "with your friends and earn the stars of all three levels. Your gems are kept safe "
         "with your account.",
         {"NO", "YES"}},
    };
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        // Each shot starts from an empty scene layer with a new sky, so nothing of the shot before
        // shows through.
        h->stage().scenes()->removeAllChildren();
        sky();
        Dialog::show(s.title, s.message, s.labels);
        // Long enough for the fade of the show to end, so the pixels are read at full strength.
        h->advance(320);
        auto d = Dialog::module().dialogStack.back();
        // Only the long message comes with two labels, and it must push the dialog beyond its
        // starting width of 300 units.
        if (s.labels.size() == 2) {
            EXPECT_GT(d->width, 300 * popupUnit());
        }
        // The plate is drawn light over the dimmed sky.
        const engine::Pixel inside = h->pixel(int(480 - d->width / 2 + 12), 320);
        EXPECT_GT(inside.r, 200);
        EXPECT_LT(h->pixel(20, 20).b, 40);
        EXPECT_TRUE(h->screenshot(shot(s.name)));
        Dialog::reset();
    }
    h->stage().scenes()->removeAllChildren();
    sky();
    Dialog::showActivityIndicator("Loading...");
    h->advance(450);
    EXPECT_TRUE(h->screenshot(shot("indicator")));
}

// A 200-high plate rests against its edge, with its top at 640 - 200 = 440 or at 0. Hidden, its
// centre is half its height beyond the edge, at 740 or -100, so that it just disappears from the
// screen.
TEST_F(FrameKitTest, SheetsSlideInFromTheirEdge) {
    struct Case {
        const char* name;
        std::shared_ptr<zirvo::SheetPopup> sheet;
        float restTop, offY;
    };
    const Case cases[] = {
        {"from below", zirvo::NewPopup::create(), 640 - 200, 640 + 100},
        {"from above", zirvo::PopupDown::create(), 0, -100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto plate = engine::Rect::create(400, 200, 24);
        c.sheet->setContent(plate);
        EXPECT_FLOAT_EQ(plate->contentBounds().yMin, c.restTop);
        EXPECT_FLOAT_EQ(centreOf(*plate).x, 480);
        // Taken before the show, which puts the plate outside the screen first and then brings it
        // back to this place.
        const float rest = plate->y;
        int shown = 0, hidden = 0;
        c.sheet->show([&] { ++shown; });
        EXPECT_FLOAT_EQ(plate->y, c.offY);
        EXPECT_FLOAT_EQ(c.sheet->alpha, 0.1f);
        h->advance(260);
        EXPECT_EQ(shown, 1);
        EXPECT_FLOAT_EQ(plate->y, rest);
        EXPECT_FLOAT_EQ(c.sheet->alpha, 1);
        EXPECT_FALSE(showPopup().contains(c.sheet.get()));  // sheets never go on the list
        c.sheet->hide([&] { ++hidden; });
        h->advance(260);
        EXPECT_EQ(hidden, 1);
        EXPECT_FALSE(c.sheet->isVisible);
        EXPECT_FLOAT_EQ(plate->y, c.offY);
    }
}

// A cap is 40 / 56 of the 40-high button, about 28.57 wide. Two need 57.14, more than the narrow
// button's 30, so it has no middle; the wide one has 300 - 57.14 = 242.86 left for it.
TEST_F(FrameKitTest, ButtonBgCapsMeetOrFrameTheMiddle) {
    auto narrow = ButtonBg::create(30, 40, "btn_style_basic_b.png");
    ASSERT_EQ(narrow->numChildren(), 2u);  // two caps that meet at the centre
    auto wide = ButtonBg::create(300, 40, "btn_style_basic_b.png", engine::Color{1, 0.8f, 0.4f, 1});
    ASSERT_EQ(wide->numChildren(), 3u);
    // The middle is the first child and so lies below the two caps; the right cap is the last.
    const auto& middle = *wide->child(0);
    EXPECT_NEAR(middle.contentBounds().width(), 300 - 2 * (40.0f / 56 * 40), 0.01f);
    EXPECT_NEAR(wide->contentBounds().width(), 300, 2.01f);  // the caps overlap it by a point
    EXPECT_LT(wide->child(2)->xScale, 0);                    // the right cap is mirrored
}
