#pragma once
// Modal surfaces. `Popup` is the base of every popup and dialog: a hidden
// widget group holding a full-screen dimmer that swallows every touch, and a
// content group that zooms in and out. While shown it is on the popup list
// (`showPopup`), whose last entry gets the back key when it has a back-key
// operation. `NewPopup` and `PopupDown` are sheets that slide in from the
// bottom and from the top; they never go on the popup list.
//
// A popup of one's own:
//
//   class QuitDialog : public zirvo::Popup {
//       ZIRVO_CLASS(QuitDialog, Popup)
//     public:
//       static std::shared_ptr<QuitDialog> create() {
//           auto d = std::make_shared<QuitDialog>();
//           d->build({});                    // the dimmer
//           d->placeOnStage();               // or insert it into a scene's view
//           d->setContent(makePlate());      // centred on the visible area
//           d->onKeyEvent = [w = std::weak_ptr<QuitDialog>(d)] {
//               if (auto s = w.lock()) s->hide();
//           };
//           return d;
//       }
//       void hide(Done done = {}) override {  // the base stays callable
//           Popup::hide([self = selfAs<QuitDialog>(), done] { if (done) done(); self->removeSelf();
//           });
//       }
//   };
#include <functional>
#include <memory>
#include <optional>

#include "ZirvoUtils/Widget.h"
#include "engine/display/Geometry.h"
#include "engine/runtime/Tweens.h"

namespace zirvo {

struct PopupParams {
    std::optional<engine::Color> bgColor;  // the dimmer; default black at alpha 0.7
};

class Popup : public Widget {
    ZIRVO_CLASS(Popup, Widget)

  public:
    using Done = std::function<void()>;

    static constexpr double kShowFadeMs = 200;
    static constexpr double kShowZoomMs = 150;  // each way
    static constexpr double kHideFadeMs = 200;
    static constexpr double kHideZoomMs = 100;  // each way
    static constexpr float kZoomScale = 1.15f;

    // A popup on the stage (the overlay above every scene, under the game's
    // touch blocker), where it outlives scene changes; an owner may insert it
    // into a scene's view instead.
    // Invisible and without content.
    static std::shared_ptr<Popup> create(const PopupParams& params = {});
    Popup() = default;

    // Inserts the content above the dimmer and keeps it as `content`. With x
    // and y its origin goes there; without, its bounds are centred on the
    // visible area as it is now.
    void setContent(const engine::ObjectPtr& content);
    void setContent(const engine::ObjectPtr& content, float x, float y);

    // Show: onto the popup list (once), to the front, fade in over 200 ms
    // from alpha 0 while the content zooms to 1.15 and back (150 ms each
    // way); then "onShow" and `done`. Hide: off the list at once, fade out
    // over 200 ms while the content zooms to 1.15 and back (100 ms each);
    // then "onHide", invisible, `done`. Of a show and a hide the later wins:
    // each cancels the other's pending ending. Nothing ends on a popup that
    // has been removed meanwhile. Hiding never removes the popup.
    virtual void show(Done done = {});
    virtual void hide(Done done = {});

    // Shows or hides the dimmer's colour; a hidden dimmer still blocks.
    void setBackground(bool visible);
    // Turns the popup by minus the rotation delta and puts its top-left
    // corner on (0, 0).
    void orientation(float rotationDelta);
    virtual void onShown() {}
    virtual void onHidden() {}

    // The dimmer's touch listener: every touch is handled.
    static bool touchInputBlocker(engine::TouchEvent&) { return true; }

    // The back-key operation, read when the popup is shown: set, the back key
    // comes here while this popup is the last on the list; empty, the key
    // goes to the scene.
    std::function<void()> onKeyEvent;

    // The dimmer, or a subclass's own plate that stands for it.
    engine::ObjectPtr bg;
    float maxDimension = 0;
    engine::ObjectPtr content;
    // True from the start of a show to the start of a hide; absent before
    // the first show.
    std::optional<bool> showState;
    std::size_t indexPopup = 0;  // the place show gave it on the list, from 1

  protected:
    // Makes the dimmer: a square of the larger visible side, centred on the
    // content area, that swallows every touch. The popup starts invisible.
    void build(const PopupParams& params);
    // Into the stage's overlay, when an app runs.
    void placeOnStage();
    void destroyTree() override;

  private:
    // Cancels the running animation and gives the new one its number.
    unsigned restart();
    void animate(float fadeTo, double fadeMs, double zoomMs, std::function<void(Popup&)> ending);

    engine::TweenHandle fade_, zoom_;
    std::optional<float> shownAlpha_;  // the plate's alpha while setBackground hides it
    unsigned generation_ = 0;
};

// The sheets: a black dimmer at alpha 0.7 over the content area that
// swallows touches, and content that slides in (250 ms, outExpo) while the
// popup's alpha rises from 0.1 (250 ms), and slides out (250 ms, inExpo).
class SheetPopup : public Widget {
  public:
    using Done = std::function<void()>;
    static constexpr double kSlideMs = 250;
    static constexpr float kStartAlpha = 0.1f;

    // Inserts the content, centred across the content area, its bottom edge
    // on the area's bottom (a sheet from the top: its top edge on the top).
    void setContent(const engine::ObjectPtr& content);
    void show(Done done = {});
    void hide(Done done = {});
    virtual void onShown() {}
    virtual void onHidden() {}

    engine::ObjectPtr bg;
    engine::ObjectPtr content;

  protected:
    explicit SheetPopup(bool fromTop) : fromTop_(fromTop) {}
    void build();
    void destroyTree() override;

  private:
    float offY() const;
    void slide(float toY, float toAlpha, engine::EasingFunction slideCurve,
               engine::EasingFunction fadeCurve, Done ending);

    bool fromTop_;
    float restX_ = 0, restY_ = 0;
    engine::TweenHandle slide_, fade_;
    unsigned generation_ = 0;
};

// Slides in from below the screen.
class NewPopup : public SheetPopup {
    ZIRVO_CLASS(NewPopup, SheetPopup)

  public:
    NewPopup() : SheetPopup(false) {}
    static std::shared_ptr<NewPopup> create();
};

// Slides in from above the screen.
class PopupDown : public SheetPopup {
    ZIRVO_CLASS(PopupDown, SheetPopup)

  public:
    PopupDown() : SheetPopup(true) {}
    static std::shared_ptr<PopupDown> create();
};

}  // namespace zirvo
