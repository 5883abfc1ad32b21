#pragma once
// The sprite of one star of the lane. A normal star is a ring around a body
// in the colour of its step's star count, turning and blinking. A long star
// (a long note where the melody's instrument allows it) is a head, a bar
// reaching up to a tail, and a pressed head shown while it is held. Played
// stars fade out.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ZirvoUtils/OOP.h"
#include "engine/display/DisplayObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Tweens.h"

namespace zirvo {
class FrameListener;
}

struct MusicNoteParams {
    int id = 60;                 // pitch
    std::int64_t startTime = 0;  // tick
    std::int64_t duration = 0;   // ticks
    int channel = 0;
    int velocity = 0;
    double speed = 1;  // lane px per tick
};

class MusicNote : public engine::Group, public zirvo::Object {
    ZIRVO_ROOT_CLASS(MusicNote)

  public:
    // colourSet 1 green, 2 red, 3 purple, 4 yellow (the step's star count, at most 4).
    using Factory = std::function<std::shared_ptr<MusicNote>(const MusicNoteParams&, int)>;

    // Made through the factory in use; the developer bench installs its own.
    static std::shared_ptr<MusicNote> create(const MusicNoteParams& params, int colourSet);
    // Null returns to this class.
    static void setFactory(Factory factory);

    // Builds the parts; assemble() (run by create) puts them in the group in
    // drawing order: ring, body; or bar, head, tail, pressed head.
    MusicNote(const MusicNoteParams& params, int colourSet);
    ~MusicNote() override;
    void assemble();

    // Long notes: 1000 ticks or more when the melody's instrument number is
    // 39 to 97 and not 45, 46 or 47; otherwise only 100000 ticks or more.
    static bool isLongNote(std::int64_t duration, std::optional<int> melodyId);

    int id;
    double startTime;  // the start tick; after start() the ms clock of the last turn
    std::int64_t duration;
    int channel, velocity;
    double speed;
    double timeNN = 600;  // ms of each blink tween, each after a pause of half that
    double scaleX, scaleY;
    std::string type;  // "normal" or "special"

    engine::ObjectPtr bound, normal;  // ring and body
    engine::ObjectPtr specialLine, specialEnd, specialEnd2,
        specialMain;  // bar, head, tail, pressed
    engine::TweenHandle currentZoomIn, currentZoomOut;

    // Set by the rhythm engine: the star's note in the song and the mark of a
    // fade-out on arrival.
    int stepIndex = 0;
    std::size_t noteIndex = 0;
    bool scored = false;

    bool isLong() const { return type == "special"; }

    // Turning (40 degrees a second) and blinking begin.
    virtual void start();
    // Turning ends.
    virtual void stop();
    // The endless blink of a normal star's ring.
    virtual void noteNhapNhay();
    // The fade-out of a played star; at its end stop(), then done.
    virtual void onScore(std::function<void()> done = {});

    // A held long star shows its pressed head instead of its head.
    virtual void showPressed();
    // A held long star's tail comes down by `length` px, never below the
    // head, and its bar shortens by as much.
    virtual void shrinkTail(double length);
    double tailY() const;
    double barLength() const;  // on screen, px

  private:
    void onFrame(const engine::FrameEvent& e);
    void blink(bool zoomOut);

    std::shared_ptr<zirvo::FrameListener> frame_;
    double ringOpacity_ = 1;  // the blink runs past full opacity; the ring shows at most 1
    double barScale_ = 1;
    bool fading_ = false;
};
