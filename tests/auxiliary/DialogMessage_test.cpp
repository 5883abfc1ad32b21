// The dialog copy: the live dialogs' behaviour on the copy's own module, its
// own indicator plate, and the class names its loading takes over.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ZirvoUtils/PopupList.h"
#include "ZirvoUtils/device.h"
#include "auxiliary/DialogMessage.h"
#include "frame/PopupBg.h"
#include "frame/kit/FrameKitFixture.h"

namespace {

class DialogCopyTest : public FrameKitTest {
  protected:
    void TearDown() override {
        // The copy keeps its own stack and indicator, so they are emptied here, before the base
        // fixture is torn down.
        legacy::Dialog::reset();
        FrameKitTest::TearDown();
    }
    // Needs a dialog on the stack: back() on an empty vector is undefined, so call it after a
    // show.
    std::shared_ptr<::DialogMessage> last() { return legacy::Dialog::module().dialogStack.back(); }
    // Content-space edges of the plate and a button.
    static engine::Bounds bounds(const engine::DisplayObject& o) { return o.contentBounds(); }
};

}  // namespace

TEST_F(DialogCopyTest, WideMessagesWidenTheDialogByTenthsAndTheNextStartsAgain) {
    const float d = legacy::dialogUnit();
    EXPECT_FLOAT_EQ(d, popupUnit());
    std::vector<float> widths;
    // The message grows with n, and a width is noted when it differs from the one before. The list
    // therefore holds the steps of widening, not one entry per dialog.
    for (int n = 40; n < 400; n += 2) {
        auto dialog = legacy::DialogMessage::create({.title = "Song book", .message = words(n)});
        EXPECT_LE(dialog->height, 288 * d + 0.01f);
        const float w = std::round(dialog->width / d);
        if (widths.empty() || widths.back() != w) widths.push_back(w);
        dialog->removeSelf();
        // Stops at the first width beyond the third step, 363; a fourth entry does no harm, since
        // the first three are compared.
        if (w > 364) break;
    }
    ASSERT_GE(widths.size(), 3u);
    // A tenth more at each step: 300, then 300 * 1.1 = 330, then 330 * 1.1 = 363.
    EXPECT_EQ(std::vector<float>(widths.begin(), widths.begin() + 3),
              (std::vector<float>{300, 330, 363}));
    // Made after the widest dialog, this shows that a widened width does not carry over to the
    // next one.
    auto shortOne = legacy::DialogMessage::create({.title = "Sorry", .message = "Short"});
    EXPECT_NEAR(shortOne->width, 300 * d, 0.01f);
}

TEST_F(DialogCopyTest, ButtonsStandBottomRightInLabelOrder) {
    const float d = legacy::dialogUnit();
    struct Case {
        std::vector<std::string> labels;
    };
    // One label checks the margins alone, as the gap loop below does not run for it; three labels
    // also check the order and the gaps.
    for (const Case& c : {Case{{"Ok"}}, Case{{"Later", "No", "Rate now"}}}) {
        SCOPED_TRACE(c.labels.size());
        legacy::Dialog::show("Rate us", "Do you like the game?", c.labels);
        auto dialog = last();
        ASSERT_EQ(dialog->buttons.size(), c.labels.size());
        const engine::Bounds plate = bounds(*dialog->plate);
        const engine::Bounds lastButton = bounds(*dialog->buttons.back()->child(0));
        // The last label's button ends 8 units inside the plate's right edge, so the row is
        // aligned from the right.
        EXPECT_NEAR(lastButton.xMax, plate.xMax - 8 * d, 0.5f);
        for (const auto& b : dialog->buttons) {
            const engine::Bounds hit = bounds(*b->child(0));
            EXPECT_NEAR(hit.yMax, plate.yMax - 8 * d, 0.5f);
            EXPECT_NEAR(hit.height(), 36 * d, 0.5f);
            // 64 units is a minimum: a longer label may make its button wider, which is why this
            // is not an equality.
            EXPECT_GE(hit.width(), 64 * d - 0.5f);
        }
        // From left to right the buttons follow the labels, with 8 units from one right edge to
        // the next left edge.
        for (std::size_t i = 1; i < dialog->buttons.size(); ++i)
            EXPECT_NEAR(bounds(*dialog->buttons[i]->child(0)).xMin,
                        bounds(*dialog->buttons[i - 1]->child(0)).xMax + 8 * d, 0.5f);
        legacy::Dialog::reset();
    }
}

TEST_F(DialogCopyTest, AnswersOnceAndTheBackKeyHonoursRetain) {
    std::vector<int> answers;
    legacy::Dialog::show("Buy song", "Would you like to buy this song", {"NO", "YES"},
                         [&](const DialogEvent& e) { answers.push_back(e.index); });
    auto dialog = last();
    h->step(300);
    tapOn(*dialog->buttons[1]);
    // The second tap comes before time moves on, while the dialog is still there to be hit; it
    // must not give a second answer.
    tapOn(*dialog->buttons[1]);
    h->advance(250);
    // The event counts buttons from 1, so buttons[1], the YES, answers 2.
    EXPECT_EQ(answers, std::vector<int>{2});
    EXPECT_TRUE(dialog->isDestroyed()) << "gone once hidden";
    EXPECT_TRUE(legacy::Dialog::module().dialogStack.empty());

    for (bool retain : {true, false}) {
        SCOPED_TRACE(retain);
        answers.clear();
        legacy::Dialog::show(
            "Quit", "Leaving so soon?", {"NO", "YES"},
            [&](const DialogEvent& e) { answers.push_back(e.index); }, {}, retain);
        // This shared pointer keeps the dialog object alive after hiding, so its state can still
        // be read below.
        auto d = last();
        h->step(300);
        back();
        h->advance(300);
        // With retain the back key leaves the dialog visible and in the popup list; without it the
        // dialog is hidden and leaves the list.
        EXPECT_EQ(d->isVisible, retain);
        EXPECT_EQ(zirvo::showPopup().contains(d.get()), retain);
        EXPECT_TRUE(answers.empty()) << "the back key never answers";
        legacy::Dialog::reset();
    }
    // The live module's dialogs are not the copy's.
    EXPECT_TRUE(Dialog::module().dialogStack.empty());
}

