/*
 * Lays out the sign-in popups from shared sprite, text and button helpers and turns a tap into one
 * event, sent once the popup has hidden. The connect popup can be shown again, so its show state
 * decides whether a tap counts. The account popups are used once: a flag lets the first answer
 * through, and the popup then leaves the display. They must be built first and given their avatar
 * and button listeners second, when a shared pointer already holds them. Listeners and picture
 * callbacks hold the popups weakly, while an account popup's pending answer holds it strongly.
 */
#include "online/PopupLogin.h"

#include <cmath>

#include "ZirvoUtils/KitMetrics.h"
#include "ZirvoUtils/TextureManager.h"
#include "ZirvoUtils/device.h"
#include "frame/Application.h"
#include "frame/Dialog.h"
#include "frame/PopupBg.h"
#include "online/Avatars.h"

namespace {

constexpr engine::Color kTitleColour{0.16f, 0.17f, 0.36f, 1};
constexpr engine::Color kTextColour{0.33f, 0.34f, 0.5f, 1};
constexpr engine::Color kWhite{1, 1, 1, 1};

// The plates' corners, as the dialogs draw them.
float plateScale() {
    const auto& d = zirvo::device();
    return static_cast<float>(0.5 * d.dp / (3 * d.deviceScale));
}

// An atlas picture at factor x u / 3, whatever the resource scale.
zirvo::AtlasSpritePtr sprite(const std::string& name, float factor = 1) {
    // With a popup unit of 1.5, factor 2 gives a scale of 2 x 1.5 / 3 = 1 and factor 1 gives 0.5.
    auto s = zirvo::TextureManager::getSprite(name, true);
    s->xScale = s->yScale = factor * popupUnit() / 3;
    return s;
}

std::shared_ptr<engine::Text> text(const std::string& s, const std::string& font, float size,
                                   engine::Color colour, float wrap = 0) {
    auto t = engine::Text::create(s, font, size, wrap);
    t->fill = colour;
    return t;
}

float shownWidth(const engine::DisplayObject& o) {
    return o.contentBounds().width();
}

// A connect button: the white face in the provider's colour (a little clear
// while pressed), the label from 48 u, the icon centred 18 u from the left.
std::shared_ptr<zirvo::ActionButton> connectButton(const std::string& label,
                                                   const std::string& icon, engine::Color colour) {
    const float u = popupUnit();
    zirvo::ActionButtonParams p;
    auto normal = sprite("btn_connect_white.png");
    normal->fill = colour;
    auto active = sprite("btn_connect_white.png");
    active->fill = {colour.r, colour.g, colour.b, providerColours::pressedAlpha};
    p.normal = normal;
    p.active = active;
    auto b = zirvo::ActionButton::create(p);
    // Children are placed from the button's centre, so the left edge is minus half the shown
    // width. For a face 300 wide and u = 1 it is -150, which puts the label's start at -102 and
    // the icon's centre at -132.
    const float left = -shownWidth(*p.normal) / 2;
    auto t = text(label, Application::get().appFont.regular, 15 * u, kWhite);
    t->anchorX = 0;
    t->x = left + 48 * u;
    b->insert(t);
    b->text = t;
    auto i = sprite(icon, 2);
    i->x = left + 18 * u;
    b->insert(i);
    return b;
}

// "Later" and the unused "Back": the icon with its word ending 32 u before it
// (after it, mirrored).
std::shared_ptr<zirvo::ActionZoomButton> wordButton(const std::string& word, bool mirrored) {
    const float u = popupUnit();
    auto face = engine::Group::create();
    auto icon = sprite("btn_later_icon.png", 2);
    // Negating the scale that sprite() has set flips the icon and keeps its size.
    if (mirrored) icon->xScale = -icon->xScale;
    face->insert(icon);
    auto label = text(word, Application::get().appFont.medium, 16 * u, kTextColour);
    label->anchorX = mirrored ? 0.0f : 1.0f;
    label->x = mirrored ? 32 * u : -32 * u;
    face->insert(label);
    // One touch area over the word, the gap and the icon.
    const engine::Bounds b = face->contentBounds();
    auto area = engine::Rect::create(b.width() + 8 * u, b.height() + 8 * u);
    area->x = (b.xMin + b.xMax) / 2;
    area->y = (b.yMin + b.yMax) / 2;
    area->alpha = 0.01f;
    face->insert(0, area);
    zirvo::ActionZoomButtonParams p;
    p.normal = face;
    return zirvo::ActionZoomButton::create(p);
}

}  // namespace

// ---- LoginConnect

