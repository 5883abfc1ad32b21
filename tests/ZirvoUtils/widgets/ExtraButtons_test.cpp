// The hold button, the multi-state button and the slider, driven by touch
// sequences on the manual clock.
#include <gtest/gtest.h>

#include "KitFixture.h"
#include "ZirvoUtils/ActionHoldButton.h"
#include "ZirvoUtils/SlideBar.h"
#include "ZirvoUtils/ToggleMultyStatesButton.h"

namespace {

// One step of a touch sequence: wait, then a phase at a point.
struct Step {
    // A wait of 0 runs no frame, so that touch lands at the same clock time as the one before it.
    double waitMs;
    engine::TouchPhase phase;
    float x, y;
    // Defaults to the mouse's id, so single-finger cases can leave it out. A case with a second
    // finger gives its own id.
    engine::TouchId id = engine::kMouseTouchId;
};

class ExtraButtons : public KitTest {
  protected:
    // The wait is spent before the touch is sent, so a touch lands at the sum of the waits up to
    // and including its own. Steps of 0, 300, 500 and 200 ms touch at 0, 300, 800 and 1000.
    void run(const std::vector<Step>& steps) {
        for (const auto& s : steps) {
            if (s.waitMs > 0) h->step(s.waitMs);
            h->touch(s.phase, s.x, s.y, s.id);
        }
    }
};

using P = engine::TouchPhase;

}  // namespace

// The hold time counts from the latest entry, not from the first press. In "out and back in" the
// finger re-enters at 800 and lifts at 1000, so timeHold is 200 although the whole touch took 1000
// ms. Lifting outside performs nothing.
TEST_F(ExtraButtons, HoldButtonTimesTheLastStretchOnIt) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> events;
        // Empty where performAction is not expected to fire.
        std::optional<double> timeHold;
    };
    // The button is 100 x 60 around (480, 320).
    const std::vector<Case> cases{
        {"held 700 ms",
         {{0, P::Began, 480, 320}, {700, P::Ended, 480, 320}},
         {"onHold@0", "onRelease@700", "performAction@700"},
         700},
        {"out and back in",
         {{0, P::Began, 480, 320},
          {300, P::Moved, 700, 320},
          {500, P::Moved, 490, 320},
          {200, P::Ended, 490, 320}},
         {"onHold@0", "onRelease@300", "onHold@800", "onRelease@1000", "performAction@1000"},
         200},
        {"out for good",
         {{0, P::Began, 480, 320}, {300, P::Moved, 700, 320}, {100, P::Ended, 700, 320}},
         {"onHold@0", "onRelease@300"},
         std::nullopt},
        {"slid on from outside",
         {{0, P::Began, 100, 100}, {250, P::Moved, 480, 330}, {400, P::Ended, 480, 330}},
         {"onHold@250", "onRelease@650", "performAction@650"},
         400},
    };
    // The cases share one harness and a clock that runs on, so each builds its own button and
    // subtracts its own start time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        auto b = zirvo::ActionHoldButton::create(
            {.normal = face(100, 60), .active = face(100, 60, {1, 0.8f, 0.3f, 1})});
        scene().insert(b);
        b->x = 480;
        b->y = 320;
        // Times from the start of the case.
        const double t0 = h->clock().now();
        for (const char* name : {"onHold", "onRelease", "performAction"})
            b->addEventListener(name, [&, t0](const zirvo::WidgetEvent& e) {
                events.push_back(e.name + "@" +
                                 std::to_string(static_cast<int>(h->clock().now() - t0)));
            });
        // Made anew for each case, so it stays empty unless this case's performAction sets it.
        std::optional<double> held;
        b->addEventListener("performAction",
                            [&](const zirvo::WidgetEvent& e) { held = e.timeHold; });
        run(c.steps);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(held, c.timeHold);
        EXPECT_EQ(b->displayState, "normal");
        // The next button goes to the same place, so this one has to leave the scene first.
        b->removeSelf();
        h->step(1000);
    }
}

