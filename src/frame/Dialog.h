#pragma once
// The game's one message box and its one wait indicator.
//
//   Dialog::show("Buy song", "Would you like to buy this song", {"NO", "YES"},
//                [](const DialogEvent& e) { if (e.index == 2) buy(); });
//   Dialog::showActivityIndicator("Please wait...");
//   ...
//   Dialog::hideActivityIndicator();
//
// Dialogs and the indicator are sized in popupUnit (u below). Dialogs sit on
// the stage's top layer, above the touch blocker, so that a dialog shown
// during a wait can be answered; the indicator sits on the overlay, under the
// blocker it raises. The state behind these calls is a DialogModule; a
// module of one's own (with another indicator plate) keeps its own dialogs
// and its own indicator.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "ZirvoUtils/ImageSlicer.h"
#include "ZirvoUtils/Popup.h"
#include "engine/display/Geometry.h"

namespace zirvo {
class FrameListener;
}

// The size unit of dialogs and popups: dp of the device, 1.2 times that when
// the content height is more than 600 dp.
float popupUnit();

// What a dialog's listener is told after a button tap and the hide.
struct DialogEvent {
    std::string action = "clicked";
    int index = 0;  // the tapped button's place among the labels, from 1
};
using DialogListener = std::function<void(const DialogEvent&)>;

// A message given as text or as a number (shown as its digits).
struct DialogText {
    DialogText(std::string s) : text(std::move(s)) {}
    DialogText(const char* s) : text(s ? s : "") {}
    template <typename N, std::enable_if_t<std::is_arithmetic_v<N>, int> = 0>
    DialogText(N n) : text(digits(static_cast<double>(n))) {}
    std::string text;

  private:
    static std::string digits(double n);
};

struct DialogParams {
    std::string title;
    std::string message;
    DialogListener listener;                 // optional
    bool retain = false;                     // the back key does not close the dialog
    std::vector<std::string> tblNameButton;  // in order; none gives "OK"
    std::vector<engine::Color> tblColor;     // one a button; accepted, not used
    // Runs after the back key closed a dialog that is not retained (the
    // listener hears nothing then): for callers that must go on either way.
    std::function<void()> onDismiss;
};

// A dialog: title, message and a row of text buttons on the "dialog_bkg.png"
// plate, 300u wide and widened by a tenth at a time (up to the visible width
// less 48u) until the height fits 288u. The first button tap disables every
// button and hides the dialog; then the listener hears which button it was.
class DialogMessage : public zirvo::Popup {
    ZIRVO_CLASS(DialogMessage, Popup)

  public:
    static constexpr float kBaseWidth = 300;  // u
    static constexpr float kPlateHeight = 240;
    static constexpr float kMaxHeight = 288;
    static constexpr float kFixedHeight = 124;
    static constexpr float kMargin = 24;
    static constexpr float kTitleGap = 20;
    static constexpr float kButtonHeight = 36;
    static constexpr float kButtonMinWidth = 64;
    static constexpr float kButtonPadding = 8;  // each side of a label, and between buttons
    static constexpr float kWidening = 1.1f;

    // Made on the stage's top layer, hidden; show() brings it up.
    static std::shared_ptr<DialogMessage> create(DialogParams params);

    // Shows it with its buttons armed again.
    void show(Done done = {}) override;
    // Hides it, then removes it.
    void removeDialogMessage();
    // Its back-key operation (onKeyEvent) hides it unless retained, without
    // calling the listener; the key is used up either way.

    // Runs once a hide that the dialog started itself (a button, the back
    // key) has ended, before the listener; Dialog::show removes the dialog
    // here.
    std::function<void()> onClosed;

    std::string title, message;
    DialogListener listener;
    std::function<void()> onDismiss;
    bool retain = false;
    std::vector<std::string> tblNameButton;
    std::vector<engine::Color> tblColor;

    float width = 0, height = 0;  // the plate's, in points
    std::shared_ptr<zirvo::SlicedImage> plate;
    std::shared_ptr<engine::Text> titleText, messageText;
    std::vector<std::shared_ptr<zirvo::Widget>> buttons;  // in label order

  protected:
    // Builds this dialog (create does it on a new one; a module's own
    // dialog class calls it on an object of its class).
    void assemble(DialogParams params);