std::shared_ptr<LoginConnect> LoginConnect::create() {
    const float u = popupUnit();
    const float ds = zirvo::kit::deviceScale();
    auto c = std::make_shared<LoginConnect>();
    c->Popup::build({.bgColor = engine::Color{0, 0, 0, 0}});
    auto content = engine::Group::create();
    const float w = kWidth * u, h = kHeight * u;
    c->plate = PopupBg::create(w, h, {.image = "dialog_bkg.png", .baseScale = plateScale()});
    if (c->plate) content->insert(c->plate);

    c->messageText =
        text(message, Application::get().appFont.medium, 18 * u, kTitleColour, 0.8f * w);
    c->messageText->align = engine::TextAlign::Center;
    c->messageText->anchorY = 0;
    c->messageText->y = -h / 2 + 25 * u;
    content->insert(c->messageText);

    c->buttonFacebook =
        connectButton("Connect with Facebook", "btn_facebook_icon.png", providerColours::social);
    // The face's lower edge lands on the plate's middle line and the Google button's upper edge 20
    // u below it, so the gap stays 20 u whatever the faces' height. Faces 44 high at u = 1 are
    // centred at -22 and 42.
    c->buttonFacebook->y = -c->buttonFacebook->contentBounds().height() / 2;
    content->insert(c->buttonFacebook);
    c->btnGoogle = connectButton("Connect with Google", "icon_g_plus.png", providerColours::google);
    c->btnGoogle->y = 20 * u + c->btnGoogle->contentBounds().height() / 2;
    content->insert(c->btnGoogle);

    c->btnLater = wordButton("Later", false);
    // The plate's half size is in popup units but the inset from its corner is in device scale, so
    // the two parts can change separately.
    c->btnLater->x = w / 2 - 45 * ds;
    c->btnLater->y = h / 2 - 39 * ds;
    content->insert(c->btnLater);
    c->btnBack = wordButton("Back", true);
    c->btnBack->x = -c->btnLater->x;
    c->btnBack->y = c->btnLater->y;
    c->btnBack->isVisible = false;
    content->insert(c->btnBack);

    // The popup holds its buttons and they hold these listeners; a shared pointer here would close
    // a cycle and keep the popup alive.
    std::weak_ptr<LoginConnect> weak = c;
    auto on = [weak](const std::shared_ptr<zirvo::Widget>& button, const char* event) {
        button->addEventListener("performAction", [weak, event](const zirvo::WidgetEvent&) {
            if (auto self = weak.lock()) self->answer(event);
        });
    };
    on(c->buttonFacebook, "loginFacebook");
    on(c->btnGoogle, "loginGoogle");
    on(c->btnLater, "loginAnonymous");
    c->setContent(content);
    return c;
}

// The event goes out only when the hide is done, so a listener may show the popup again at once.
// No flag is latched, because later showings must be able to answer too. An unset show state
// counts as not showing, and the tap is dropped.
void LoginConnect::answer(const char* event) {
    // A second tap while it hides is no second answer.
    if (!showState.value_or(false)) return;
    std::weak_ptr<LoginConnect> weak = selfAs<LoginConnect>();
    // If the owner lets go of the popup during the hide, the weak pointer is empty and no event is
    // sent.
    hide([weak, event] {
        if (auto self = weak.lock()) self->dispatchEvent({.name = event});
    });
}

// ---- AccountPopup

void AccountPopup::build(const BackendUser& user, const std::string& title,
                         engine::Color buttonTint) {
    const float u = popupUnit();
    const auto& fonts = Application::get().appFont;
    Popup::build({});
    content_ = engine::Group::create();
    const float w = kWidth * u, h = kHeight * u;
    plate = PopupBg::create(w, h, {.image = "dialog_bkg.png", .baseScale = plateScale()});
    if (plate) content_->insert(plate);

    titleText = text(title, fonts.medium, 18 * u, kTitleColour, 0.9f * w);
    titleText->align = engine::TextAlign::Center;
    titleText->anchorY = 0;
    titleText->y = -h / 2 + 20 * u;
    content_->insert(titleText);

    // The picture's centre and the name share this height, above the plate's middle. At u = 1 the
    // plate is 400 x 260, which gives -60 and -26. Both are kept in members because the picture
    // can arrive long after the layout.
    avatarX_ = -0.15f * w;
    avatarY_ = -0.1f * h;
    nameText = text(user.displayName.value_or(""), fonts.medium, 18 * u, kTitleColour);
    nameText->anchorX = 0;
    nameText->x = -10 * u;
    nameText->y = avatarY_;
    content_->insert(nameText);

    questionText = text(question, fonts.regular, 16 * u, kTextColour);
    questionText->y = 0.15f * h;
    content_->insert(questionText);

    auto button = [&](const char* label) {
        zirvo::ActionZoomButtonParams p;
        auto face = zirvo::TextureManager::getSprite("default_btn_bkg.png", true);
        // Scales the face to a height of 36 u whatever the picture's own size: one 108 high at u =
        // 1 gets 1/3, on both axes to keep its proportions.
        face->xScale = face->yScale = 36 * u / face->height();
        face->fill = buttonTint;
        p.normal = face;
        p.text = label;
        p.font = fonts.regular;
        p.fontSize = 15 * u;
        p.textColor = kWhite;
        auto b = zirvo::ActionZoomButton::create(p);
        b->y = 0.35f * h;
        content_->insert(b);
        return b;
    };
    btnNo = button("No");
    btnYes = button("Yes");
    zirvo::Widget::alignRelative(*btnNo, *btnYes, 0.2f * w);
    setContent(content_);
}

