#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "KitFixture.h"
#include "ZirvoUtils/ActionButton.h"
#include "ZirvoUtils/ActionZoomButton.h"
#include "ZirvoUtils/ExpandableButton.h"
#include "ZirvoUtils/ManagedTimers.h"
#include "ZirvoUtils/ToggleButton.h"

using engine::TouchPhase;
using zirvo::ActionButton;
using zirvo::ActionZoomButton;
using zirvo::ExpandableButton;
using zirvo::ToggleButton;
using zirvo::Widget;

namespace {

// Inside and outside the 100 x 60 buttons that the tests put at (200, 200).
constexpr float kIn = 200, kOut = 400;

struct Step {
    TouchPhase phase;
    float x, y;
    engine::TouchId id = engine::kMouseTouchId;
};

Step press(float x, float y = kIn) {
    return {TouchPhase::Began, x, y};
}
Step move(float x, float y = kIn) {
    return {TouchPhase::Moved, x, y};
}
Step lift(float x, float y = kIn) {
    return {TouchPhase::Ended, x, y};
}
Step cancel(float x, float y = kIn) {
    return {TouchPhase::Cancelled, x, y};
}

const std::vector<std::string> kButtonEvents{"onTouchIn", "onTouchOut", "performAction"};

}  // namespace

class ButtonTest : public KitTest {
  protected:
    std::shared_ptr<ActionButton> actionButton(bool withActive = true) {
        auto b = ActionButton::create({.normal = face(100, 60),
                                       .active = withActive ? face(100, 60) : nullptr,
                                       .disabled = face(100, 60)});
        place(b);
        return b;
    }
    void place(const std::shared_ptr<Widget>& w) {
        scene().insert(w);
        w->x = w->y = 200;
        record(*w, kButtonEvents);
    }
    void run(const std::vector<Step>& steps) {
        for (const auto& s : steps)
            h->touch(s.phase, s.x, s.y, s.id);
    }
};

TEST_F(ButtonTest, TouchSequencesGiveTheirEventsStatesAndFocus) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> events;
        std::string state;
        bool focused;
    } cases[] = {
        {"tap", {press(kIn), lift(kIn)}, kButtonEvents, "normal", false},
        {"press and hold", {press(kIn), move(kIn + 10)}, {"onTouchIn"}, "active", true},
        {"slide off and lift outside",
         {press(kIn), move(kOut), lift(kOut)},
         {"onTouchIn", "onTouchOut"},
         "normal",
         false},
        {"slide off, back on, lift inside",
         {press(kIn), move(kOut), move(kIn), lift(kIn)},
         {"onTouchIn", "onTouchOut"},
         "normal",
         false},
        {"fast swipe: lift outside with no move reported",
         {press(kIn), lift(kOut)},
         {"onTouchIn", "onTouchOut"},
         "normal",
         false},
        {"cancelled inside performs", {press(kIn), cancel(kIn)}, kButtonEvents, "normal", false},
        {"cancelled outside",
         {press(kIn), cancel(kOut)},
         {"onTouchIn", "onTouchOut"},
         "normal",
         false},
        {"pressed elsewhere, lifted on it",
         {press(kOut), move(kIn), lift(kIn)},
         {},
         "normal",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        auto b = actionButton();
        run(c.steps);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(b->displayState, c.state);
        EXPECT_EQ(b->isFocused, c.focused);
        EXPECT_EQ(Widget::currentFocusedObject().count(engine::kMouseTouchId), c.focused ? 1u : 0u);
        EXPECT_EQ(h->input().focusOf(engine::kMouseTouchId) == b, c.focused);
        h->release(kIn, kIn);
        b->removeSelf();
    }
}

TEST_F(ButtonTest, TheActionCarriesTheReleasePoint) {
    auto b = actionButton();
    float x = 0, y = 0;
    b->addEventListener("performAction", [&](const zirvo::WidgetEvent& e) {
        x = e.x;
        y = e.y;
        EXPECT_EQ(e.target, b);
    });
    h->press(190, 190);
    h->release(210, 215);
    EXPECT_EQ(x, 210);
    EXPECT_EQ(y, 215);
    // A simulated tap lands on the top-left corner, and lets its focus go.
    b->simulateTouch();
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 170);
    EXPECT_FALSE(b->isFocused);
    EXPECT_TRUE(Widget::currentFocusedObject().empty());
}

