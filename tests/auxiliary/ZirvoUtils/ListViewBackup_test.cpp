// The second list: header, pull to refresh, flings by the follower's lag,
// the rolling window, clearing and culling.
#include <gtest/gtest.h>

#include "ZirvoUtils/TextureManager.h"
#include "ZirvoUtils/widgets/ListFixture.h"
#include "auxiliary/ZirvoUtils/ListViewBackup.h"

namespace {

using zirvo::ListViewBackup::ListView;
constexpr float kX = 480, kTop = 100, kRowH = 60;

// Fixture for the second list. Rows write their touches to log, releaseUpdate is counted in
// refreshes, and a pull is split into press and lift so that a test can look at the list while the
// finger is still down.
class ListViewBackupTest : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        ASSERT_TRUE(zirvo::TextureManager::loadAtlas("compressable1", true));
    }
    std::shared_ptr<ListView> list(int rows, zirvo::ListViewBackup::ListViewParams params = {}) {
        // The list can't be made without a height, so the tests that give none get a window of
        // 300, which shows five rows of 60.
        if (!params.viewableHeight) params.viewableHeight = 300;
        auto l = ListView::create(params);
        scene().insert(l);
        l->x = kX;
        l->y = kTop;
        for (int i = 0; i < rows; ++i)
            l->addItem(row(i + 1));
        l->addEventListener("releaseUpdate", [this](const zirvo::WidgetEvent&) { ++refreshes; });
        return l;
    }
    std::shared_ptr<RowButton> row(int n) {
        return RowButton::create("row" + std::to_string(n), 400, kRowH, &log);
    }
    // The finger moves in equal steps of 16 ms each, so the list can follow it. It stays down
    // afterwards, and lift() must be called to release it at the stored place.
    void pull(float travel, int steps = 4) {
        h->press(kX, 200);
        for (int i = 1; i <= steps; ++i) {
            h->move(kX, 200 + travel * static_cast<float>(i) / static_cast<float>(steps));
            h->step(16);
        }
        fingerY = 200 + travel;
    }
    void lift() { h->release(kX, fingerY); }
    std::vector<std::string> log;
    int refreshes = 0;
    float fingerY = 0;
};

}  // namespace

TEST_F(ListViewBackupTest, TheHeaderStaysAboveTheRowsAndTakesItsOwnTouches) {
    auto header = face(400, 50);
    auto l = list(10, {.header = header});
    // The header is centred on the list's origin, so its lower half of 25 pushes the rows down. On
    // screen it covers 75 to 125 and the first row 125 to 185, which is why the taps below go to
    // 100 and 160.
    EXPECT_FLOAT_EQ(l->headerY, 25);
    EXPECT_FLOAT_EQ(zirvo::boundsInParent(*l->itemGroup->child(0)).yMin, 0);
    EXPECT_FLOAT_EQ(l->itemGroup->y, 25);
    // 601 of rows and plane plus 50 of header in a 300 window.
    EXPECT_FLOAT_EQ(l->getMaxScroll(), 351);
    std::vector<float> scrolled;
    l->addEventListener("onScroll",
                        [&](const zirvo::WidgetEvent& e) { scrolled.push_back(e.scrollTarget); });
    // The rows land at 25 - 100 = -75, but the event carries the scroll value itself, without the
    // header's offset.
    l->setScroll(-100);
    EXPECT_FLOAT_EQ(l->itemGroup->y, -75);
    EXPECT_FLOAT_EQ(l->inputPlane->y, -75);
    EXPECT_EQ(scrolled, std::vector<float>{-100});

    // The header swallows a touch; a row under it is not pressed.
    l->setScroll(0);
    h->tap(kX, kTop);
    EXPECT_TRUE(log.empty());
    h->tap(kX, kTop + 60);
    EXPECT_EQ(log, (std::vector<std::string>{"row1 in", "row1 out", "row1 action"}));
    EXPECT_THROW(ListView::create({}), zirvo::WidgetError);
}

