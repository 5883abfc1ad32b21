// The log-in popups on their own: pictures, answers, the back key; and the
// online messages as the kit's dialogs.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "engine/system/Files.h"
#include "frame/Localizer.h"
#include "frame/TouchBlocker.h"
#include "online/FacebookV4Manager.h"

using nlohmann::json;

namespace {

class PopupsTest : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        passTutorial();
        Application::get().lastUpdateUser = 1;
        boot();
        advance(100);  // the atlases, and the bridge with the simulated network
    }
    std::shared_ptr<LoginFound> found(const json& user) {
        auto p = LoginFound::create(user.get<BackendUser>());
        harness->stage().overlay()->insert(p);
        p->show();
        return p;
    }
    // A picture of the development data copied into "avatars/".
    void cached(const std::string& fileName) {
        const auto from = engine::Directories::resource() / "devdata/avatars/s200/ada.jpg";
        ASSERT_TRUE(engine::Files::makeDirectories(docs / "avatars").ok());
        std::filesystem::copy_file(from, docs / "avatars" / fileName);
    }
    template <typename F>
    void until(F condition) {
        for (int i = 0; i < 200 && !condition(); ++i)
            advance(20);
    }
};

}  // namespace

TEST_F(PopupsTest, TheFoundAccountsPicture) {
    const std::string base = OnlineSettings::get().developmentDataBase();
    // While the simulated network answers, social pictures are the
    // development data's, never the network host's.
    auto social =
        Application::getAvatar(json({{"facebookId", "5550100000001"}}).get<BackendUser>());
    ASSERT_TRUE(social);
    EXPECT_EQ(social->url, base + "avatars/social/5550100000001/picture");
    // Already on the device: shown at once, nothing downloaded.
    cached("g-cached_avatar.jpg");
    auto p =
        found({{"uid", "u"}, {"googleId", "g-cached"}, {"photoURL", "http://127.0.0.1:9/s96/x"}});
    EXPECT_TRUE(p->picture);
    EXPECT_FALSE(p->avatar) << "no default picture";

    // A social id whose provider is Google shows the Google form of the
    // picture, downloaded; without googleId and photoURL the default one.
    auto google = found({{"uid", "u"},
                         {"facebookId", "f-9"},
                         {"idProvider", "Google"},
                         {"googleId", "g-9"},
                         {"photoURL", base + "avatars/s96/ada.jpg"}});
    EXPECT_TRUE(google->avatar) << "the default picture while it downloads";
    until([&] { return !google->avatar; });
    EXPECT_FALSE(google->avatar);
    EXPECT_TRUE(engine::Files::exists(docs / "avatars/g-9_avatar.jpg"));
    auto none = found({{"uid", "u"}, {"facebookId", "f-9"}, {"idProvider", "Google"}});
    EXPECT_TRUE(none->avatar);
    EXPECT_EQ(none->nameText->text(), "") << "no name: an empty text";

    // A picture address that is no web address and not of the development
    // data is never fetched.
    auto outside =
        found({{"uid", "u"}, {"googleId", "g-out"}, {"photoURL", "file:///etc/hostname"}});
    advance(300);
    EXPECT_TRUE(outside->avatar);
    EXPECT_FALSE(engine::Files::exists(docs / "avatars/g-out_avatar.jpg"));

    // A picture that arrives after the popup has gone is not shown.
    auto late =
        found({{"uid", "u"}, {"googleId", "g-late"}, {"photoURL", base + "avatars/s96/ben.jpg"}});
    auto shown = late->picture;
    late->removeSelf();
    until([&] { return engine::Files::exists(docs / "avatars/g-late_avatar.jpg"); });
    EXPECT_EQ(late->picture, shown);
}