TEST_F(DialogCopyTest, TheIndicatorHasTheCopysPlate) {
    const float d = legacy::dialogUnit();
    auto* blocker = touchBlocker();
    // Hiding with no indicator up must neither create one nor leave touches blocked.
    legacy::Dialog::hideActivityIndicator();
    EXPECT_EQ(legacy::Dialog::module().indicator, nullptr);
    EXPECT_FALSE(blocker->blocked());

    legacy::Dialog::showActivityIndicator("Loading...");
    auto copy = legacy::Dialog::module().indicator;
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(blocker->blocked());
    // Both indicators are up together, which shows that the two modules hold separate ones and
    // lets their plates be compared.
    Dialog::showActivityIndicator("Loading...");
    auto live = Dialog::module().indicator;
    ASSERT_NE(live, copy);

    EXPECT_NEAR(copy->plate->contentBounds().height(), 110 * d, 0.5f);
    EXPECT_NEAR(live->plate->contentBounds().height(), 100 * d, 0.5f);
    EXPECT_FLOAT_EQ(copy->plate->alpha, 1);
    EXPECT_FLOAT_EQ(live->plate->alpha, 0.9f);
    // The corner pieces: PopupBg's default scale against the dialogs' own.
    const auto& dev = zirvo::device();
    EXPECT_FLOAT_EQ(copy->plate->piece(1).xScale,
                    static_cast<float>(dev.resourceScale) * PopupBg::defaultBaseScale());
    EXPECT_FLOAT_EQ(live->plate->piece(1).xScale,
                    static_cast<float>(dev.resourceScale * 0.5 * dev.dp / (3 * dev.deviceScale)));
    // Fitted to icon and text, 20u from each end and 10u between.
    const float icon = copy->icon->contentBounds().width(), label = copy->label->width();
    // The 50 units are 20 + 10 + 20: the two ends and the gap between icon and label.
    EXPECT_NEAR(copy->plate->contentBounds().width(), icon + label + 50 * d, 0.5f);
    EXPECT_EQ(copy->className(), "ActivityIndicator");
    // The live indicator's class has the same name, so the name alone can't tell them apart; the
    // address of the class record can.
    EXPECT_EQ(&copy->classRecord(), legacy::ActivityIndicator::classOf().get());
    EXPECT_TRUE(copy->isKindOf("Popup"));

    legacy::Dialog::hideActivityIndicator();
    Dialog::hideActivityIndicator();
    // Time has to pass before the indicator counts as hidden, so visibility is checked after the
    // advance.
    h->advance(300);
    EXPECT_FALSE(copy->isVisible);
    legacy::Dialog::hideActivityIndicator();  // hidden already: no second hide
    EXPECT_FALSE(copy->isVisible);
    EXPECT_FALSE(blocker->blocked());
}

TEST_F(DialogCopyTest, LoadingTheCopyMakesItsClassesTheNamedOnes) {
    // Puts the live classes under the shared names first. Without this the lookups after loading
    // could not show that the copy replaced anything.
    for (const auto& live : {::DialogMessage::classOf(), ::ActivityIndicator::classOf()})
        zirvo::publishClass(live);  // as the live module leaves them
    EXPECT_EQ(zirvo::findClass("DialogMessage"), ::DialogMessage::classOf());
    EXPECT_EQ(zirvo::findClass("ActivityIndicator"), ::ActivityIndicator::classOf());
    legacy::loadDialogMessage();
    // Loading replaces the entry for a name, so a lookup by name now yields the copy's class,
    // while the live class stays reachable through its own classOf().
    EXPECT_EQ(zirvo::findClass("Dialog"), legacy::Dialog::classOf());
    EXPECT_EQ(zirvo::findClass("DialogMessage"), legacy::DialogMessage::classOf());
    EXPECT_EQ(zirvo::findClass("ActivityIndicator"), legacy::ActivityIndicator::classOf());
    EXPECT_EQ(legacy::DialogMessage::classOf()->parent(), nullptr) << "it declares no base";
    EXPECT_EQ(legacy::ActivityIndicator::classOf()->parent()->className(), "Popup");
    auto dialog = legacy::DialogMessage::create({.title = "Hello", .message = "World"});
    EXPECT_EQ(dialog->className(), "DialogMessage");
}

TEST_F(DialogCopyTest, ScreenshotsOfTheCopysDialogAndIndicator) {
    sky();
    legacy::Dialog::show("Rate us",
                         "Do you like playing the piano under the stars? A few words from you "
                         "help other players find the game.",
                         {"Later", "Rate now"});
    h->advance(320);
    // Samples a point on the plate: a red channel above 200 means the light plate is drawn there
    // and not the dark sky.
    EXPECT_GT(h->pixel(480, 300).r, 200) << "the plate, light over the dimmed sky";
    EXPECT_TRUE(h->screenshot("/tmp/keylark-aux-dialog.png"));
    // Clears the dialog so that it does not appear in the indicator's picture.
    legacy::Dialog::reset();
    legacy::Dialog::showActivityIndicator("Loading...");
    h->advance(450);
    EXPECT_TRUE(h->screenshot("/tmp/keylark-aux-indicator.png"));
}
