// Pictures of the sign-in road to look at, in /tmp/keylark-online/: the
// three popups, the loading text and the account screen, each over the sky.
#include <gtest/gtest.h>

#include "SceneFixture.h"

namespace {

class PicturesTest : public SceneTest {
  protected:
    // Frames until the condition holds (downloads arrive on the loop).
    template <typename F>
    void until(F condition, int frames = 300) {
        for (int i = 0; i < frames && !condition(); ++i)
            advance(20);
    }
    void picture(const std::string& name) {
        const std::string path = shot(name);
        ASSERT_TRUE(harness->screenshot(path)) << path;
    }
};

}  // namespace

TEST_F(PicturesTest, TheRoadsScreens) {
    // A first start: the found-account popup with the account's picture.
    boot();
    advance(100);
    auto found = loginFound();
    ASSERT_TRUE(found);
    until([&] { return found->picture && !found->avatar; });
    EXPECT_FALSE(found->avatar) << "the downloaded picture replaced the default one";
    advance(400);
    picture("found-account");

    // "No" with the tutorial passed: the connect popup.
    Application::get().settings.passTutorial = true;
    tapOn(*found->btnNo);
    advance(800);
    ASSERT_TRUE(connectShowing());
    picture("connect");

    // "Later": the loading scene.
    tapOn(*loginScene()->loginConnect->btnLater);
    advance(1100);
    ASSERT_EQ(current(), LoadingScene::kName);
    picture("loading");
    until([&] { return current() == "SongBookScene"; });

    // The account screen of the guest, and the linked-account popup of
    // connecting Google.
    Storyboard::get().gotoScene(AccountSettingScene::kName);
    advance(100);
    auto account = std::dynamic_pointer_cast<AccountSettingScene>(
        Storyboard::get().getScene(AccountSettingScene::kName));
    ASSERT_TRUE(account);
    picture("account-guest");
    tapOn(*account->buttons[1]);
    advance(100);
    auto linked = linkedUser();
    ASSERT_TRUE(linked);
    until([&] { return linked->picture && !linked->avatar; });
    advance(400);
    picture("linked-account");

    // "Yes": the Google account, with its picture and badge.
    tapOn(*linked->btnYes);
    advance(400);
    until([&] {
        auto a = account->avatarGroup;
        return a && a->findByName("avatar") &&
               std::dynamic_pointer_cast<engine::Image>(a->findByName("avatar"))->mask;
    });
    advance(500);
    picture("account-google");
}