  private:
    void tapped(int index);
    void close(std::function<void()> after);
    bool answered_ = false;
};

// The plate of a wait indicator, in u (the scale in points).
struct IndicatorPlate {
    float width = 260, height = 100;
    std::optional<float> baseScale;  // default 0.5 x dp / (3 x deviceScale)
    float alpha = 0.9f;
};

// The wait indicator: a turning icon and a text on a plate.
class ActivityIndicator : public zirvo::Popup {
    ZIRVO_CLASS(ActivityIndicator, Popup)

  public:
    static constexpr double kMsPerDegree = 4;  // 250 degrees a second

    static std::shared_ptr<ActivityIndicator> create(const IndicatorPlate& plate = {});
    ~ActivityIndicator() override;

    // Sizes the plate to icon and text (20u from each end, 10u between them).
    void reAlign();
    // Also starts and stops the icon's turning.
    void show(Done done = {}) override;
    void hide(Done done = {}) override;

    std::shared_ptr<zirvo::SlicedImage> plate;  // also `bg`
    std::shared_ptr<engine::Sprite> icon;
    std::shared_ptr<engine::Text> label;
    double lastSpin = 0;

  protected:
    // Builds this indicator on the plate (see DialogMessage::assemble).
    void assemble(const IndicatorPlate& plate);
    void destroyTree() override;

  private:
    void stopSpin();
    std::shared_ptr<zirvo::FrameListener> spin_;
};

// How a module makes its dialogs and its indicator; empty: the classes here.
struct DialogMakers {
    std::function<std::shared_ptr<DialogMessage>(DialogParams)> dialog;
    std::function<std::shared_ptr<ActivityIndicator>(const IndicatorPlate&)> indicator;
};

// The state behind Dialog: the dialogs made by show, in order, and one wait
// indicator made on first use.
class DialogModule {
  public:
    explicit DialogModule(IndicatorPlate plate = {}, DialogMakers makers = {})
        : plate_(plate), makers_(std::move(makers)) {}
    DialogModule(const DialogModule&) = delete;
    DialogModule& operator=(const DialogModule&) = delete;

    // Builds, shows and lists a dialog; it leaves the list and is removed
    // once it has hidden after a button tap or the back key.
    void show(const std::string& title, const DialogText& message,
              std::vector<std::string> labels = {}, DialogListener listener = {},
              std::vector<engine::Color> colours = {}, bool retain = false);
    void show(DialogParams params);
    // Hides and removes the last listed dialog, if any.
    void removeDialog();
    // Shows the indicator with the text and raises the touch blocker.
    void showActivityIndicator(const std::string& text);
    // Hides the indicator when it is up and lowers the touch blocker;
    // nothing at all when there never was an indicator.
    void hideActivityIndicator();
    // Removes every dialog and the indicator at once.
    void clear();

    std::vector<std::shared_ptr<DialogMessage>> dialogStack;
    std::shared_ptr<ActivityIndicator> indicator;

  private:
    IndicatorPlate plate_;
    DialogMakers makers_;
    // Dialogs hold this weakly: a module that has gone is not reached.
    std::shared_ptr<DialogModule*> self_ = std::make_shared<DialogModule*>(this);
};

// The static entry points of a dialog module, by their usual names; Owner
// gives the module (the game's Dialog, or a module of one's own).
template <typename Owner>
class DialogEntryPoints {
  public:
    static void show(const std::string& title, const DialogText& message,
                     std::vector<std::string> labels = {}, DialogListener listener = {},
                     std::vector<engine::Color> colours = {}, bool retain = false) {
        Owner::module().show(title, message, std::move(labels), std::move(listener),
                             std::move(colours), retain);
    }
    static void removeDialog() { Owner::module().removeDialog(); }
    static void showActivityIndicator(const std::string& text) {
        Owner::module().showActivityIndicator(text);
    }
    static void hideActivityIndicator() { Owner::module().hideActivityIndicator(); }
    // Forgets every dialog and the indicator (tests start clean).
    static void reset() { Owner::module().clear(); }
};

// The game's dialogs.
class Dialog : public DialogEntryPoints<Dialog> {
  public:
    static DialogModule& module();
};