TEST_F(ButtonTest, ADisabledButtonSwallowsThePressAndReportsNothing) {
    std::vector<std::string> below;
    auto under = face(400, 400);
    under->x = under->y = 200;
    under->addTouchListener([&](engine::TouchEvent&) {
        below.push_back("touch");
        return true;
    });
    scene().insert(under);
    auto b = actionButton();
    std::vector<std::string> sounds;
    zirvo::setButtonSoundHook([&](const std::string& s) { sounds.push_back(s); });
    b->setEnabled(false);
    b->disabledSound = "denied";

    h->tap(kIn, kIn);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(below.empty());
    EXPECT_EQ(b->displayState, "disabled");
    EXPECT_EQ(sounds, (std::vector<std::string>{"denied"}));
    EXPECT_FALSE(b->isFocused);
    zirvo::setButtonSoundHook(nullptr);
}

TEST_F(ButtonTest, TwoFingers) {
    h->input().setMultitouch(true);
    auto a = actionButton();
    auto other = ActionButton::create({.normal = face(100, 60), .active = face(100, 60)});
    scene().insert(other);
    other->x = 500;
    other->y = 200;
    std::vector<std::string> otherEvents;
    other->addEventListener("performAction",
                            [&](const zirvo::WidgetEvent&) { otherEvents.push_back("perform"); });
    auto& registry = Widget::currentFocusedObject();

    // One finger on each button: each holds its own finger and fires.
    h->press(kIn, kIn, 1);
    h->press(500, 200, 2);
    EXPECT_EQ(registry.at(1).lock(), a);
    EXPECT_EQ(registry.at(2).lock(), other);
    h->move(500, 210, 1);  // finger 1 slides over the other button: still a's
    EXPECT_FALSE(a->isFocused);
    EXPECT_EQ(other->displayState, "active");
    h->release(500, 200, 2);
    h->release(500, 210, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"onTouchIn", "onTouchOut"}));
    EXPECT_EQ(otherEvents, (std::vector<std::string>{"perform"}));
    EXPECT_TRUE(registry.empty());

    // Two fingers on one button: the first lift fires and lets go of both.
    events.clear();
    h->press(kIn, kIn, 3);
    h->press(kIn + 5, kIn, 4);
    h->release(kIn, kIn, 3);
    EXPECT_EQ(events,
              (std::vector<std::string>{"onTouchIn", "onTouchIn", "onTouchOut", "performAction"}));
    EXPECT_FALSE(a->isFocused);
    EXPECT_TRUE(registry.empty());
    EXPECT_EQ(h->input().focusOf(4), nullptr);
    h->release(kIn + 5, kIn, 4);
    EXPECT_EQ(events.size(), 4u);

    // Without multitouch a second finger is not delivered at all.
    h->input().setMultitouch(false);
    events.clear();
    h->press(kIn, kIn, 5);
    h->press(kIn, kIn, 6);
    h->release(kIn, kIn, 6);
    h->release(kIn, kIn, 5);
    EXPECT_EQ(events, kButtonEvents);
}

TEST_F(ButtonTest, ForwardedReleaseAfterADragPerformsOnlyOnTheZoomButton) {
    auto plain = actionButton();
    auto zoom = ActionZoomButton::create({.normal = face(100, 60), .active = face(100, 60)});
    scene().insert(zoom);
    zoom->x = 500;
    zoom->y = 200;
    std::vector<std::string> zoomEvents;
    zoom->addEventListener("performAction",
                           [&](const zirvo::WidgetEvent&) { zoomEvents.push_back("perform"); });

    for (zirvo::Button* w : std::vector<zirvo::Button*>{plain.get(), zoom.get()}) {
        engine::TouchEvent e;
        e.x = w->x;
        e.y = w->y;
        e.id = 9;
        w->onPress(e);
        EXPECT_TRUE(w->isFocused);
        e.phase = TouchPhase::Ended;
        e.skipPerfrom = true;
        w->onRelease(e);
        EXPECT_FALSE(w->isFocused);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"onTouchIn", "onTouchOut"}));
    EXPECT_EQ(plain->displayState, "normal");
    EXPECT_EQ(zoomEvents, (std::vector<std::string>{"perform"}));
}

