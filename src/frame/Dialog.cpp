/*
 * Builds message dialogs and a wait indicator as popups, and keeps track of the ones on screen. A
 * dialog is measured and laid out completely while hidden; showing it only arms its buttons. A
 * button tap or the back key goes through one closing path, which waits for the hide to end, lets
 * the module unlist and remove the dialog, and only then calls back to the caller. The indicator
 * is made once and reused: each show sizes it again to its text and starts a frame listener that
 * turns the icon. Callbacks stored in the popups hold them weakly, so they never keep a popup
 * alive.
 */
#include "frame/Dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ZirvoUtils/Button.h"
#include "ZirvoUtils/FrameListener.h"
#include "ZirvoUtils/KitMetrics.h"
#include "ZirvoUtils/TextureManager.h"
#include "ZirvoUtils/device.h"
#include "engine/platform/App.h"
#include "engine/runtime/Runtime.h"
#include "frame/Application.h"
#include "frame/PopupBg.h"
#include "frame/TouchBlocker.h"

namespace {

constexpr const char* kPlateImage = "dialog_bkg.png";
constexpr engine::Color kTitleColour{0.2f, 0.2f, 0.2f, 1};
constexpr engine::Color kMessageColour{0.4f, 0.4f, 0.4f, 1};
constexpr engine::Color kButtonColour{60 / 255.0f, 143 / 255.0f, 237 / 255.0f, 1};
constexpr engine::Color kIndicatorTextColour{0.3f, 0.3f, 0.3f, 1};

// The scale of the plates' corners.
float cornerScale() {
    const auto& d = zirvo::device();
    return static_cast<float>(0.5 * d.dp / (3 * d.deviceScale));
}

// Without a given base scale the corners follow the device's density. Callers test the result for
// null and then go on without a plate.
std::shared_ptr<zirvo::SlicedImage> plateOf(float w, float h, std::optional<float> baseScale) {
    return PopupBg::create(w, h,
                           {.image = kPlateImage, .baseScale = baseScale.value_or(cornerScale())});
}

// A text button of a dialog: a nearly clear rectangle that takes the touch,
// and the label on it.
class DialogButton : public zirvo::Button {
  public:
    std::function<void()> onTap;
    bool performAction(engine::TouchEvent&) override {
        if (!isEnabled || !onTap) return false;
        auto tap = onTap;  // the dialog may go away in there
        tap();
        return true;
    }
};

}  // namespace

// The step is strict: with dp 2, a content height of 1200 still gives 2, while 1201 gives 2.4.
float popupUnit() {
    const auto& d = zirvo::device();
    const double dp = d.dp;
    return static_cast<float>(zirvo::kit::contentHeight() > 600 * dp ? dp * 1.2 : dp);
}

std::string DialogText::digits(double n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", n);
    return buf;
}

// DialogMessage

std::shared_ptr<DialogMessage> DialogMessage::create(DialogParams params) {
    auto d = std::make_shared<DialogMessage>();
    d->assemble(std::move(params));
    return d;
}

