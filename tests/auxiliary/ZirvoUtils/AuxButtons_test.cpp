// The multitouch container, the chord toggle and the collapse stack.
#include <gtest/gtest.h>

#include "ZirvoUtils/widgets/KitFixture.h"
#include "auxiliary/ZirvoUtils/CollapseComponent.h"
#include "auxiliary/ZirvoUtils/MultitouchButton.h"
#include "auxiliary/ZirvoUtils/ToggleButtonStrova.h"

namespace {

// A child of the container: a face that says what it was told.
class Pad : public zirvo::Button {
  public:
    // The log belongs to the test and is shared by both pads, so it shows the order of events
    // between them; it must outlive the pad, which keeps a reference.
    Pad(std::string name, std::vector<std::string>& log) : Button(true), name_(name), log_(log) {}
    static std::shared_ptr<Pad> create(std::string name, std::vector<std::string>& log) {
        auto p = std::make_shared<Pad>(std::move(name), log);
        p->insert(engine::Rect::create(80, 80, 8));
        return p;
    }
    void onTouchIn(engine::TouchEvent&) override { log_.push_back(name_ + " in"); }
    void onTouchOut(engine::TouchEvent&) override { log_.push_back(name_ + " out"); }
    bool performAction(engine::TouchEvent&) override {
        log_.push_back(name_ + " action");
        return true;
    }

  private:
    std::string name_;
    std::vector<std::string>& log_;
};

std::shared_ptr<engine::Rect> plate(engine::Color c = {}) {
    auto r = engine::Rect::create(60, 40, 8);
    r->fill = c;
    return r;
}

// The app's chord panel: eight toggles in two rows.
class Panel : public zirvo::ChordPanel {
  public:
    // Ids start at 1 and indexes at 0, so the toggle with id n sits at toggles[n - 1]; the test's
    // press and caption helpers rely on that.
    Panel() {
        for (int id = 1; id <= 8; ++id)
            toggles.push_back(
                zirvo::ToggleButtonStrova::create({.id = id,
                                                   .active = plate({1, 0.8f, 0.3f, 1}),
                                                   .inactive = plate(),
                                                   .disabled = plate({0.4f, 0.4f, 0.4f, 1}),
                                                   .text = std::to_string(id)}));
    }
    // Ids 1 to 4; the small row below takes 5 to 8, so no toggle is in both.
    std::vector<std::shared_ptr<zirvo::ToggleButtonStrova>> getBtnNormal() override {
        return {toggles.begin(), toggles.begin() + 4};
    }
    std::vector<std::shared_ptr<zirvo::ToggleButtonStrova>> getBtnSmall() override {
        return {toggles.begin() + 4, toggles.end()};
    }
    std::vector<int> on() const {
        std::vector<int> ids;
        for (const auto& t : toggles)
            if (t->isActive) ids.push_back(t->id);
        return ids;
    }
    std::vector<std::shared_ptr<zirvo::ToggleButtonStrova>> toggles;
};

class AuxButtons : public KitTest {
  protected:
    // The registry of panels outlives a single test, so a panel left in it could still be found by
    // the next one.
    void TearDown() override {
        zirvo::ChordPanels::reset();
        KitTest::TearDown();
    }
};

}  // namespace

