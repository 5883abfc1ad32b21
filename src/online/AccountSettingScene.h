#pragma once
// "AccountSettingScene", the account screen, opened by the song book (which
// stays meanwhile). The player's picture with the provider's badge, the name,
// and the account's actions by the signed-in provider:
//   "Google" / "Facebook"  "Logout": that provider's log-out, a fresh record,
//                          "LoginScene" (restartGame), and the song book is
//                          removed, so that it is built anew after the next
//                          sign-in;
//   "Anonymous"            "Connect" with the social network and with Google:
//                          the bridge's log-in, after whose refresh the screen
//                          is rebuilt (the linked-account popup or dialog of a
//                          profile owned by another account comes over it);
//   nobody signed in       no buttons.
// The top bar's Back and the back key return to "SongBookScene" ("slideRight",
// 500 ms). Leaving removes the scene, so every visit builds it anew.
#include <memory>
#include <string>

#include "ZirvoUtils/ActionButton.h"
#include "engine/display/DisplayObject.h"
#include "frame/Application.h"
#include "frame/Storyboard.h"
#include "frame/TopBar.h"

class AccountSettingScene : public StoryboardScene {
  public:
    static constexpr const char* kName = "AccountSettingScene";
    static constexpr const char* songBookScene = "SongBookScene";
    static constexpr const char* title = "Account Settings";
    static constexpr float kAvatarWidth = 120;  // ds
    static constexpr float kBadgeRadius = 17.5f;
    static constexpr float kBadgeAngle = 0.6f;  // rad below the horizontal
    static constexpr float kButtonWidth = 350;

    AccountSettingScene();
    ~AccountSettingScene() override;

    void createScene(const StoryboardEvent& event) override;
    void willEnterScene(const StoryboardEvent& event) override;
    void didExitScene(const StoryboardEvent& event) override;

    void gotoSongbookScene();
    void logout();
    void linkWithFacebook();
    void linkWithGoogle();
    // Rebuilds picture, name and buttons (and the gem counter) after a
    // connection; nothing once the screen has gone.
    void updateUI();
    bool canUpdateUI() const;

    void createTopBar();
    void createAvatar();
    void createDisplayName();
    void createActionButton();
    // The badge of a Google or social account; null for others.
    engine::GroupPtr createProviderIcon();
    // The player's picture at the bottom of the group (under the badge), or
    // the default picture.
    void showUserAvatar(const engine::GroupPtr& group, const std::string& localPath);
    void showDefaultAvatar(const engine::GroupPtr& group);

    std::shared_ptr<TopBar> topBar;
    engine::GroupPtr avatarGroup;
    std::shared_ptr<engine::Text> displayName;
    engine::GroupPtr buttonGroup;
    // Of the buttons shown, in order.
    std::vector<std::shared_ptr<zirvo::ActionButton>> buttons;

  private:
    std::shared_ptr<zirvo::ActionButton> actionButton(const std::string& label, bool google);
    template <typename F>
    auto guarded(F fn) {
        return [weak = std::weak_ptr<AccountSettingScene*>(self_), fn = std::move(fn)] {
            if (auto self = weak.lock()) fn(**self);
        };
    }

    Application::Config area_;
    std::shared_ptr<AccountSettingScene*> self_ = std::make_shared<AccountSettingScene*>(this);
};
