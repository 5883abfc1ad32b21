/*
 * Tests the class records behind zirvo::Object and the bound operations made from member
 * functions. Shape and Star form a base and a derived class, while Badge joins the object system
 * to a display group. The tests look classes up by name, declare one twice, and call bound
 * operations before and after their object is gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ZirvoUtils/OOP.h"
#include "engine/core/Signal.h"
#include "engine/display/DisplayObject.h"

namespace {

class Shape : public zirvo::Object {
    ZIRVO_ROOT_CLASS(Shape)
  public:
    virtual std::string show() { return "shape"; }
    // Returns the running total, so a test can tell from the result that calls reach the same
    // object.
    int onTick(int n) { return ticks += n; }
    int ticks = 0;
};

class Star : public Shape {
    ZIRVO_CLASS(Star, Shape)
  public:
    std::string show() override { return "star"; }
};

// Instances are display groups as a rule.
class Badge : public engine::Group, public zirvo::Object {
    ZIRVO_ROOT_CLASS(Badge)
  public:
    void onFrame() { ++frames; }
    int frames = 0;
};

}  // namespace

TEST(ClassSystem, InstancesKnowTheirClassAndItsBases) {
    Star star;
    EXPECT_EQ(star.className(), "Star");
    EXPECT_EQ(star.classRecord().toString(), "Class Star");
    ASSERT_NE(star.classRecord().parent(), nullptr);
    EXPECT_EQ(star.classRecord().parent()->className(), "Shape");
    EXPECT_TRUE(star.isKindOf("Shape"));
    // Kinship goes one way: a Star is a Shape, but a Shape is not a Star.
    EXPECT_FALSE(Shape().isKindOf("Star"));
    EXPECT_EQ(zirvo::typeof(star), "Star");
    EXPECT_EQ(star.show(), "star");
    // Called through the base type to show that virtual dispatch still works on declared classes.
    EXPECT_EQ(static_cast<Shape&>(star).show(), "star");
    EXPECT_EQ(zirvo::findClass("Star"), Star::classOf());
}

// The second declaration takes over the name in the lookup, while the record held in `first` stays
// as it was, without a parent.
TEST(ClassSystem, DeclaringANameAgainReplacesThePublishedClassOnly) {
    auto first = zirvo::declareClass("Comet");
    auto second = zirvo::declareClass("Comet", Shape::classOf());
    EXPECT_EQ(zirvo::findClass("Comet"), second);
    EXPECT_EQ(first->parent(), nullptr) << "earlier holders keep their record";
    EXPECT_TRUE(second->derivesFrom(*Shape::classOf()));
    EXPECT_EQ(zirvo::findClass("NoSuchClass"), nullptr);
    try {
        zirvo::declareClass("");
        FAIL();
    } catch (const zirvo::ClassError& e) {
        EXPECT_STREQ(e.what(), "Class name must be a string");
    }
}

TEST(ClassSystem, ABoundOperationIsMadeOnceAndRemovedExactly) {
    auto badge = std::make_shared<Badge>();
    const auto& first = badge->delegate<&Badge::onFrame>();
    const auto& again = badge->delegate<&Badge::onFrame>();
    // The addresses are compared: the same operation on the same object yields one stored
    // function, not an equal copy.
    EXPECT_EQ(&first, &again);

    engine::Signal<> frame;
    auto token = frame.connect(first);
    frame.emit();
    // After the disconnect the second emit must not arrive, so `frames` ends at 1.
    EXPECT_TRUE(frame.disconnect(token));
    frame.emit();
    EXPECT_EQ(badge->frames, 1);

    Shape shape;
    EXPECT_EQ(shape.delegate<&Shape::onTick>()(2), 2);
    // The total goes from 0 to 2 and then to 5, which shows both calls acting on one Shape.
    EXPECT_EQ(shape.delegate<&Shape::onTick>()(3), 5);
}

TEST(ClassSystem, ABoundOperationOutlivingItsObjectDoesNothing) {
    // Declared outside the block, so that it outlives the Shape it is bound to.
    std::function<int(int)> tick;
    {
        Shape shape;
        tick = shape.delegate<&Shape::onTick>();
    }
    // With the object gone the call gives a default result, 0 for an int, instead of adding 1.
    EXPECT_EQ(tick(1), 0);

    auto badge = std::make_shared<Badge>();
    auto bound = zirvo::delegate(badge, &Badge::onFrame);
    bound();
    EXPECT_EQ(badge->frames, 1);
    badge.reset();
    // Nothing is left to inspect here; the test passes if the call returns without touching the
    // destroyed Badge.
    bound();
}

TEST(ClassSystem, DelegateNeedsAnObjectAndAnOperation) {
    // Takes any callable and checks the exact text of the error. A call that does not throw fails
    // the test.
    auto expectError = [](auto make, const char* text) {
        try {
            make();
            FAIL() << text;
        } catch (const zirvo::ClassError& e) {
            EXPECT_STREQ(e.what(), text);
        }
    };
    Shape shape;
    expectError([] { zirvo::delegate(static_cast<Shape*>(nullptr), &Shape::show); },
                "self cannot be nil");
    // The cast gives the null pointer a member function type, from which the template can deduce
    // its arguments.
    expectError([&] { zirvo::delegate(&shape, static_cast<std::string (Shape::*)()>(nullptr)); },
                "func cannot be nil");
    expectError([] { zirvo::delegate(std::shared_ptr<Badge>(), &Badge::onFrame); },
                "self cannot be nil");
    EXPECT_EQ(zirvo::delegate(&shape, &Shape::show)(), "shape");
}
