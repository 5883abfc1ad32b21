#pragma once
// Texts that move by themselves.
//
// NewText: one line clipped to a width. A text wider than the clip runs as a
// marquee: after a pause of 1 s it glides (inOutQuad) to show its other end,
// at 8 ms a point but never quicker than 3 s nor slower than 8 s, pauses,
// glides back, and so on while it is on the display. The first leg after a
// start goes to where the text already is, so a fresh marquee holds still
// for 1 + 3 + 1 s before it first moves. One chain runs per text; removing
// the text ends it.
//
// ScollText: a text box that shows one line at a time behind a mask and
// scrolls up a line every 2.5 s until its last line shows.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ZirvoUtils/Widget.h"
#include "engine/runtime/Timers.h"
#include "engine/runtime/Tweens.h"

namespace zirvo {

// Makes the text object: (text, x, y, font, size).
using TextMaker = std::function<std::shared_ptr<engine::Text>(
    const std::string& text, float x, float y, const std::string& font, float size)>;

struct NewTextParams {
    std::optional<float> width;  // the clip; default the content width
    std::string text;
    std::optional<float> size;  // default 32 design units
    std::string font;           // empty: the system font
    TextMaker creator;          // empty: a plain text
    std::optional<engine::Color> textColor;
};

class NewText : public Widget {
    ZIRVO_CLASS(NewText, Widget)

  public:
    static constexpr double kPauseMs = 1000;
    static constexpr double kMsPerPoint = 8;
    static constexpr double kMinLegMs = 3000;
    static constexpr double kMaxLegMs = 8000;

    NewText() : Widget(true) {}
    // A text wider than the clip starts its marquee at once.
    static std::shared_ptr<NewText> create(const NewTextParams& params = {});

    // Replaces the text and starts again from the first, motionless leg. A
    // text that fits is placed by align: "left" or "right" (2.5 design units
    // inside the clip's edge), anything else centred.
    void setText(const std::string& text, const std::string& align = {});
    // Starts the marquee from the current leg; a running one is replaced.
    void startTransition();
    // Cancels the pending pause and the running leg; the text stays put.
    void stopTransition();
    // leftTarget = (text width - clip width) / 2 + 1 design unit.
    void refreshAlign();

    std::shared_ptr<engine::Text> content;
    std::shared_ptr<engine::Container> clip;
    float maxWidth = 0;
    // The text shows its start at x = leftTarget and its end at -leftTarget.
    float leftTarget = 0;
    int transitionCount = 0;  // legs done since the text was last set

  protected:
    void destroyTree() override;

  private:
    void runLeg(float target, double timeMs);
    engine::TimerHandle pause_;
    engine::TweenHandle leg_;
};

struct ScollTextParams {
    std::string text;
    std::optional<float> size;   // default 32 design units
    std::optional<float> width;  // default the content width
    std::string font;            // empty: the system font
    std::optional<engine::Color> textColor;
};

class ScollText : public Widget {
    ZIRVO_CLASS(ScollText, Widget)

  public:
    static constexpr double kPauseMs = 2000;
    static constexpr double kLegMs = 500;

    ScollText() : Widget(true) {}
    // A text of more than one line starts scrolling at once.
    static std::shared_ptr<ScollText> create(const ScollTextParams& params);

    void startTransition();
    void stopTransition();

    std::shared_ptr<engine::Text> content;
    float defaultHeight = 0;  // one line, measured on "gh"
    int totalLine = 1;
    int currentLine = 1;
    float maxWidth = 0;

  protected:
    void destroyTree() override;

  private:
    engine::TimerHandle pause_;
    engine::TweenHandle leg_;
};

}  // namespace zirvo