TEST_F(ButtonTest, AMissingPictureIsSaidOnceAndLeavesTheLook) {
    auto b = actionButton(/*withActive=*/false);
    h->tap(kIn, kIn);
    h->tap(kIn, kIn);
    EXPECT_EQ(b->displayState, "normal");
    EXPECT_EQ(std::count(events.begin(), events.end(), "performAction"), 2);
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "ActionButton: Unknown state:active"), 1);

    try {
        ActionButton::create({});
        FAIL();
    } catch (const zirvo::WidgetError& e) {
        EXPECT_STREQ(e.what(), "params.normal must be a display object, got nil instead");
    }
    EXPECT_THROW(ActionZoomButton::create({}), zirvo::WidgetError);
    EXPECT_THROW(ExpandableButton::create({}), zirvo::WidgetError);
}

TEST_F(ButtonTest, TheZoomButtonShrinksWhilePressedAndBouncesOnItsAction) {
    auto b = ActionZoomButton::create({.normal = face(100, 60),
                                       .active = face(100, 60),
                                       .scale = 2,
                                       .activeLabel = face(10, 10)});
    place(b);
    h->press(kIn, kIn);
    EXPECT_EQ(b->displayState, "active");
    EXPECT_TRUE(b->activeLabel->isVisible);
    h->step(60);
    EXPECT_FLOAT_EQ(b->xScale, 2 * 0.96f);
    EXPECT_FLOAT_EQ(b->yScale, 2 * 0.96f);
    h->release(kIn, kIn);
    EXPECT_EQ(events, kButtonEvents);
    EXPECT_EQ(b->displayState, "normal");
    EXPECT_FALSE(b->activeLabel->isVisible);
    h->step(50);
    EXPECT_FLOAT_EQ(b->xScale, 2 * 1.1f);
    h->step(1);  // the way back starts on the next frame
    h->step(50);
    EXPECT_FLOAT_EQ(b->xScale, 2);
    EXPECT_FLOAT_EQ(*b->originScaleX, 2);

    // Set directly disabled: a press neither zooms nor reports.
    events.clear();
    b->isEnabled = false;
    h->press(kIn, kIn);
    h->step(60);
    h->release(kIn, kIn);
    h->step(200);
    EXPECT_TRUE(events.empty());
    EXPECT_FLOAT_EQ(b->xScale, 2);
    EXPECT_EQ(b->displayState, "normal");  // the look stays
    b->setEnabled(false);                  // no "disabled" face: the look stays
    EXPECT_EQ(b->displayState, "normal");
}

TEST_F(ButtonTest, TheZoomButtonKeepsTheRestScaleItRecordedOnce) {
    struct Case {
        const char* what;
        bool fullTaps;  // press and lift, else forwarded actions only
    };
    for (const Case c : {Case{"quick taps", true}, Case{"forwarded actions", false}}) {
        SCOPED_TRACE(c.what);
        scene().removeAllChildren();
        auto b = ActionZoomButton::create({.normal = face(100, 60), .scale = 2});
        place(b);
        engine::TouchEvent lift;
        for (int tap = 0; tap < 4; ++tap) {
            if (c.fullTaps) {
                h->press(kIn, kIn);
                h->release(kIn, kIn);
            } else {
                b->performAction(lift);
            }
            h->step(20);  // the next tap lands mid-bounce
        }
        h->advance(200);
        EXPECT_FLOAT_EQ(b->xScale, 2);
        EXPECT_FLOAT_EQ(b->yScale, 2);
        EXPECT_FLOAT_EQ(*b->originScaleX, 2);
    }
}

