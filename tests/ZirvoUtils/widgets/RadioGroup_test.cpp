/*
 * Drives a radio group of toggle buttons through taps and calls and checks which button is on and
 * which change events come out. The fixture puts three buttons on the stage as b1, b2 and b3 and
 * turns each event into a short string, so a test compares states() and changes after an action.
 * Taps and selectButton report changes; selectIndex is silent but still moves the index from which
 * the next direction is worked out.
 */
#include "ZirvoUtils/RadioGroup.h"

#include <gtest/gtest.h>

#include "KitFixture.h"

using zirvo::RadioGroup;
using zirvo::SelectedChangeEvent;
using zirvo::ToggleButton;

class RadioTest : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        group = RadioGroup::create();
        for (int i = 1; i <= 3; ++i) {
            auto b = ToggleButton::create({.inactive = face(80, 40), .active = face(80, 40)});
            scene().insert(b);
            // Buttons 80 wide at steps of 100 leave a gap of 20, so tap(n) hits member n alone.
            b->x = 100.0f * i;
            b->y = 100;
            // The third member has no index.
            group->addButton(
                {"b" + std::to_string(i), b, i < 3 ? std::optional<int>(i) : std::nullopt});
            members.push_back(b);
        }
        // The text is name, index and direction, with - for an absent value; init or user follows
        // when initSelect is set, which taps leave empty. The button must already be on when
        // listeners run.
        group->selectedChange.connect([this](const SelectedChangeEvent& e) {
            std::string text = e.buttonName + " " + (e.index ? std::to_string(*e.index) : "-") +
                               " " + e.direction.value_or("-");
            if (e.initSelect) text += *e.initSelect ? " init" : " user";
            changes.push_back(text);
            EXPECT_TRUE(e.button->isActive);
        });
    }
    void tap(int member) { h->tap(100.0f * member, 100); }
    // Read from the fixture's own list, so a button removed from the group still counts.
    std::vector<bool> states() const {
        std::vector<bool> s;
        for (auto& b : members)
            s.push_back(b->isActive);
        return s;
    }

    std::shared_ptr<RadioGroup> group;
    std::vector<std::shared_ptr<ToggleButton>> members;
    std::vector<std::string> changes;
};

TEST_F(RadioTest, TapsMoveTheSelectionAndTellTheDirection) {
    EXPECT_EQ(group->selectIndex(1), "b1");
    EXPECT_EQ(states(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(changes.empty());

    struct Case {
        int tap;
        std::vector<bool> states;
        std::vector<std::string> changes;
    } cases[] = {
        {2, {false, true, false}, {"b2 2 right"}},
        {1, {true, false, false}, {"b1 1 left"}},
        {1, {true, false, false}, {}},          // the selected member stays on, silently
        {3, {false, false, true}, {"b3 - -"}},  // no index: no direction, index kept
        {2, {false, true, false}, {"b2 2 right"}},
    };
    // The cases share one group and depend on their order: b3 leaves the index at 1, so the last
    // tap on 2 is again right, 2 being above 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tap);
        changes.clear();
        tap(c.tap);
        EXPECT_EQ(states(), c.states);
        EXPECT_EQ(changes, c.changes);
    }
}

TEST_F(RadioTest, ProgramSelectionDisablingAndRemoval) {
    // The second argument becomes initSelect: true gives init, the default gives user.
    group->selectButton("b2", true);
    group->selectButton("b1");
    group->selectButton("nobody");  // not a member: nothing changes
    EXPECT_EQ(changes, (std::vector<std::string>{"b2 2 right init", "b1 1 left user"}));
    EXPECT_EQ(states(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(group->selected, "b1");

    // A disabled group undoes every flip at once.
    changes.clear();
    // Setting the field leaves the buttons themselves enabled, so the taps do reach them and it is
    // the group that restores the state.
    group->enable = false;
    tap(2);
    tap(1);
    EXPECT_EQ(states(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(changes.empty());
    group->setEnable(false);  // members too
    EXPECT_FALSE(members[1]->isEnabled);

    // Enabling the group again but one member: that member ignores taps.
    group->setEnable(true, std::nullopt, "b2");
    EXPECT_FALSE(members[1]->isEnabled);
    EXPECT_TRUE(members[2]->isEnabled);
    tap(2);
    EXPECT_TRUE(changes.empty());
    // A name as second argument limits the call to that member, and the result tells whether the
    // group has it.
    EXPECT_TRUE(group->setEnable(true, "b2"));
    EXPECT_FALSE(group->setEnable(true, "b9"));

    group->setVisible(false);
    EXPECT_FALSE(members[0]->isVisible);

    // A removed member is forgotten but still acts on the group when tapped.
    group->setVisible(true);
    group->removeButton("b3");
    EXPECT_EQ(group->buttons.count("b3"), 0u);
    group->selectIndex(2);
    EXPECT_FALSE(members[2]->isActive);
    tap(3);
    EXPECT_EQ(changes, (std::vector<std::string>{"b3 - -"}));
    EXPECT_EQ(states(), (std::vector<bool>{false, false, true}));
}

TEST_F(RadioTest, SelectIndexMovesTheSelectionTheNextTapSlidesFrom) {
    struct Case {
        int index;
        std::optional<std::string> selected;
        int tap;
        std::string change;
    } cases[] = {
        {2, "b2", 1, "b1 1 left"},
        {1, "b1", 2, "b2 2 right"},
        {2, "b2", 2, ""},  // already on: nothing
        {5, std::nullopt, 1, "b1 1 left"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // Cleared so that a name left from the case before cannot pass for this one's. Index 5
        // belongs to no member: no name is returned, yet selectedIndex becomes 5 and a tap on 1
        // counts as left.
        group->selected.reset();
        changes.clear();
        EXPECT_EQ(group->selectIndex(c.index), c.selected);
        EXPECT_EQ(group->selectedIndex, c.index);
        tap(c.tap);
        EXPECT_EQ(changes, c.change.empty() ? std::vector<std::string>{}
                                            : std::vector<std::string>{c.change});
    }
}

TEST_F(KitTest, ARadioGroupIsFreedWhenItsOwnerLetsGoOfIt) {
    auto a = ToggleButton::create({.inactive = face(80, 40), .active = face(80, 40)});
    auto b = ToggleButton::create({.inactive = face(80, 40), .active = face(80, 40)});
    std::weak_ptr<RadioGroup> weak;
    {
        auto group = RadioGroup::create();
        group->addButton({"a", a, 1});
        group->addButton({"b", b, 2});
        // If the buttons' link back to the group owned it, group and buttons would hold each other
        // and the weak pointer would not expire after the block.
        weak = group;
    }
    EXPECT_TRUE(weak.expired()) << "its members, never on the stage, do not keep it";
    // A member tapped afterwards flips as a lone toggle.
    scene().insert(a);
    a->x = a->y = 100;
    h->tap(100, 100);
    EXPECT_TRUE(a->isActive);
}