TEST_F(ExtraButtons, HoldButtonLooksActiveWhileHeldAndNeedsAFace) {
    auto b = zirvo::ActionHoldButton::create({.normal = face(100, 60), .active = face(100, 60)});
    scene().insert(b);
    b->x = 200;
    b->y = 200;
    h->press(200, 200);
    EXPECT_EQ(b->displayState, "active");
    h->release(200, 200);
    EXPECT_EQ(b->displayState, "normal");
    try {
        // FAIL returns from the test if create lets the empty record through. It throws nothing
        // itself, so the catch below sees only the error from create.
        zirvo::ActionHoldButton::create({});
        FAIL();
    } catch (const zirvo::WidgetError& e) {
        EXPECT_STREQ(e.what(), "params.normal must be a display object, got nil instead");
    }
}

// The button keeps a position in its cycle apart from the state it shows. Taps move the position
// and dispatch "toggle" with the new state's name. setState changes only what is shown, while
// setStateByIndex moves the position without an event.
TEST_F(ExtraButtons, MultiStateButtonCyclesAndHonoursItsSwitches) {
    auto b = zirvo::ToggleMultyStatesButton::create(
        {.active = {{"A", face(80, 50)}, {"B", face(80, 50)}, {"C", face(80, 50)}},
         .disabled = face(80, 50)});
    scene().insert(b);
    b->x = 300;
    b->y = 300;
    std::vector<std::string> names;
    b->addEventListener("toggle",
                        [&](const zirvo::WidgetEvent& e) { names.push_back(e.stateName); });
    EXPECT_EQ(b->displayState, "A");
    for (int i = 0; i < 3; ++i)
        h->tap(300, 300);
    EXPECT_EQ(names, (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_EQ(b->getState(), "A");

    // A finger that slides off loses the button for good.
    h->press(300, 300);
    // The button spans x 260 to 340, so 500 is outside. Coming back to 300 does not re-arm the
    // press, unlike on the hold button.
    h->move(500, 300);
    h->move(300, 300);
    h->release(300, 300);
    EXPECT_EQ(names.size(), 3u);

    // Disabling swaps the face but keeps the position, which is why enabling shows A again.
    b->setEnabled(false);
    EXPECT_EQ(b->displayState, "disabled");
    h->tap(300, 300);
    EXPECT_EQ(names.size(), 3u);
    b->setEnabled(true);
    EXPECT_EQ(b->displayState, "A");

    b->setState("C");
    EXPECT_EQ(b->displayState, "C");
    EXPECT_EQ(b->getState(), "A") << "setState leaves the position";
    // The tap steps on from the kept position A and gives B. Counting from the shown C would have
    // given A.
    h->tap(300, 300);
    EXPECT_EQ(names.back(), "B");
    EXPECT_EQ(b->displayState, "B");

    // Indexes start at 1, so 3 is the last of the three states and 4 is refused. The count of 4 is
    // the three first taps plus the one after setState.
    b->setStateByIndex(3);
    EXPECT_EQ(b->getState(), "C");
    EXPECT_EQ(names.size(), 4u) << "no event";
    try {
        b->setStateByIndex(4);
        FAIL();
    } catch (const zirvo::WidgetError& e) {
        EXPECT_STREQ(e.what(), "Wrong toggle multy states index:4");
    }
    EXPECT_THROW(b->setState("D"), zirvo::WidgetError);
}

// In the slider's own coordinates the track runs from -100 to 100, so the thumb's x is fraction *
// 200 - 100. On screen it runs from 380 to 580, and a press at 530 gives (530 - 380) / 200 = 0.75.
TEST_F(ExtraButtons, SliderFollowsThePressingFingerWithinItsTrack) {
    // Later steps bring in fingers 2, 3 and 4 while another is down.
    h->input().setMultitouch(true);
    // A 200-unit track around (480, 320).
    auto s = zirvo::SlideBar::create({.background = face(220, 20),
                                      .processBar = face(200, 12, {0.4f, 0.7f, 1, 1}),
                                      .thumbBar = engine::Circle::create(16)});
    scene().insert(s);
    s->x = 480;
    s->y = 320;
    EXPECT_FLOAT_EQ(s->maxProcess, 200);
    // A new slider starts at 0.01 rather than 0, which puts the thumb at 2 - 100 = -98.
    EXPECT_FLOAT_EQ(s->getProcess(), 0.01f);
    EXPECT_FLOAT_EQ(s->thumbBar->x, -98);
    record(*s, {"onSlide", "onPress"});

    struct Case {
        const char* name;
        std::vector<Step> steps;
        float fraction;
        std::vector<std::string> events;
    };
    // These cases are one continuous gesture on one slider and depend on their order. The first
    // presses, the next two drag the same finger, and the last lifts it. While finger 2 is down,
    // the expected fraction stays at 0 with a single onSlide.
    const std::vector<Case> cases{
        {"press right of centre", {{0, P::Began, 530, 322}}, 0.75f, {"onSlide", "onPress"}},
        {"drag past the right end", {{0, P::Moved, 900, 400}}, 1, {"onSlide"}},
        {"drag past the left end", {{0, P::Moved, 10, 300}}, 0, {"onSlide"}},
        {"a second finger on the slider moves nothing",
         {{0, P::Began, 560, 320, 2}, {0, P::Moved, 570, 320, 2}, {0, P::Ended, 570, 320, 2}},
         0,
         {"onSlide"}},
        {"let go where it is",
         {{0, P::Moved, 430, 320}, {0, P::Ended, 430, 320}},
         0.25f,
         {"onSlide"}},
    };
    // Only the event list is cleared between cases; the slider keeps its fraction and its pressing
    // finger.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        run(c.steps);
        EXPECT_NEAR(s->getProcess(), c.fraction, 1e-5);
        EXPECT_NEAR(s->thumbBar->x, c.fraction * 200 - 100, 1e-3);
        EXPECT_EQ(events, c.events);
    }
    EXPECT_FALSE(s->isFocus());

    // Another finger elsewhere is not taken by the slider.
    auto other = face(60, 60);
    scene().insert(other);
    other->x = 100;
    other->y = 100;
    bool otherTouched = false;
    // The assignment's value, true, is also what the listener returns.
    other->addTouchListener([&](engine::TouchEvent&) { return otherTouched = true; });
    // Finger 3 holds the slider while finger 4 presses the other object, so a slider that claimed
    // each touch would leave otherTouched false.
    h->press(480, 320, 3);
    h->press(100, 100, 4);
    EXPECT_TRUE(otherTouched);
    h->release(480, 320, 3);
    h->release(100, 100, 4);

    // Values outside 0 to 1 are clamped, and setting from code dispatches onSlide but no onPress.
    const std::vector<std::pair<float, float>> set{{-0.5f, 0}, {0.5f, 0.5f}, {2, 1}};
    for (auto [given, kept] : set) {
        events.clear();
        s->setProcess(given);
        EXPECT_FLOAT_EQ(s->getProcess(), kept);
        EXPECT_NEAR(s->thumbBar->x, kept * 200 - 100, 1e-3);
        EXPECT_EQ(events, (std::vector<std::string>{"onSlide"}));
    }
}

TEST_F(ExtraButtons, SliderFillShowsFromTheLeftEndToTheThumb) {
    // With a black backdrop, a bright green channel can come only from the white fill. The track's
    // own green is about 51, and the red thumb has none.
    h->app().graphics().backgroundColor = {0, 0, 0, 1};
    auto s = zirvo::SlideBar::create({.background = face(200, 20, {0.2f, 0.2f, 0.2f, 1}),
                                      .processBar = face(200, 20, {1, 1, 1, 1}),
                                      .thumbBar = face(4, 30, {1, 0, 0, 1})});
    scene().insert(s);
    s->x = 480;
    s->y = 320;
    // The fill ends at 380 + 0.75 * 200 = 530. The thumb covers 528 to 532, so the probes at 520
    // and 560 miss it on either side.
    s->setProcess(0.75f);
    h->step(16);
    EXPECT_GT(h->pixel(400, 320).g, 200) << "filled near the left end";
    EXPECT_GT(h->pixel(520, 320).g, 200) << "filled up to the thumb";
    EXPECT_LT(h->pixel(560, 320).g, 100) << "the track beyond the thumb";
}