TEST_F(PopupsTest, TheFoundAccountsAnswersAndTheBackKey) {
    for (const char* way : {"Yes", "No", "back"}) {
        SCOPED_TRACE(way);
        std::vector<std::string> events;
        auto p = found({{"uid", "u"}, {"displayName", "Ben"}});
        for (const char* name : {"performLogin", "performCancel"})
            p->addEventListener(
                name, [&events](const zirvo::WidgetEvent& e) { events.push_back(e.name); });
        advance(400);
        if (std::string(way) == "back") {
            back();
        } else {
            auto& button = std::string(way) == "Yes" ? *p->btnYes : *p->btnNo;
            tapOn(button);
            tapOn(button);  // a second tap while it hides is no second answer
        }
        EXPECT_TRUE(events.empty()) << "only once it has hidden";
        advance(400);
        EXPECT_EQ(events, std::vector<std::string>{std::string(way) == "Yes" ? "performLogin"
                                                                             : "performCancel"});
        EXPECT_TRUE(p->isDestroyed());
    }
}

TEST_F(PopupsTest, TheLinkedAccountPopup) {
    EXPECT_EQ(PopupLinkedUser::messageFor(json({{"uid", "u"}}).get<BackendUser>()),
              "This account already linked before");
    EXPECT_EQ(PopupLinkedUser::messageFor(json({{"email", "a@b.c"}}).get<BackendUser>()),
              "Your email \"a@b.c\" already linked with this account");
    auto p =
        PopupLinkedUser::create(json({{"uid", "u"}, {"displayName", "Ben"}}).get<BackendUser>());
    EXPECT_EQ(p->parent(), harness->stage().overlay());
    int events = 0, dismissed = 0;
    for (const char* name : {"performLogin", "performCancel"})
        p->addEventListener(name, [&](const zirvo::WidgetEvent&) { ++events; });
    p->onDismissed = [&] { ++dismissed; };
    p->show();
    advance(400);
    back();
    advance(400);
    EXPECT_EQ(events, 0) << "the back key only closes it";
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(p->isDestroyed());
}

TEST_F(PopupsTest, TheConnectPopupStaysForTheNextTime) {
    auto scene = loginScene();
    ASSERT_TRUE(connectShowing());
    auto popup = scene->loginConnect;
    EXPECT_FLOAT_EQ(popup->bg->alpha * std::dynamic_pointer_cast<engine::Rect>(popup->bg)->fill.a,
                    0)
        << "a clear backdrop";
    // "Later" on an owner that does not listen to it just closes the popup.
    int heard = 0;
    popup->addEventListener("loginAnonymous", [&](const zirvo::WidgetEvent&) { ++heard; });
    advance(400);
    tapOn(*popup->btnLater);
    advance(400);
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(popup->showState.value_or(true));
    EXPECT_FALSE(popup->isDestroyed()) << "kept, hidden";
    EXPECT_FALSE(popup->btnBack->isVisible);
}

// The bridge's messages are the kit's dialogs; one closed by the back key
// still answers, so that the sign-in goes on.
TEST_F(PopupsTest, OnlineMessagesAreTheKitsDialogs) {
    int closed = 0;
    FirebaseBridge::get().showQueryError([&] { ++closed; });
    ASSERT_EQ(dialogs().size(), 1u);
    auto d = dialogs()[0];
    EXPECT_EQ(d->title, *Localizer::getString(Localizer::TITLE_ERROR));
    EXPECT_EQ(d->message, FirebaseBridge::queryError);
    EXPECT_EQ(d->parent(), harness->stage().top()) << "above the touch blocker";
    advance(400);
    back();
    advance(400);
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(closed, 1);

    OnlineDialogs::showIndicator("Please wait...");
    ASSERT_TRUE(Dialog::module().indicator);
    EXPECT_EQ(Dialog::module().indicator->label->text(), "Please wait...");
    EXPECT_TRUE(touchBlocker()->blocked());
    OnlineDialogs::hideIndicator();
    EXPECT_FALSE(touchBlocker()->blocked());
    advance(400);
    EXPECT_FALSE(Dialog::module().indicator->showState.value_or(true));
}
