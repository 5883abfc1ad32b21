// The account screen over the song book: its buttons by provider, an
// anonymous account connected through a conflict, and the log-out.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "online/DebugData.h"

using nlohmann::json;

namespace {

// Walks the account screen of the headless game through each provider, the way back, a link
// conflict and the log-out. openAccount puts the saves in place, boots, waits for the song book
// and hands back the screen's scene; the static readers then turn that scene into plain labels and
// colours to compare. Time stands still between calls, so a tap or key press is followed by an
// advance long enough for the popup or scene change to finish before anything is checked.
class AccountTest : public SceneTest {
  protected:
    // Booted as a stored player of the provider, in the song book, then the
    // account screen.
    std::shared_ptr<AccountSettingScene> openAccount(std::optional<std::string> provider) {
        // The saves must exist before boot, as they stand for an earlier run. The stored player is
        // one of the development backend's canned users, whose id the backend can refresh.
        if (provider) storeDevPlayer(*provider);
        passTutorial();
        boot();
        advance(1500);
        if (!provider) {
            // Nobody signed in: straight to the song book, as after a log-out.
            Application::get().userData = UserData{};
            // With no stored player the boot ends on the sign-in road, so this case jumps to the
            // song book by hand with an empty record. Both ways then meet the same check below.
            Storyboard::get().gotoScene("SongBookScene");
        }
        // An EXPECT, because gtest's ASSERT macros return without a value and do not compile in a
        // function that returns one. Callers assert the returned pointer instead.
        EXPECT_EQ(current(), "SongBookScene");
        Storyboard::get().gotoScene(AccountSettingScene::kName);
        advance(100);
        return std::dynamic_pointer_cast<AccountSettingScene>(
            Storyboard::get().getScene(AccountSettingScene::kName));
    }
    static std::vector<std::string> labels(const AccountSettingScene& s) {
        std::vector<std::string> out;
        for (const auto& b : s.buttons)
            out.push_back(b->text->text());
        return out;
    }
    // The badge's disc colour, when there is a badge.
    static std::optional<engine::Color> badge(const AccountSettingScene& s) {
        // The badge is recognised by its shape: the first direct child that is a group whose own
        // first child is a circle. Other children, such as a plain picture, are passed over.
        for (std::size_t i = 0; i < s.avatarGroup->numChildren(); ++i)
            if (auto g = std::dynamic_pointer_cast<engine::Group>(s.avatarGroup->child(i)))
                if (auto disc = std::dynamic_pointer_cast<engine::Circle>(g->child(0)))
                    return disc->fill;
        return std::nullopt;
    }
    static engine::Color faceOf(const zirvo::ActionButton& b) {
        return std::dynamic_pointer_cast<engine::FilledObject>(b.states.at("normal"))->fill;
    }
};

}  // namespace

TEST_F(AccountTest, TheButtonsFollowTheProvider) {
    struct Case {
        std::optional<std::string> provider;
        std::vector<std::string> labels;
        std::vector<engine::Color> faces;
        std::optional<engine::Color> badge;
    };
    const auto social = providerColours::social, google = providerColours::google;
    const std::vector<Case> cases = {
        {"Google", {"Logout"}, {google}, google},
        {"Facebook", {"Logout"}, {social}, social},
        {"Anonymous", {"Connect", "Connect"}, {social, google}, std::nullopt},
        {std::nullopt, {}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.provider.value_or("nobody"));
        // Empties the documents folder and sets the fixture up again, so that the player saved by
        // the previous case is not found by this one.
        restart();
        auto scene = openAccount(c.provider);
        ASSERT_TRUE(scene);
        EXPECT_EQ(scene->topBar->title->text(), "Account Settings");
        EXPECT_EQ(labels(*scene), c.labels);
        // Bounded by both lists, since a failed label check above does not stop the test and a
        // missing button would otherwise be read past the end.
        for (std::size_t i = 0; i < c.faces.size() && i < scene->buttons.size(); ++i)
            EXPECT_EQ(faceOf(*scene->buttons[i]), c.faces[i]);
        EXPECT_EQ(badge(*scene), c.badge);
        // Y grows downwards: the upper button's bottom edge (yMax) must be less than the group's
        // centre, and the lower button's top edge (yMin) greater.
        if (c.labels.size() == 2) {
            // The social button above the centre, Google's below.
            EXPECT_LT(scene->buttons[0]->contentBounds().yMax, scene->buttonGroup->y);
            EXPECT_GT(scene->buttons[1]->contentBounds().yMin, scene->buttonGroup->y);
        }
    }
}