// Call it after build(), since it wires the buttons made there, and only on a popup held by a
// shared pointer, which selfAs needs. The first callback gets the path of a picture, the second
// puts the default one in place.
void AccountPopup::chooseAvatar(const BackendUser& user) {
    std::weak_ptr<AccountPopup> weak = selfAs<AccountPopup>();
    avatars::choose(
        Application::getAvatar(user), weak,
        [weak](const std::string& path) {
            // A picture that arrives after the popup has gone is not shown.
            if (auto self = weak.lock(); self && !self->isDestroyed()) self->showUserAvatar(path);
        },
        [weak] {
            if (auto self = weak.lock()) self->showDefaultAvatar();
        });
    std::weak_ptr<AccountPopup> w = weak;
    btnNo->addEventListener("performAction", [w](const zirvo::WidgetEvent&) {
        if (auto self = w.lock()) self->answer("performCancel");
    });
    btnYes->addEventListener("performAction", [w](const zirvo::WidgetEvent&) {
        if (auto self = w.lock()) self->answer("performLogin");
    });
}

// Keeps at most one picture on the popup: the one before is removed first, and a null image then
// leaves the place empty.
void AccountPopup::placePicture(std::shared_ptr<engine::Image> image) {
    if (picture) picture->removeSelf();
    picture = std::move(image);
    if (!picture) return;
    picture->x = avatarX_;
    picture->y = avatarY_;
    content_->insert(picture);
}

void AccountPopup::showUserAvatar(const std::string& localPath) {
    auto image = avatars::userPicture(localPath, kAvatarWidth * popupUnit());
    // An image that cannot be made leaves the present picture, default or not, where it is.
    if (!image) return;
    avatar.reset();
    placePicture(std::move(image));
}

void AccountPopup::showDefaultAvatar() {
    // Here avatar and picture point to the same image; showUserAvatar clears the first, so a
    // non-null avatar means that the default is showing.
    avatar = avatars::defaultPicture(kAvatarWidth * popupUnit());
    placePicture(avatar);
}

// The popup is off the display before done runs, and done runs even if the popup has been
// destroyed meanwhile.
void AccountPopup::hide(Done done) {
    std::weak_ptr<AccountPopup> weak = selfAs<AccountPopup>();
    Popup::hide([weak, done] {
        auto self = weak.lock();
        if (self) self->removeSelf();
        if (done) done();
    });
}

// The flag is never cleared, so buttons and back key together give one answer in the popup's life.
// It calls Popup::hide directly because the override above removes the popup before its callback,
// which would be too early for the event. The order is hide, event, removal, then after.
void AccountPopup::answer(const char* event, std::function<void()> after) {
    if (answered_) return;
    answered_ = true;
    btnNo->isEnabled = btnYes->isEnabled = false;
    // Kept alive through the hide: the listeners go with the popup's removal,
    // so the event is dispatched just before it.
    auto self = selfAs<AccountPopup>();
    Popup::hide([self, event, after] {
        if (event && *event) self->dispatchEvent({.name = event});
        self->removeSelf();
        if (after) after();
    });
}

// ---- LoginFound

std::shared_ptr<LoginFound> LoginFound::create(const BackendUser& user) {
    auto p = std::make_shared<LoginFound>();
    p->build(user, title, buttonTint);
    p->chooseAvatar(user);
    std::weak_ptr<LoginFound> weak = p;
    // The back key answers "No".
    p->onKeyEvent = [weak] {
        // Shares answer() with the buttons, so a back key pressed after a tap on "Yes" adds no
        // "No".
        if (auto self = weak.lock()) self->answer("performCancel");
    };
    return p;
}
