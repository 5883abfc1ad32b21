/*
 * Checks a single star by itself, with no lane: which notes become long stars, how a long star's
 * tail is sized and shortened, which frames a normal star asks for, and how it animates. Stub
 * frames carry the requested frame name, so the tests can tell what was drawn without loading
 * images. Time moves through the fixture's step calls, so rotation, blinking and fading can be
 * compared with exact elapsed times.
 */
#include "PlayFixture.h"
#include "play/MusicNote.h"

namespace {

class MusicNoteTest : public playtest::PlayTest {
  protected:
    void SetUp() override {
        PlayTest::SetUp();
        // The provider outlives a single test's objects, so TearDown resets it before the base
        // fixture goes down.
        PlayFrames::setProvider([](const std::string& frame) {
            auto r = engine::Rect::create(60, 60);
            r->name = frame;
            return r;
        });
    }
    void TearDown() override {
        PlayFrames::setProvider(nullptr);
        PlayTest::TearDown();
    }
    std::shared_ptr<MusicNote> make(std::int64_t duration, double speed = 0.5, int colours = 1) {
        MusicNoteParams p;
        p.id = 64;
        p.duration = duration;
        p.speed = speed;
        return MusicNote::create(p, colours);
    }
};

// The cases sit on both sides of each limit: 999 is too short and 1000 is enough, while 39 and 97
// hold and their neighbours 38 and 98 do not. A duration of 100000 gives a long star even with no
// melody instrument or with 45.
TEST_F(MusicNoteTest, LongStarsNeedALongNoteAndAMelodyInstrumentThatHolds) {
    struct Case {
        std::optional<int> melodyId;
        std::int64_t duration;
        bool isLong;
    } cases[] = {
        {40, 999, false},
        {40, 1000, true},
        {39, 1000, true},
        {97, 1000, true},
        {38, 1000, false},
        {98, 1000, false},
        {45, 1000, false},
        {47, 5000, false},
        {std::nullopt, 1000, false},
        {std::nullopt, 100000, true},
        {45, 100000, true},
    };
    for (const auto& c : cases) {
        // Set before make, since the star's parts are already built when create returns.
        Application::get().melodyId = c.melodyId;
        auto n = make(c.duration);
        EXPECT_EQ(n->isLong(), c.isLong) << c.melodyId.value_or(-1) << " " << c.duration;
        EXPECT_EQ(n->type, c.isLong ? "special" : "normal");
        EXPECT_EQ(n->numChildren(), c.isLong ? 4u : 2u);
    }
}

TEST_F(MusicNoteTest, ALongStarReachesItsLengthUpFromItsHead) {
    Application::get().melodyId = 41;
    auto n = make(1200, 0.5);
    // Up is negative y: a duration of 1200 at speed 0.5 puts the tail at -600.
    EXPECT_FLOAT_EQ(n->specialEnd2->y, -600);
    EXPECT_NEAR(n->barLength(), 600, 1e-3);
    EXPECT_EQ(n->specialLine->rotation, 90);
    EXPECT_FLOAT_EQ(n->specialEnd->xScale, 1.3f);
    EXPECT_FALSE(n->specialMain->isVisible);
    // Drawing order: bar, head, tail, pressed head.
    EXPECT_EQ(n->child(0), n->specialLine);
    EXPECT_EQ(n->child(3), n->specialMain);

    n->start();
    step(500);
    step(500);
    EXPECT_FALSE(engine::Runtime::get().tweens().isActive(n->currentZoomOut));
    n->showPressed();
    EXPECT_TRUE(n->specialMain->isVisible);
    EXPECT_FALSE(n->specialEnd->isVisible);
    // The argument is a distance in pixels: -600 + 250 = -350.
    n->shrinkTail(250);
    EXPECT_FLOAT_EQ(n->specialEnd2->y, -350);
    EXPECT_NEAR(n->barLength(), 350, 1e-3);
    n->shrinkTail(1000);  // never below the head
    EXPECT_FLOAT_EQ(n->specialEnd2->y, 0);
    EXPECT_NEAR(n->barLength(), 0, 1e-3);
}

TEST_F(MusicNoteTest, NormalStarsTakeTheColourOfTheirStepsStarCount) {
    const std::pair<int, const char*> cases[] = {
        {1, "not_xanh_cay.png"}, {2, "not_do.png"}, {3, "not_tim.png"}, {4, "not_vang.png"}};
    for (auto [set, body] : cases) {
        auto n = make(100, 0.5, set);
        EXPECT_EQ(n->normal->name, body);
        EXPECT_EQ(n->child(1), n->normal);  // ring, then body
    }
    EXPECT_EQ(make(100, 0.5, 2)->bound->name, "bo_vien_do.png");
    EXPECT_EQ(make(100, 0.5, 1)->bound->name, "_bo_vien_xanh_cay.png");
}

TEST_F(MusicNoteTest, ANormalStarTurnsBlinksAndFadesOutWhenPlayed) {
    auto n = make(100);
    n->start();
    step(16);  // the first frame measures from start
    step(1000);
    // 16 + 1000 = 1016 ms at 40 degrees a second gives 40.64.
    EXPECT_NEAR(n->normal->rotation, 40.64, 1e-3);  // 40 degrees a second
    EXPECT_NEAR(n->bound->rotation, n->normal->rotation, 1e-6);
    // 300 ms pause, then 600 ms towards 0.67 of the size; then back.
    EXPECT_FALSE(engine::Runtime::get().tweens().isActive(n->currentZoomOut));
    EXPECT_TRUE(engine::Runtime::get().tweens().isActive(n->currentZoomIn));
    EXPECT_FLOAT_EQ(n->bound->xScale, 0.67f);
    EXPECT_FLOAT_EQ(n->bound->alpha, 1);  // towards 1.5, held at full

    int done = 0;
    n->onScore([&] { ++done; });
    // The blink has to stop here because it drives the same scale and alpha as the fade-out.
    EXPECT_FALSE(engine::Runtime::get().tweens().isActive(n->currentZoomIn));
    step(250);
    EXPECT_GT(n->bound->xScale, 1);
    EXPECT_LT(n->normal->alpha, 0.5);
    EXPECT_EQ(done, 0);
    // 510 ms after onScore the fade is over, and its callback has run exactly once.
    step(260);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(n->bound->xScale, 2);
    EXPECT_FLOAT_EQ(n->bound->alpha, 0);
    const float turned = n->normal->rotation;
    step(100);
    EXPECT_EQ(n->normal->rotation, turned);  // stopped
}

}  // namespace