// The object must already be owned by a shared_ptr, since selfAs is used here; that is why create
// calls this after make_shared and not from a constructor.
void DialogMessage::assemble(DialogParams params) {
    const float u = popupUnit();
    const auto& fonts = Application::get().appFont;
    auto d = selfAs<DialogMessage>();
    d->build({});
    // Above the touch blocker, so that a dialog shown during a wait can be
    // answered; the indicator stays below it, on the overlay.
    if (auto* app = engine::App::current()) app->stage().top()->insert(d);
    d->title = std::move(params.title);
    d->message = std::move(params.message);
    d->listener = std::move(params.listener);
    d->onDismiss = std::move(params.onDismiss);
    d->retain = params.retain;
    d->tblNameButton = std::move(params.tblNameButton);
    if (d->tblNameButton.empty()) d->tblNameButton = {"OK"};
    d->tblColor = std::move(params.tblColor);

    auto content = engine::Group::create();
    float w = kBaseWidth * u;
    // This height is provisional; the real one is set once the wrapped texts have been measured.
    d->plate = plateOf(w, kPlateHeight * u, std::nullopt);
    if (d->plate) content->insert(d->plate);
    auto text = [&](const std::string& s, const std::string& font, float size, engine::Color c) {
        auto t = engine::Text::create(s, font, size, w - 2 * kMargin * u);
        t->anchorX = t->anchorY = 0;
        t->fill = c;
        content->insert(t);
        return t;
    };
    d->titleText = text(d->title, fonts.medium, 20 * u, kTitleColour);
    d->messageText = text(d->message, fonts.regular, 16 * u, kMessageColour);
    auto heightAt = [&] {
        return kFixedHeight * u + d->titleText->height() + d->messageText->height();
    };
    // A text that never fits (many line breaks) stops the widening at the
    // screen's edge.
    const float widest = std::max(w, zirvo::kit::visibleArea().width - 2 * kMargin * u);
    // Wider text wraps into fewer lines, so each pass widens the plate and measures again. With u
    // = 1 and a visible width of 400 the widths run 300, 330, 352 and stop there. A text still too
    // tall at that width makes the plate higher than kMaxHeight, so that value triggers widening
    // and is no hard limit.
    float h = heightAt();
    while (h > kMaxHeight * u && w < widest) {
        w = std::min(w * kWidening, widest);
        if (d->plate) d->plate->setWidth(w);
        d->titleText->setWrapWidth(w - 2 * kMargin * u);
        d->messageText->setWrapWidth(w - 2 * kMargin * u);
        h = heightAt();
    }
    if (d->plate) d->plate->setHeight(h);
    d->width = w;
    d->height = h;
    // The content's origin is the centre of the plate, so its top left corner is at -w/2, -h/2.
    d->titleText->x = -w / 2 + kMargin * u;
    d->titleText->y = -h / 2 + kMargin * u;
    d->messageText->x = d->titleText->x;
    d->messageText->y = d->titleText->y + d->titleText->height() + kTitleGap * u;

    // Packed to the right, the labels reading left to right in their order.
    std::weak_ptr<DialogMessage> weak = d;
    const auto n = d->tblNameButton.size();
    d->buttons.resize(n);
    float right = w / 2 - kButtonPadding * u;
    // Placing starts from the last label, at the right edge. With u = 1, w = 300 and "NO", "YES"
    // both at the minimum width of 64, "YES" is centred at 110 and "NO" at 38. The index handed to
    // tapped still counts from the left, from 1.
    for (std::size_t k = n; k-- > 0;) {
        auto label = engine::Text::create(d->tblNameButton[k], fonts.medium, 14 * u);
        label->fill = kButtonColour;
        const float bw = std::max(kButtonMinWidth * u, label->width() + 2 * kButtonPadding * u);
        auto hit = engine::Rect::create(bw, kButtonHeight * u);
        hit->alpha = 0.01f;
        auto button = std::make_shared<DialogButton>();
        button->insert(hit);
        button->insert(label);
        button->x = right - bw / 2;
        button->y = h / 2 - kButtonPadding * u - kButtonHeight * u / 2;
        const int index = static_cast<int>(k) + 1;
        button->onTap = [weak, index] {
            if (auto self = weak.lock()) self->tapped(index);
        };
        content->insert(button);
        d->buttons[k] = button;
        right -= bw + kButtonPadding * u;
    }
    d->setContent(content);
    // onDismiss may be empty; close tests it before calling.
    d->onKeyEvent = [weak] {
        auto self = weak.lock();
        if (!self || self->retain) return;
        self->close(self->onDismiss);
    };
}

void DialogMessage::show(Done done) {
    answered_ = false;
    for (auto& b : buttons)
        static_cast<DialogButton&>(*b).isEnabled = true;
    Popup::show(std::move(done));
}

void DialogMessage::tapped(int index) {
    // The first tap answers; a second one (a double tap on "YES") is not
    // another answer.
    if (answered_) return;
    // Set before the hide starts, because the listener runs only when the hide has ended and more
    // taps may come until then. The listener is copied into the callback so that it outlives the
    // dialog, which onClosed may remove first.
    answered_ = true;
    for (auto& b : buttons)
        static_cast<DialogButton&>(*b).isEnabled = false;
    close([index, listener = listener] {
        if (listener) listener({.action = "clicked", .index = index});
    });
}

void DialogMessage::close(std::function<void()> after) {
    // The callback works on a copy of onClosed, since running it can drop the dialog's other
    // owners. The caller's step runs last, and runs even if the dialog has gone by then.
    std::weak_ptr<DialogMessage> weak = selfAs<DialogMessage>();
    hide([weak, after = std::move(after)] {
        if (auto self = weak.lock(); self && self->onClosed) {
            auto closed = self->onClosed;
            closed();
        }
        if (after) after();
    });
}

// Goes straight to hide and not through close, so neither onClosed, the listener nor onDismiss is
// called.
void DialogMessage::removeDialogMessage() {
    std::weak_ptr<DialogMessage> weak = selfAs<DialogMessage>();
    hide([weak] {
        if (auto self = weak.lock()) self->removeSelf();
    });
}

// ActivityIndicator

std::shared_ptr<ActivityIndicator> ActivityIndicator::create(const IndicatorPlate& spec) {
    auto a = std::make_shared<ActivityIndicator>();
    a->assemble(spec);
    return a;
}

void ActivityIndicator::assemble(const IndicatorPlate& spec) {
    const float u = popupUnit();
    auto a = selfAs<ActivityIndicator>();
    a->build({});
    a->placeOnStage();
    auto content = engine::Group::create();
    // Only the height of the spec lasts; reAlign replaces the width with one fitted to icon and
    // label.
    a->plate = plateOf(spec.width * u, spec.height * u, spec.baseScale);
    if (a->plate) {
        a->plate->alpha = spec.alpha;
        content->insert(a->plate);
        a->bg = a->plate;
    }
    a->icon = zirvo::TextureManager::getObject("indicator_icon.png", 55 * u);
    content->insert(a->icon);
    // The placeholder text gives reAlign a label to measure; the module sets the real text before
    // each show.
    a->label = engine::Text::create("message", Application::get().appFont.regular, 18 * u);
    a->label->fill = kIndicatorTextColour;
    content->insert(a->label);
    a->reAlign();
    a->setContent(content);
    a->onKeyEvent = [] {};  // the back key waits with the player
}