TEST_F(ListViewBackupTest, PullToRefreshShowsItsStatesAndReleasesOnce) {
    auto l = list(10, {.createTextLoad = true});
    ASSERT_TRUE(l->load);
    // Names the visible parts in a fixed order. The group is asked first, since a part can keep
    // its own flag set while the whole group is hidden.
    auto shown = [&] {
        std::string s;
        if (!l->load->isVisible) return std::string("hidden");
        for (auto [name, sprite] : {std::pair{"arrow", l->arrow},
                                    {"pull", l->text1},
                                    {"release", l->text2},
                                    {"refreshing", l->text3}})
            if (sprite->isVisible) s += std::string(s.empty() ? "" : " ") + name;
        return s;
    };
    struct Case {
        float travel;  // finger travel past the top: twice what shows
        std::string shows;
        float arrow;  // rotation after 250 ms
    };
    // Half the travel shows, so 350 gives 175, where "pull" turns to "release", while 349 gives
    // 174.5 and does not. The last two cases go back, to check that the arrow and the texts return
    // as well.
    const std::vector<Case> cases{
        {20, "hidden", 0},           {100, "arrow pull", 0}, {349, "arrow pull", 0},
        {350, "arrow release", 180}, {200, "arrow pull", 0}, {30, "hidden", 0},
    };
    // One press serves all the cases, so each starts from the state the case before has left.
    // Their order matters.
    h->press(kX, 150);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.travel);
        h->move(kX, 150 + c.travel);
        EXPECT_EQ(shown(), c.shows);
        h->step(250);
        EXPECT_FLOAT_EQ(l->arrow->rotation, c.arrow);
        if (c.shows != "hidden") {
            EXPECT_NEAR(l->load->contentBounds().yMax, l->inputPlane->contentBounds().yMin - 20,
                        0.01f);
        }
    }
    // 400 of travel shows 200, past the 175 needed, so letting go releases the refresh.
    h->move(kX, 150 + 400);
    h->step(100);
    h->release(kX, 150 + 400);
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(l->isLoading);
    // The arrow and the texts are put back at the release itself, while the scroll needs 200 ms to
    // return to 0.
    EXPECT_FLOAT_EQ(l->arrow->rotation, 0);
    EXPECT_EQ(shown(), "hidden");
    h->step(200);
    EXPECT_FLOAT_EQ(l->getScroll(), 0);

    // While the owner refreshes, a pull shows that and releases nothing.
    pull(400);
    EXPECT_EQ(shown(), "refreshing");
    lift();
    h->step(200);
    EXPECT_EQ(refreshes, 1);
    // The list sets isLoading at the release and the owner clears it. Until that is done a further
    // pull can't ask for another refresh.
    l->isLoading = false;
    pull(400);
    lift();
    EXPECT_EQ(refreshes, 2);

    // Hard ends: nothing to pull.
    start({});
    ASSERT_TRUE(zirvo::TextureManager::loadAtlas("compressable1", true));
    refreshes = 0;
    // With noDeltaScroll the list can't be drawn past its end, so even a long pull neither shows
    // the text nor releases anything.
    auto hard = list(10, {.noDeltaScroll = true, .createTextLoad = true});
    pull(500);
    EXPECT_FALSE(hard->load->isVisible);
    lift();
    EXPECT_EQ(refreshes, 0);
}

TEST_F(ListViewBackupTest, AQuickReleaseFlingsByTheFollowersLag) {
    struct Case {
        const char* name;
        float from, to;  // one move, released at once
        std::optional<float> startAt;
        float settled;
        double timeMs;
    };
    // Ten rows: the range is 0 to -301.
    const std::vector<Case> cases{
        {"up by 150", 400, 250, std::nullopt, -300, 350},
        {"a lag of exactly 100 stays", 400, 300, std::nullopt, -100, 0},
        {"down by 120", 250, 370, -250, -10, 320},
        {"never past the end", 400, 220, -100, -301, 380},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start({});
        ASSERT_TRUE(zirvo::TextureManager::loadAtlas("compressable1", true));
        auto l = list(10);
        if (c.startAt) l->setScroll(*c.startAt);
        h->press(kX, c.from);
        // No time passes between the move and the release, so the follower has made up nothing and
        // its lag is the whole move.
        h->move(kX, c.to);
        h->release(kX, c.to);
        if (c.timeMs > 0) {
            h->step(c.timeMs - 1);
            EXPECT_NE(l->getScroll(), c.settled);
            h->step(1);
        }
        EXPECT_NEAR(l->getScroll(), c.settled, 0.01f);
        EXPECT_FALSE(l->isOnTouch);
    }
}

TEST_F(ListViewBackupTest, APressStopsAFlingWhereItIs) {
    auto l = list(10);
    h->press(kX, 400);
    h->move(kX, 250);
    h->release(kX, 250);
    h->step(100);
    const float s = l->getScroll();
    // The drag alone ends at -150, so a lower value proves that the fling is running.
    EXPECT_LT(s, -150);
    h->press(kX, 300);
    // The whole fling takes 350 ms, so 400 would show one that went on under the finger.
    h->step(400);
    EXPECT_FLOAT_EQ(l->getScroll(), s);
    EXPECT_TRUE(l->isOnTouch);
    h->release(kX, 300);

    // A settle ends the touch, unless the owner keeps it with isOnSlide.
    for (bool slide : {false, true}) {
        l->isOnSlide = slide;
        l->isOnTouch = true;
        // The two rounds settle at different places, so the second has a real way to go. Each
        // takes 200 ms, and isOnTouch must hold until the last of them.
        l->setScrollWithTime(slide ? 0 : -100);
        h->step(199);
        EXPECT_TRUE(l->isOnTouch);
        h->step(1);
        EXPECT_FLOAT_EQ(l->getScroll(), slide ? 0 : -100);
        EXPECT_EQ(l->isOnTouch, slide);
    }
}

