// The whole game booted in-process with its real scenes: a first run answers
// "No" to the account found on the device and plays the tutorial; the next
// run of the same player goes to the song book.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "play/KeylarkScreen.h"
#include "play/Sky.h"

TEST_F(SceneTest, AFirstRunPlaysTheTutorialAndTheNextOneOpensTheSongBook) {
    boot(false);
    advance(100);
    auto found = loginFound();
    ASSERT_TRUE(found);
    advance(400);
    tapOn(*found->btnNo);
    for (int i = 0; i < 200 && current() != KeylarkScreen::kName; ++i)
        advance(50);
    ASSERT_EQ(current(), KeylarkScreen::kName);
    auto play =
        std::dynamic_pointer_cast<KeylarkScreen>(Storyboard::get().getScene(KeylarkScreen::kName));
    ASSERT_TRUE(play && play->songData);
    EXPECT_EQ(play->songData->songId, "Twinkle_tutorial");
    EXPECT_EQ(play->songData->difficult, 3);
    EXPECT_TRUE(play->tutorial);
    advance(700);
    EXPECT_FLOAT_EQ(Application::get().sky->bgGroup->y, 0) << "the sky moved down";
    EXPECT_EQ(Application::get().checkSignedInUser(), Application::anonymousProvider);
    EXPECT_FALSE(Storyboard::get().getScene(LoginScene::kName));
    EXPECT_FALSE(Storyboard::get().getScene(LoadingScene::kName));

    // The next run: the stored player signs in behind the loading scene.
    bootAgain();
    for (int i = 0; i < 100 && current() != "SongBookScene"; ++i)
        advance(50);
    EXPECT_EQ(current(), "SongBookScene");
    EXPECT_FALSE(loginFound());
    EXPECT_EQ(Application::get().checkSignedInUser(), Application::anonymousProvider);
    EXPECT_FLOAT_EQ(Application::get().sky->bgGroup->y, 640) << "the sky stays up";
}
