/*
 * Builds the account screen from the signed-in provider and rebuilds most of it after a
 * connection. createScene copies the visible area first, because the create methods lay out from
 * that copy. A finished log-in leads to updateUI, which drops the picture, name and buttons and
 * runs the same create methods again. Callbacks that can come late hold a weak pointer to self_,
 * which dies with the scene, so they do nothing once it has gone.
 */
#include "online/AccountSettingScene.h"

#include <cmath>

#include "ZirvoUtils/KitMetrics.h"
#include "ZirvoUtils/TextureManager.h"
#include "online/Avatars.h"
#include "online/FirebaseBridge.h"
#include "online/PopupLogin.h"

namespace {

float ds() {
    return zirvo::kit::deviceScale();
}

std::string iconOf(bool google) {
    return google ? "icon_g_plus.png" : "btn_facebook_icon.png";
}

engine::Color colourOf(bool google) {
    return google ? providerColours::google : providerColours::social;
}

}  // namespace

AccountSettingScene::AccountSettingScene() {
    // The handler is stored in the scene itself, so it uses this directly, unlike the callbacks
    // handed to other objects.
    onKeyEvent = [this] {
        gotoSongbookScene();
        return true;
    };
}

AccountSettingScene::~AccountSettingScene() = default;

void AccountSettingScene::createScene(const StoryboardEvent&) {
    area_ = Application::get().config;
    createTopBar();
    createAvatar();
    createDisplayName();
    createActionButton();
}

void AccountSettingScene::willEnterScene(const StoryboardEvent&) {
    // Refreshes the copy that a later updateUI lays out from; parts already built keep their
    // places.
    area_ = Application::get().config;
}

void AccountSettingScene::didExitScene(const StoryboardEvent&) {
    Storyboard::get().removeScene(kName);
}

void AccountSettingScene::gotoSongbookScene() {
    Storyboard::get().gotoScene(songBookScene, {.effect = "slideRight", .time = 500});
}

void AccountSettingScene::createTopBar() {
    topBar = TopBar::create({.title = title, .showBackButton = true, .showZirvo = true});
    view()->insert(topBar);
    // The bar can be held by others through its shared pointer, so the listener goes through
    // guarded instead of keeping a bare scene pointer.
    topBar->addEventListener("goBack", [run = guarded([](AccountSettingScene& s) {
                                            s.gotoSongbookScene();
                                        })](const zirvo::WidgetEvent&) { run(); });
}

// Makes the group, lets avatars::choose fill it and then adds the badge. choose may call back
// before it returns, so avatarGroup has to be set and in the view by then.
void AccountSettingScene::createAvatar() {
    avatarGroup = engine::Group::create();
    avatarGroup->x = area_.originX + area_.contentWidth / 4;
    avatarGroup->y = area_.originY + area_.contentHeight / 3;
    view()->insert(avatarGroup);
    // A picture is shown only in the group it was asked for: a download that
    // ends after the group was rebuilt or the screen left shows nothing.
    std::weak_ptr<engine::Group> group = avatarGroup;
    // Two things are checked on arrival: the scene must still live, and the group must be the one
    // this call made. After updateUI the scene lives on but avatarGroup is a new one, so a late
    // picture for the old group must not land in the new one.
    std::weak_ptr<AccountSettingScene*> scene = self_;
    avatars::choose(
        Application::getAvatar(Application::get().userData), group,
        [scene, group](const std::string& path) {
            auto self = scene.lock();
            auto g = group.lock();
            if (self && g && !g->isDestroyed()) (*self)->showUserAvatar(g, path);
        },
        [scene, group] {
            auto self = scene.lock();
            if (auto g = group.lock(); self && g) (*self)->showDefaultAvatar(g);
        });
    // The badge may go in before or after the picture: pictures are inserted at index 0 and so lie
    // beneath it in either case.
    if (auto badge = createProviderIcon()) avatarGroup->insert(badge);
}

engine::GroupPtr AccountSettingScene::createProviderIcon() {
    const auto provider = Application::get().checkSignedInUser();
    const bool google = provider == Application::googleProvider;
    if (!google && provider != Application::facebookProvider) return nullptr;
    auto badge = engine::Group::create();
    const float r = kBadgeRadius * ds();
    auto disc = engine::Circle::create(r);
    disc->fill = colourOf(google);
    badge->insert(disc);
    badge->insert(zirvo::TextureManager::getObject(iconOf(google), std::nullopt, 15 * ds()));
    // On the picture's rim, 0.6 rad below the horizontal on the right.
    const float rim = kAvatarWidth * ds() / 2;
    // With the width of 120 the rim is 60 ds from the centre, so at 0.6 rad the badge sits about
    // 49.5 ds right and 33.9 ds down.
    badge->x = rim * std::cos(kBadgeAngle);
    badge->y = rim * std::sin(kBadgeAngle);
    return badge;
}

void AccountSettingScene::showUserAvatar(const engine::GroupPtr& group,
                                         const std::string& localPath) {
    // The new picture is loaded before the old one is removed, so an unreadable file leaves the
    // default picture standing.
    auto picture = avatars::userPicture(localPath, kAvatarWidth * ds());
    if (!picture) return;
    // The name "avatar" is how a later call finds the picture to replace, which keeps the group at
    // one picture; the badge has no such name and stays.
    if (auto old = group->findByName("avatar")) old->removeSelf();
    picture->name = "avatar";
    group->insert(0, picture);
}

void AccountSettingScene::showDefaultAvatar(const engine::GroupPtr& group) {
    auto picture = avatars::defaultPicture(kAvatarWidth * ds());
    if (!picture) return;
    if (auto old = group->findByName("avatar")) old->removeSelf();
    picture->name = "avatar";
    group->insert(0, picture);
}