ActivityIndicator::~ActivityIndicator() {
    if (spin_) spin_->remove();
}

void ActivityIndicator::reAlign() {
    const float u = popupUnit();
    const float iconW = icon ? icon->width() * std::abs(icon->xScale) : 0;
    const float labelW = label->width();
    // The 50u are 20 at each end and 10 between. With u = 1, an icon of 55 and a label of 100, the
    // plate is 205 wide, the icon is centred at -55 and the label at 32.5. The height stays as it
    // was.
    const float w = iconW + labelW + 50 * u;
    if (plate) plate->setWidth(w);
    if (icon) {
        icon->x = -w / 2 + iconW / 2 + 20 * u;
        icon->y = 0;
    }
    label->x = w / 2 - labelW / 2 - 20 * u;
    label->y = 0;
}

void ActivityIndicator::show(Done done) {
    reAlign();
    if (icon) icon->rotation = 0;
    // Restarting the clock here keeps the time spent hidden out of the first turn. The old
    // listener is dropped before a new one is added, so showing twice does not double the speed.
    lastSpin = engine::Runtime::get().now();
    stopSpin();
    std::weak_ptr<ActivityIndicator> weak = selfAs<ActivityIndicator>();
    spin_ = zirvo::FrameListener::add([weak](const engine::FrameEvent& e) {
        auto a = weak.lock();
        if (!a || !a->icon) return;
        // Turning by elapsed time keeps the speed the same at any frame rate: 16 ms turn the icon
        // by 4 degrees.
        a->icon->rotation += static_cast<float>((e.time - a->lastSpin) / kMsPerDegree);
        a->lastSpin = e.time;
    });
    Popup::show(std::move(done));
}

void ActivityIndicator::hide(Done done) {
    stopSpin();
    Popup::hide(std::move(done));
}

// Does nothing without a listener, so show, hide and destroyTree can call it in any state.
void ActivityIndicator::stopSpin() {
    if (spin_) spin_->remove();
    spin_.reset();
}

void ActivityIndicator::destroyTree() {
    if (isDestroyed()) return;
    stopSpin();
    Popup::destroyTree();
}

// DialogModule

void DialogModule::show(const std::string& title, const DialogText& message,
                        std::vector<std::string> labels, DialogListener listener,
                        std::vector<engine::Color> colours, bool retain) {
    show({.title = title,
          .message = message.text,
          .listener = std::move(listener),
          .retain = retain,
          .tblNameButton = std::move(labels),
          .tblColor = std::move(colours)});
}

void DialogModule::show(DialogParams params) {
    auto make = makers_.dialog ? makers_.dialog : DialogMessage::create;
    auto d = make(std::move(params));
    std::weak_ptr<DialogMessage> weak = d;
    // This closure is stored in the dialog itself, so a strong pointer to the dialog would be a
    // cycle. The locked pointer keeps the dialog alive after it leaves the list, until removeSelf
    // has run. When the module has gone, the dialog still removes itself.
    d->onClosed = [module = std::weak_ptr<DialogModule*>(self_), weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto m = module.lock()) std::erase((*m)->dialogStack, self);
        self->removeSelf();
    };
    d->show();
    dialogStack.push_back(d);
}

void DialogModule::removeDialog() {
    if (dialogStack.empty()) return;
    auto d = dialogStack.back();
    dialogStack.pop_back();
    // The dialog is already off the list and removeDialogMessage removes it, so the unlisting
    // callback is dropped.
    d->onClosed = nullptr;
    d->removeDialogMessage();
}

void DialogModule::showActivityIndicator(const std::string& text) {
    if (!indicator)
        indicator =
            makers_.indicator ? makers_.indicator(plate_) : ActivityIndicator::create(plate_);
    // The text must be set before show, which measures the label to size the plate.
    indicator->label->setText(text);
    indicator->show();
    setDisableTouch(true);
}

void DialogModule::hideActivityIndicator() {
    if (!indicator) return;
    // An indicator that is already hidden is not hidden again, but the touch blocker is lowered in
    // either case.
    if (indicator->showState.value_or(false)) indicator->hide();
    setDisableTouch(false);
}

// Removes the popups directly, without starting a hide or calling a listener.
void DialogModule::clear() {
    for (auto& d : dialogStack)
        d->removeSelf();
    if (indicator) indicator->removeSelf();
    dialogStack.clear();
    indicator.reset();
}

// Dialog

DialogModule& Dialog::module() {
    // Built on the first call and then shared by all of Dialog's static functions.
    static DialogModule m;
    return m;
}