TEST_F(ButtonTest, AZoomButtonDisabledWhilePressedIsBackAtRestWhenEnabled) {
    auto b = ActionZoomButton::create({.normal = face(100, 60),
                                       .disabled = face(100, 60),
                                       .scale = 2,
                                       .activeLabel = face(10, 10)});
    place(b);
    h->press(kIn, kIn);
    h->step(60);
    EXPECT_FLOAT_EQ(b->xScale, 2 * 0.96f);
    b->setEnabled(false);
    h->release(kIn, kIn);
    h->advance(100);
    EXPECT_FLOAT_EQ(b->xScale, 2 * 0.96f) << "a disabled button's lift does nothing";
    b->setEnabled(true);
    EXPECT_FLOAT_EQ(b->xScale, 2);
    EXPECT_FLOAT_EQ(b->yScale, 2);
    EXPECT_FALSE(b->activeLabel->isVisible);
    EXPECT_EQ(b->displayState, "normal");
    h->advance(100);
    EXPECT_FLOAT_EQ(b->xScale, 2);
}

TEST_F(ButtonTest, TheZoomButtonReportsItsTutorialMarkOnce) {
    auto b = ActionZoomButton::create({.normal = face(100, 60)});
    place(b);
    std::vector<bool> marks;
    b->addEventListener("performAction",
                        [&](const zirvo::WidgetEvent& e) { marks.push_back(e.inTutorial); });
    b->inTutorial = true;
    h->tap(kIn, kIn);
    h->tap(kIn, kIn);
    EXPECT_EQ(marks, (std::vector<bool>{true, false}));
}

TEST_F(ButtonTest, AutoReleaseLetsGoAfterThePressZoomAndTheLiftFiresNothing) {
    auto b = ActionZoomButton::create({.normal = face(100, 60), .autoRelease = true});
    place(b);
    record(*b, kButtonEvents, /*timed=*/true);
    events.clear();
    h->press(kIn, kIn);
    for (int i = 0; i < 120; ++i)
        h->step(10);  // 1.2 s held
    h->release(kIn, kIn);
    // Two listeners per event: the plain and the timed record.
    EXPECT_EQ(events, (std::vector<std::string>{"onTouchIn", "onTouchIn@0", "onTouchOut",
                                                "onTouchOut@800"}));
    EXPECT_FALSE(b->isFocused);
}