TEST_F(AuxButtons, MultitouchContainerWorksTheChildUnderEachFinger) {
    h->input().setMultitouch(true);
    std::vector<std::string> log;
    auto box = zirvo::MultitouchButton::create();
    auto a = Pad::create("A", log);
    auto b = Pad::create("B", log);
    box->insert(a);
    box->insert(b);
    // Positions are relative to the box; the gap from 470 to 490 between the pads serves the last
    // check.
    a->x = -50;
    b->x = 50;
    scene().insert(box);
    box->x = 480;
    box->y = 320;  // A spans 390..470, B 490..570

    struct Case {
        const char* name;
        std::vector<std::tuple<engine::TouchPhase, float, engine::TouchId>> touches;
        std::vector<std::string> log;
    };
    using P = engine::TouchPhase;
    // A finger stays with the pad it came down on. When it slides from 430 to 530, over B, B hears
    // nothing and A gets no out, since only leaving the container counts; 700 lies beyond B's edge
    // at 570 and does count. Two fingers are followed separately, so B can be left and entered
    // again while A acts.
    const std::vector<Case> cases{
        {"a tap", {{P::Began, 430, 1}, {P::Ended, 430, 1}}, {"A in", "A action"}},
        {"off the container and back",
         {{P::Began, 430, 1}, {P::Moved, 700, 1}, {P::Moved, 440, 1}, {P::Ended, 440, 1}},
         {"A in", "A out", "A in", "A action"}},
        {"off the container for good",
         {{P::Began, 430, 1}, {P::Moved, 700, 1}, {P::Ended, 700, 1}},
         {"A in", "A out"}},
        {"sliding onto B still works A",
         {{P::Began, 430, 1}, {P::Moved, 530, 1}, {P::Ended, 530, 1}},
         {"A in", "A action"}},
        {"two fingers on two children",
         {{P::Began, 430, 1},
          {P::Began, 530, 2},
          {P::Moved, 700, 2},
          {P::Ended, 430, 1},
          {P::Moved, 540, 2},
          {P::Ended, 540, 2}},
         {"A in", "B in", "B out", "A action", "B in", "B action"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        for (const auto& [phase, x, id] : c.touches)
            h->touch(phase, x, 320, id);
        EXPECT_EQ(log, c.log);
        // No pad may stay focused once its finger is up.
        EXPECT_FALSE(a->isFocused);
        EXPECT_FALSE(b->isFocused);
    }
    // A press beside every child goes on below.
    EXPECT_FALSE(h->touch(P::Began, 480, 320, 5));
    h->touch(P::Ended, 480, 320, 5);
}

TEST_F(AuxButtons, ChordTogglesKeepAtMostOneChordOn) {
    auto panel = std::make_shared<Panel>();
    // A pressed toggle needs this registration, so it has to precede the first press; without a
    // panel a press throws, as the end of the test shows.
    zirvo::ChordPanels::registerPanel(zirvo::ToggleButtonStrova::kChordPanel, panel);
    std::vector<int> toggled;
    for (std::size_t i = 0; i < 8; ++i) {
        auto& t = panel->toggles[i];
        scene().insert(t);
        // Two rows of four, 80 apart: id 6 has i = 5 and lands at x = 280, y = 300.
        t->x = 200 + 80 * static_cast<float>(i % 4);
        t->y = i < 4 ? 200 : 300;
        t->addEventListener(
            "toggle", [&toggled, id = t->id](const zirvo::WidgetEvent&) { toggled.push_back(id); });
    }
    auto press = [&](int id) {
        auto& t = panel->toggles[static_cast<std::size_t>(id - 1)];
        h->tap(t->x, t->y);
    };
    auto caption = [&](int id) {
        return panel->toggles[static_cast<std::size_t>(id - 1)]->text->fill;
    };
    const engine::Color off = zirvo::ToggleButtonStrova::kOffColor;
    const engine::Color black{0, 0, 0, 1};
    EXPECT_EQ(caption(1), off);

    struct Case {
        std::vector<int> onBefore;
        int pressed;
        std::vector<int> onAfter;
    };
    // The rows form one chain: the state after a press is the state before the next. Pressing 6
    // with 3 on shows that the normal and the small row exclude each other, and pressing 6 again
    // switches it off, leaving none.
    const std::vector<Case> cases{
        {{}, 1, {1}}, {{1}, 3, {3}}, {{3}, 6, {6}}, {{6}, 6, {}},
        {{}, 7, {7}}, {{7}, 2, {2}}, {{2}, 2, {}},  {{}, 5, {5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("press " + std::to_string(c.pressed));
        ASSERT_EQ(panel->on(), c.onBefore);
        toggled.clear();
        press(c.pressed);
        EXPECT_EQ(panel->on(), c.onAfter);
        // A toggle that is switched off by another's press sends no event of its own.
        EXPECT_EQ(toggled, std::vector<int>{c.pressed});
    }
    // Captions of the normal row follow their chord; the small row's stay.
    panel->toggles[4]->setState(false);
    press(3);
    EXPECT_EQ(caption(3), black);
    press(4);
    EXPECT_EQ(caption(3), off);
    EXPECT_EQ(caption(4), black);
    press(8);
    EXPECT_EQ(caption(4), off);
    EXPECT_EQ(caption(8), off);

    // Disabled: the press is taken, nothing changes, nothing is sent.
    auto& seven = panel->toggles[6];
    seven->setEnabled(false);
    EXPECT_EQ(seven->displayState, "disabled");
    toggled.clear();
    EXPECT_TRUE(h->touch(engine::TouchPhase::Began, seven->x, seven->y));
    h->release(seven->x, seven->y);
    EXPECT_EQ(panel->on(), std::vector<int>{8});
    EXPECT_TRUE(toggled.empty());

    zirvo::ChordPanels::reset();
    EXPECT_THROW(press(1), zirvo::WidgetError);
}

TEST_F(AuxButtons, CollapseStackUnfoldsEdgeToEdge) {
    struct Case {
        const char* name;
        std::string direction;
        float gap;
        std::vector<float> sizes;  // widths (or heights)
        std::vector<float> folded, unfolded;
    };
    // Places are centres: an unfolded item lies half its neighbour's size, the gap and half its
    // own size beyond that neighbour. For widths 40, 20, 60 and gap 4 this gives 20 + 4 + 10 = 34,
    // then 34 + 10 + 4 + 30 = 78. Folded items are 10 apart whatever their size; left and up go
    // into the negative.
    const std::vector<Case> cases{
        {"right, equal", "right", 4, {40, 40, 40}, {0, 10, 20}, {0, 44, 88}},
        {"right, unequal", "right", 4, {40, 20, 60}, {0, 10, 20}, {0, 34, 78}},
        {"left", "left", 0, {40, 40}, {0, -10}, {0, -40}},
        {"down", "down", 2, {30, 50}, {0, 10}, {0, 42}},
        {"up", "up", 6, {30, 30, 30}, {0, -10, -20}, {0, -36, -72}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto stack = zirvo::CollapseComponent::create({.direction = c.direction, .gap = c.gap});
        scene().insert(stack);
        stack->x = 300;
        stack->y = 300;
        // The sizes run along the stack's direction, so they are heights here and widths
        // otherwise; the other side is 30.
        const bool vertical = c.direction == "up" || c.direction == "down";
        std::vector<engine::ObjectPtr> items;
        for (float s : c.sizes) {
            items.push_back(vertical ? face(30, s) : face(s, 30));
            stack->addItem(items.back());
        }
        EXPECT_EQ(stack->children().front(), items.back()) << "each item goes behind";
        auto places = [&] {
            std::vector<float> p;
            for (const auto& i : items)
                p.push_back(vertical ? i->y : i->x);
            return p;
        };
        EXPECT_EQ(places(), c.folded);
        h->tap(300, 300);
        EXPECT_TRUE(stack->inTransition);
        h->step(75);
        h->tap(300, 300);  // ignored: still moving
        // 75 + 80 = 155 is enough to finish the move. Had the second tap been obeyed, the stack
        // would not be at rest in mode 1 now.
        h->step(80);
        EXPECT_FALSE(stack->inTransition);
        EXPECT_EQ(stack->mode, 1);
        EXPECT_EQ(places(), c.unfolded);
        h->tap(300, 300);
        h->step(160);
        EXPECT_EQ(stack->mode, 0);
        EXPECT_EQ(places(), c.folded);
        // The next row puts its stack at the same point, so this one must not stay behind and
        // catch the taps.
        stack->removeSelf();
    }
    EXPECT_THROW(zirvo::CollapseComponent::create({.direction = "sideways"}), zirvo::WidgetError);
}
