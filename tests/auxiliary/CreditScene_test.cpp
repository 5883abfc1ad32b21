#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "ZirvoUtils/OrvidUI.h"
#include "ZirvoUtils/TextureManager.h"
#include "auxiliary/CreditScene.h"
#include "engine/testing/Harness.h"
#include "frame/BackKeyRouter.h"
#include "frame/GameFixture.h"

namespace {

// Where the credits' back leads: a scene that counts its entries.
class SettingStandIn : public StoryboardScene {
  public:
    explicit SettingStandIn(int& entries) : entries_(entries) {}
    void enterScene(const StoryboardEvent&) override { ++entries_; }

  private:
    // A reference to the fixture's counter: the storyboard may drop the scene and the count stays
    // readable.
    int& entries_;
};

class CreditSceneTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        h = std::make_unique<engine::testing::Harness>();
        zirvo::ZirvoUtils::load(h->app().contentWidth(), h->app().contentHeight());
        zirvo::OrvidUI::load("letterbox");
        zirvo::OrvidUI::addSupportedResolutions({"iPhone4"});
        for (const char* a :
             {"compressable1", "compressable2", "non_compressable1", "non_compressable2"})
            ASSERT_NE(zirvo::TextureManager::loadAtlas(a, true), nullptr);
        CreditScene::registerScene();
        Storyboard::get().registerScene(CreditScene::kSettingScene, [this] {
            return std::make_shared<SettingStandIn>(settingEntries);
        });
        CreditScene::contentSource() = [] {
            return CreditsContent{{{"Music", {"Public-domain melodies", "Arranged by Keylark"}},
                                   {"Art", {"Night sky drawings"}}},
                                  "Made with care by the Keylark makers"};
        };
    }
    void TearDown() override {
        // The content source is shared beyond the fixture, so an empty one replaces the test's
        // credits for whatever runs next.
        CreditScene::contentSource() = [] { return CreditsContent{}; };
        h.reset();
        zirvo::TextureManager::reset();
        zirvo::OrvidUI::reset();
        GameTest::TearDown();
    }
    std::shared_ptr<CreditScene> enter() {
        EXPECT_TRUE(Storyboard::get().gotoScene(CreditScene::kName));
        h->step(16);
        // The cast gives null if the storyboard holds no such scene, so callers assert the pointer
        // before they use it.
        return std::dynamic_pointer_cast<CreditScene>(
            Storyboard::get().getScene(CreditScene::kName));
    }
    void expectLeftWithoutEffect() {
        // Callers step a single 16 ms frame before this, so a transition that took longer would
        // fail here.
        EXPECT_EQ(Storyboard::get().getCurrentSceneName(), CreditScene::kSettingScene);
        EXPECT_EQ(settingEntries, 1);
        EXPECT_FALSE(Storyboard::get().getScene(CreditScene::kName));
    }

    std::unique_ptr<engine::testing::Harness> h;
    int settingEntries = 0;
};

}  // namespace

TEST_F(CreditSceneTest, TheColumnHangsBelowTheBar) {
    Application::get().userData.zirvo = 12345;
    auto scene = enter();
    ASSERT_TRUE(scene && scene->layouts);
    EXPECT_FLOAT_EQ(scene->barHeight, 80);
    // The player's balance, as the top bar shows it.
    EXPECT_EQ(scene->balance->text(), "12k");
    ASSERT_EQ(scene->column.size(), 6u);
    const float expected[] = {80 + 58, 138 + 50, 188 + 38, 226 + 58, 284 + 50, 334 + 60};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(scene->column[i]->y, expected[i]) << scene->column[i]->text();
        EXPECT_FLOAT_EQ(scene->column[i]->x, 480);
    }
    EXPECT_EQ(scene->column[5]->text(), "Made with care by the Keylark makers");
    // With W the wider of face and label, the face is centred at W / 2 and
    // the label starts at W.
    const auto face = scene->backButton->states.at("normal")->contentBounds();
    const auto label = scene->backButton->text->contentBounds();
    const float w = std::max(face.width(), label.width());
    EXPECT_NEAR((face.xMin + face.xMax) / 2, w / 2, 0.5);
    EXPECT_NEAR(label.xMin, w, 0.5);
    // Half of the 80-high bar.
    EXPECT_NEAR((face.yMin + face.yMax) / 2, 40, 0.5);

    std::filesystem::create_directories("/tmp/keylark-look");
    EXPECT_TRUE(h->screenshot("/tmp/keylark-look/older_credits.png"));
}

TEST_F(CreditSceneTest, TheBackButtonEntersTheSettingsAtOnce) {
    auto scene = enter();
    ASSERT_TRUE(scene);
    const auto b = scene->backButton->contentBounds();
    // The bounds are already copied, so the test can give up its share of the scene before the tap
    // makes the storyboard leave it.
    scene.reset();
    h->tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    h->step(16);
    expectLeftWithoutEffect();
}

TEST_F(CreditSceneTest, TheBackKeyDoesWhatTheBackButtonDoes) {
    auto first = enter();
    ASSERT_TRUE(first);
    std::weak_ptr<CreditScene> gone = first;
    first.reset();
    EXPECT_TRUE(BackKeyRouter().handle({"back", engine::KeyPhase::Up}));
    h->step(16);
    expectLeftWithoutEffect();
    EXPECT_TRUE(gone.expired());

    // Entered again, it is built anew.
    auto again = enter();
    ASSERT_TRUE(again);
    // Two headings, three lines and the closing text; a column filled twice would hold twelve.
    EXPECT_EQ(again->column.size(), 6u);
}