TEST_F(ListViewBackupTest, RowsAreHandedTheirPressAndCancelledByTravel) {
    auto l = list(10);
    h->tap(kX, 130);
    EXPECT_EQ(log, (std::vector<std::string>{"row1 in", "row1 out", "row1 action"}));
    log.clear();
    h->press(kX, 190);
    // Rows start at 100, so 190 is the middle of row 2, which ends at 220. The finger is still on
    // the row after 15 of travel: it is the distance that cancels the press, and the release then
    // performs nothing.
    h->move(kX, 205);
    EXPECT_EQ(log, (std::vector<std::string>{"row2 in", "row2 out far away"}));
    h->release(kX, 205);
    EXPECT_EQ(log.size(), 2u);
    // The drag went past the top, so the list needs its 200 ms to settle before the next press.
    h->step(200);
    log.clear();
    h->press(kX + 250, 130);  // beside the rows: no row, not the earlier one
    h->release(kX + 250, 130);
    EXPECT_TRUE(log.empty());
    EXPECT_FLOAT_EQ(l->getScroll(), 0);
}

TEST_F(ListViewBackupTest, TheRollingWindowAndClearingKeepTheFooterLast) {
    auto footer = face(300, 40);
    auto l = list(3, {.gap = 4, .ender = footer});
    // The pointers to removed rows are kept so that they can still be asked whether they are
    // destroyed.
    const auto first = l->itemGroup->child(0);
    auto added = row(4);
    // The oldest row goes and the new one is put before the footer, so the count stays at three
    // rows and a footer.
    l->addItemWithRemove(added);
    const auto& rows = l->itemGroup->children();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(first->isDestroyed());
    EXPECT_EQ(rows[2], added);
    EXPECT_EQ(rows.back(), footer);
    // Still edge to edge from the top.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(zirvo::boundsInParent(*rows[i]).yMin, static_cast<float>(i) * 64) << i;
    EXPECT_FLOAT_EQ(zirvo::boundsInParent(*footer).yMin, 192);
    // Three rows are 180, the two gaps between them 8, the footer 40 and its gap 4: 232 in all.
    EXPECT_FLOAT_EQ(l->planeSize().height, 3 * 60 + 2 * 4 + 40 + 4);

    // The scroll and the touch flag are set first so that clearing has something to undo.
    l->setScroll(-20);
    l->isOnTouch = true;
    l->removeAllItem();
    ASSERT_EQ(l->itemGroup->numChildren(), 1u);
    EXPECT_EQ(l->itemGroup->child(0), footer);
    EXPECT_TRUE(added->isDestroyed());
    EXPECT_FALSE(footer->isDestroyed());
    EXPECT_FLOAT_EQ(l->getScroll(), 0);
    // An emptied list keeps a height of 1, and the footer with its gap still counts, which makes
    // 45.
    EXPECT_FLOAT_EQ(l->planeSize().height, 1 + 40 + 4);
    EXPECT_FALSE(l->isOnTouch);
    l->addItem(row(9));
    EXPECT_EQ(l->itemGroup->children().back(), footer);
    EXPECT_FLOAT_EQ(zirvo::boundsInParent(*footer).yMin, 64);
}

TEST_F(ListViewBackupTest, CullingShowsOnlyTheBandAroundTheScreen) {
    auto l = ListView::create({.viewableHeight = 640});
    scene().insert(l);
    l->x = kX;
    for (int i = 0; i < 40; ++i)
        l->addItem(row(i + 1));
    l->setScroll(-1000, true);
    auto visible = [&] {
        std::vector<int> v;
        const auto& rows = l->itemGroup->children();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i]->isVisible) v.push_back(static_cast<int>(i) + 1);
        return v;
    };
    std::vector<int> band;
    // At a scroll of -1000 row k reaches from (k - 1) * 60 - 1000 to k * 60 - 1000. Row 15 covers
    // -160 to -100 and row 30 covers 740 to 800, so the band goes about 160 beyond a window of 640
    // at both ends.
    for (int k = 15; k <= 30; ++k)
        band.push_back(k);
    for (int direction : {1, -1}) {
        SCOPED_TRACE(direction);
        // All rows are shown again before each check, so the second direction can't pass on what
        // the first has hidden.
        for (const auto& r : l->itemGroup->children())
            r->isVisible = true;
        l->scrollDirection = direction;
        l->checkView();
        EXPECT_EQ(visible(), band);
    }
    const auto& rows = l->itemGroup->children();
    // Index 13 is row 14, just outside the band, and index 14 is row 15, the first inside.
    // Checking single rows must draw the border at the same place as checkView.
    rows[13]->isVisible = rows[14]->isVisible = true;
    l->checkViewItem(rows[13]);
    l->checkViewItem(rows[14]);
    EXPECT_FALSE(rows[13]->isVisible);
    EXPECT_TRUE(rows[14]->isVisible);
}