void AccountSettingScene::createDisplayName() {
    const auto& app = Application::get();
    displayName =
        engine::Text::create(app.userData.displayName.value_or(""), app.appFont.medium, 26 * ds());
    displayName->fill = {1, 1, 1, 1};
    displayName->x = area_.originX + area_.contentWidth / 2;
    displayName->y = area_.originY + area_.contentHeight / 3;
    view()->insert(displayName);
}

// Makes one button in the provider's colour, with icon and label placed from its left edge, and
// appends it to buttonGroup and buttons. buttonGroup must exist already. The caller sets y and
// attaches the action.
std::shared_ptr<zirvo::ActionButton> AccountSettingScene::actionButton(const std::string& label,
                                                                       bool google) {
    const engine::Color colour = colourOf(google);
    zirvo::ActionButtonParams p;
    p.normal = zirvo::TextureManager::getObject("btn_connect_white.png", kButtonWidth * ds(),
                                                std::nullopt, zirvo::Tint(colour));
    // The pressed state is the same picture and colour with another alpha, so the button keeps its
    // size and shape under the finger.
    p.active = zirvo::TextureManager::getObject(
        "btn_connect_white.png", kButtonWidth * ds(), std::nullopt,
        zirvo::Tint({colour.r, colour.g, colour.b, providerColours::pressedAlpha}));
    auto b = zirvo::ActionButton::create(p);
    // Children are placed from the button's centre, so the left edge is minus half the width. For
    // a picture 350 ds wide that is -175 ds: the label, anchored at its left end, starts at -25 ds
    // and the icon sits at -148 ds.
    const float left = -p.normal->contentBounds().width() / 2;
    const auto& fonts = Application::get().appFont;
    b->text = engine::Text::create(label, fonts.medium, 24 * ds());
    b->text->fill = {1, 1, 1, 1};
    b->text->anchorX = 0;
    b->text->x = left + 150 * ds();
    b->insert(b->text);
    auto icon = zirvo::TextureManager::getObject(iconOf(google), std::nullopt, 24 * ds());
    icon->x = left + 27 * ds();
    b->insert(icon);
    buttonGroup->insert(b);
    buttons.push_back(b);
    return b;
}

void AccountSettingScene::createActionButton() {
    buttonGroup = engine::Group::create();
    buttonGroup->x = area_.originX + area_.contentWidth / 2;
    buttonGroup->y = area_.originY + 0.7f * area_.contentHeight;
    view()->insert(buttonGroup);
    // On a rebuild the list still holds the buttons of the removed group; without this they would
    // stay in front of the new ones.
    buttons.clear();
    // Ties a button to an action that receives the scene as its argument, so the actions need not
    // capture it and are skipped once it has gone.
    auto on = [this](const std::shared_ptr<zirvo::ActionButton>& b, auto action) {
        b->addEventListener("performAction",
                            [run = guarded(action)](const zirvo::WidgetEvent&) { run(); });
    };
    const auto provider = Application::get().checkSignedInUser();
    if (provider == Application::googleProvider || provider == Application::facebookProvider) {
        on(actionButton("Logout", provider == Application::googleProvider),
           [](AccountSettingScene& s) { s.logout(); });
    } else if (provider == Application::anonymousProvider) {
        auto social = actionButton("Connect", false);
        // The pair is spread around the group's origin with a gap of 20 ds. At a scale of 1 and a
        // height of 60 the centres are at -40 and 40, so the facing edges are at -10 and 10.
        social->y = -10 * ds() - social->contentBounds().height() / 2;
        on(social, [](AccountSettingScene& s) { s.linkWithFacebook(); });
        auto google = actionButton("Connect", true);
        google->y = 10 * ds() + google->contentBounds().height() / 2;
        on(google, [](AccountSettingScene& s) { s.linkWithGoogle(); });
    }
}

void AccountSettingScene::logout() {
    auto& bridge = FirebaseBridge::get();
    // The provider is read before any log-out, since it decides which one to call. An anonymous
    // player or nobody signed in returns here, and nothing is logged out or restarted.
    const auto provider = Application::get().checkSignedInUser();
    if (provider == Application::googleProvider)
        bridge.logoutGoogle();
    else if (provider == Application::facebookProvider)
        bridge.logoutFacebook();
    else
        return;
    bridge.logoutFirebase();
    // Built anew after the next sign-in. Done before the restart, which
    // leaves (and removes) this scene.
    auto& board = Storyboard::get();
    if (board.getScene(songBookScene)) board.removeScene(songBookScene);
    bridge.restartGame();
}

void AccountSettingScene::linkWithFacebook() {
    // The log-in may end after the player has left the screen; guarded then drops the update.
    FirebaseBridge::get().loginFacebook({}, guarded([](AccountSettingScene& s) { s.updateUI(); }));
}

void AccountSettingScene::linkWithGoogle() {
    FirebaseBridge::get().loginGoogle({}, guarded([](AccountSettingScene& s) { s.updateUI(); }));
}

bool AccountSettingScene::canUpdateUI() const {
    // Fails before createScene has made the bar, after the bar was destroyed, and when it has been
    // taken out of its parent.
    return topBar && !topBar->isDestroyed() && topBar->parent();
}

// The top bar stays and only its counter is refreshed. The other three parts are removed first and
// then made anew, because their content depends on the account; a part not yet made is null and is
// skipped.
void AccountSettingScene::updateUI() {
    if (!canUpdateUI()) return;
    topBar->updateZirvoValue();
    for (const engine::ObjectPtr& part :
         {engine::ObjectPtr(avatarGroup), engine::ObjectPtr(displayName),
          engine::ObjectPtr(buttonGroup)})
        if (part) part->removeSelf();
    createAvatar();
    createDisplayName();
    createActionButton();
}