TEST_F(AccountTest, BackReturnsToTheSongBookAndTheScreenIsBuiltAnew) {
    auto first = openAccount("Google");
    ASSERT_TRUE(first);
    back();
    advance(600);
    EXPECT_EQ(current(), "SongBookScene");
    // The lookup gives null although "first" still holds the old scene: leaving takes it out of
    // the storyboard, so the next visit has to create another.
    EXPECT_FALSE(Storyboard::get().getScene(AccountSettingScene::kName));
    Storyboard::get().gotoScene(AccountSettingScene::kName);
    advance(100);
    auto second = Storyboard::get().getScene(AccountSettingScene::kName);
    ASSERT_TRUE(second);
    // The first return used the back key, this one uses the top bar's button; both must lead to
    // the song book.
    tapOn(*std::dynamic_pointer_cast<AccountSettingScene>(second)->topBar->backButton);
    advance(600);
    EXPECT_EQ(current(), "SongBookScene");
}

// Connecting Google meets the account that owns the profile; "Yes" switches
// to it, and the screen shows it.
TEST_F(AccountTest, AnAnonymousAccountConnectsGoogleThroughTheConflict) {
    auto scene = openAccount("Anonymous");
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->buttons.size(), 2u);
    // Index 1 is Google and index 0 the social provider, the order that the provider table above
    // checks.
    tapOn(*scene->buttons[1]);
    advance(400);
    auto popup = linkedUser();
    ASSERT_TRUE(popup);
    // Two canned users take part: linkedGoogleUser is what the popup shows as the owner,
    // googleUser is what the game holds after "Yes".
    const auto& other = DebugData::get().linkedGoogleUser;
    EXPECT_EQ(popup->nameText->text(), *other.displayName);
    EXPECT_EQ(popup->titleText->text(),
              "Your email \"" + *other.email + "\" already linked with this account");
    tapOn(*popup->btnYes);
    advance(400);
    EXPECT_TRUE(popup->isDestroyed());
    EXPECT_EQ(current(), AccountSettingScene::kName);
    const auto& google = DebugData::get().googleUser;
    EXPECT_EQ(Application::get().userData.firebaseId, google.firebaseId);
    // Read through the pointer taken before the switch, so this also shows that the open screen is
    // updated in place and not replaced by a new scene.
    EXPECT_EQ(scene->displayName->text(), *google.displayName);
    EXPECT_EQ(labels(*scene), std::vector<std::string>{"Logout"});
    EXPECT_EQ(badge(*scene), providerColours::google);
}

TEST_F(AccountTest, TheBackKeyOnTheLinkedAccountPopupChangesNothing) {
    auto scene = openAccount("Anonymous");
    ASSERT_TRUE(scene);
    tapOn(*scene->buttons[0]);  // social: always owned by another account here
    advance(400);
    auto popup = linkedUser();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->titleText->text(), std::string("Your email \"") +
                                            *DebugData::get().linkedFacebookUser.email +
                                            "\" already linked with this account");
    back();
    advance(400);
    EXPECT_TRUE(popup->isDestroyed());
    EXPECT_EQ(current(), AccountSettingScene::kName);
    // The provider and both "Connect" buttons are as before the tap, so closing the popup neither
    // links nor switches the account.
    EXPECT_EQ(Application::get().userData.idProvider, "Anonymous");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments;
    // the one-element list in the test above needs none.
    EXPECT_EQ(labels(*scene), (std::vector<std::string>{"Connect", "Connect"}));
}

TEST_F(AccountTest, LogoutStartsTheSignInAgainWithAFreshRecord) {
    auto scene = openAccount("Google");
    ASSERT_TRUE(scene);
    // Indexing creates the entry "s". Without a played song in the old record, the empty check
    // after the log-out would prove nothing.
    Application::get().userData.playedSongs["s"].hardScore = 3;
    // The song book is still kept while the account screen is open. This makes the later null
    // check meaningful: the log-out removed it.
    ASSERT_TRUE(Storyboard::get().getScene("SongBookScene"));
    tapOn(*scene->buttons[0]);
    advance(200);
    EXPECT_EQ(current(), LoginScene::kName);
    EXPECT_FALSE(Application::get().checkSignedInUser());
    EXPECT_EQ(Application::get().getUserZirvo(), 100);
    EXPECT_TRUE(Application::get().userData.playedSongs.empty());
    EXPECT_FALSE(Storyboard::get().getScene("SongBookScene")) << "built anew after sign-in";
    EXPECT_FALSE(Storyboard::get().getScene(AccountSettingScene::kName));
    // A refresh succeeded in this run: no lookup; the tutorial passed: the
    // connect popup.
    advance(200);
    EXPECT_TRUE(connectShowing());
    EXPECT_FALSE(loginFound());
}