TEST_F(ButtonTest, ZoomButtonTextShrinksToFitItsFace) {
    const std::string label = "A label far too wide for this face";
    struct Case {
        const char* name;
        float faceWidth;
        bool skip;
    } cases[] = {{"shrinks", 200, false},
                 {"kept with skipAutoTextSize", 200, true},
                 {"a face narrower than the margin still ends", 10, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = ActionZoomButton::create({.normal = face(c.faceWidth, 60),
                                           .text = label,
                                           .fontSize = 40,
                                           .skipAutoTextSize = c.skip,
                                           .shadowEffect = true,
                                           .textColor = engine::Color{1, 0, 0, 1}});
        ASSERT_TRUE(b->text);
        auto& t = *b->text;
        const float full = t.width();
        ASSERT_GT(full, 400);
        if (c.skip) {
            EXPECT_EQ(t.xScale, 1);
        } else if (c.faceWidth > 20) {
            const float room = c.faceWidth - 20;
            EXPECT_LE(t.contentBounds().width(), room);
            EXPECT_GT(t.contentBounds().width() / 0.9f, room);  // one step fewer would not fit
        } else {
            EXPECT_GT(t.xScale, 0);
            EXPECT_LT(t.xScale, 0.2f);
        }
        // The shadow sits behind the text, offset by 2 design units, at its scale.
        ASSERT_TRUE(b->shadow);
        EXPECT_EQ(b->shadow->xScale, t.xScale);
        EXPECT_EQ(b->shadow->x, t.x + 2);
        EXPECT_LT(*b->indexOf(b->shadow.get()), *b->indexOf(&t));
        EXPECT_EQ(static_cast<engine::Text&>(t).fill, (engine::Color{1, 0, 0, 1}));
        EXPECT_EQ(t.name, "text");
    }
}

TEST_F(ButtonTest, ToggleFlipsOnEachEnabledTap) {
    auto b = ToggleButton::create(
        {.inactive = face(100, 60), .active = face(100, 60), .disabled = face(100, 60)});
    place(b);
    record(*b, {"toggle"});
    EXPECT_EQ(b->displayState, "inactive");
    h->tap(kIn, kIn);
    EXPECT_TRUE(b->getState());
    EXPECT_EQ(b->displayState, "active");
    h->tap(kIn, kIn);
    EXPECT_FALSE(b->getState());
    EXPECT_EQ(events, (std::vector<std::string>{"toggle", "toggle"}));

    events.clear();
    b->setState(true);  // no event
    EXPECT_EQ(b->displayState, "active");
    b->isEnabled = false;  // set directly: the face stays, taps are ignored
    h->tap(kIn, kIn);
    EXPECT_TRUE(b->isActive);
    EXPECT_EQ(b->displayState, "active");
    b->setEnabled(false);
    EXPECT_EQ(b->displayState, "disabled");
    b->setEnabled(true);
    EXPECT_EQ(b->displayState, "active");
    EXPECT_TRUE(events.empty());
}

TEST_F(ButtonTest, ExpandableButtonTellsTapsFromHolds) {
    auto b = ExpandableButton::create({.zoomInNormal = face(100, 60),
                                       .zoomInActive = face(100, 60),
                                       .zoomOutNormal = face(100, 60),
                                       .zoomOutActive = face(100, 60)});
    place(b);
    events.clear();
    const std::vector<std::string> names{"performAction", "onBeginHold", "onHold", "releaseHold"};
    b->addEventListener("onTouchIn", [](const zirvo::WidgetEvent&) { ADD_FAILURE(); });
    auto timedRecord = [&] {
        for (const auto& n : names)
            b->addEventListener(n, [&](const zirvo::WidgetEvent& e) {
                events.push_back(e.name + "@" + std::to_string(static_cast<int>(h->clock().now())));
            });
    };
    timedRecord();
    auto& clock = h->clock();
    auto stepTo = [&](double t) { h->step(t - clock.now()); };

    // A short tap.
    h->press(kIn, kIn);
    EXPECT_EQ(b->displayState, "zoomInActive");
    stepTo(200);
    h->release(kIn, kIn);
    EXPECT_EQ(b->displayState, "zoomInNormal");
    // A 700 ms hold.
    clock.set(1000);
    h->press(kIn, kIn);
    for (double t : {1100.0, 1250.0, 1400.0, 1550.0, 1700.0})
        stepTo(t);
    h->release(kIn, kIn);
    // A hold that slides off, then a tap.
    clock.set(3000);
    h->press(kIn, kIn);
    stepTo(3250);
    h->move(kOut, kOut);
    stepTo(3600);
    h->release(kOut, kOut);
    h->press(kIn, kIn);
    h->release(kIn, kIn);

    // "performAction" also reaches the plain record of place(): filter it.
    std::vector<std::string> timed;
    for (const auto& e : events)
        if (e.find('@') != std::string::npos) timed.push_back(e);
    EXPECT_EQ(timed,
              (std::vector<std::string>{"performAction@200", "onBeginHold@1250", "onHold@1400",
                                        "onHold@1550", "onHold@1700", "releaseHold@1700",
                                        "onBeginHold@3250", "performAction@3600"}));
}

TEST_F(ButtonTest, AnExpandableHoldEndsAtTheLiftWhenDisabledAndWhenRemoved) {
    const std::vector<std::string> names{"performAction", "onBeginHold", "onHold", "releaseHold"};
    struct Case {
        const char* what;
        // Run on the button (b) at the given ms after the press: "off" and
        // "on" (isEnabled), "hide" (setEnabled false), "remove", "slide"
        // (off the button), "lift".
        std::vector<std::pair<double, std::string>> script;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"held, lifted", {{400, "lift"}}, {"onBeginHold@250", "onHold@400", "releaseHold@400"}},
        {"disabled inside its first onHold",
         {{400, "off"}, {700, "lift"}},
         {"onBeginHold@250", "onHold@400"}},
        {"disabled before the hold began", {{100, "off"}, {700, "lift"}}, {}},
        // Enabled again after the press ended: the hold stays ended.
        {"lifted while disabled",
         {{400, "off"}, {450, "lift"}, {500, "on"}},
         {"onBeginHold@250", "onHold@400"}},
        {"slid off while disabled",
         {{400, "off"}, {450, "slide"}, {500, "on"}, {900, "lift"}},
         {"onBeginHold@250", "onHold@400"}},
        {"hidden during the hold", {{300, "hide"}, {700, "lift"}}, {"onBeginHold@250"}},
        {"removed during the hold", {{300, "remove"}, {700, "lift"}}, {"onBeginHold@250"}},
        {"tapped while disabled", {{-1, "off"}, {100, "lift"}}, {}},
        {"disabled before the press", {{-1, "off"}, {700, "lift"}}, {}},
        {"hidden before the press", {{-1, "hide"}, {700, "lift"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene().removeAllChildren();
        events.clear();
        zirvo::ManagedTimers::get().cancelAll();
        auto b = ExpandableButton::create(
            {.zoomInNormal = face(100, 60), .zoomInActive = face(100, 60)});
        scene().insert(b);
        b->x = b->y = 200;
        record(*b, names, true);
        const double start = h->clock().now();
        auto act = [&](const std::string& what) {
            if (what == "off") b->isEnabled = false;
            if (what == "on") b->isEnabled = true;
            if (what == "hide") b->setEnabled(false);
            if (what == "slide") h->move(kOut, kOut);
            if (what == "lift") h->release(kIn, kIn);
            if (what == "remove") {
                b->removeSelf();
                EXPECT_FALSE(b->timer) << "removal ends the hold at once";
            }
        };
        std::size_t next = 0;
        for (; next < c.script.size() && c.script[next].first < 0; ++next)
            act(c.script[next].second);
        h->press(kIn, kIn);
        for (double t = 10; t <= 1500; t += 10) {
            h->step(10);
            for (; next < c.script.size() && c.script[next].first <= t; ++next)
                act(c.script[next].second);
        }
        std::vector<std::string> got;
        for (const auto& e : events) {
            const auto at = e.find('@');
            got.push_back(e.substr(0, at + 1) +
                          std::to_string(std::stoi(e.substr(at + 1)) - int(start)));
        }
        EXPECT_EQ(got, c.events);
        EXPECT_FALSE(b->timer) << "no hold timer is left";
        EXPECT_EQ(zirvo::ManagedTimers::get().managedCount(), 0u);
    }
}

TEST_F(ButtonTest, ExpandableZoomStates) {
    auto b = ExpandableButton::create({.zoomInNormal = face(100, 60),
                                       .zoomInActive = face(100, 60),
                                       .zoomOutNormal = face(100, 60)});
    b->xScale = b->yScale = 2;
    struct Case {
        std::string name;
        std::string zoom, state;
        float scale;
        const char* log;
    } cases[] = {
        {"doubleZoom", "zoomIn", "zoomInNormal", 3, nullptr},
        {"zoomOut", "zoomOut", "zoomOutNormal", 2, nullptr},
        {"", "zoomOut", "zoomOutNormal", 2, "Zoom cannot nil"},
        {"sideways", "zoomOut", "zoomOutNormal", 2, "Unknow type zoom!"},
        {"zoomIn", "zoomIn", "zoomInNormal", 2, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logs.clear();
        b->setZoomState(c.name);
        EXPECT_EQ(b->zoom, c.zoom);
        EXPECT_EQ(b->displayState, c.state);
        EXPECT_FLOAT_EQ(b->xScale, c.scale);
        EXPECT_FLOAT_EQ(b->yScale, c.scale);
        EXPECT_EQ(logs, c.log ? std::vector<std::string>{c.log} : std::vector<std::string>{});
    }
    EXPECT_EQ(*b->originScale, 2);
    b->setEnabled(false);
    EXPECT_FALSE(b->isVisible);
}
