/*
 * Builds one star from image parts and drives its turning, blinking and fade-out. create() makes
 * the sprite through an installed factory, or constructs one and has assemble() insert the parts.
 * start() then hooks the turn to the frame clock and begins a chain of ring tweens in which each
 * tween starts the next, and onScore() breaks that chain before fading the parts. Frame and tween
 * callbacks hold the sprite weakly, so it may be dropped at any moment.
 */
#include "play/MusicNote.h"

#include <algorithm>

#include "ZirvoUtils/FrameListener.h"
#include "ZirvoUtils/device.h"
#include "frame/Application.h"
#include "play/PlayFrames.h"

namespace {

struct ColourSet {
    const char* body;
    const char* ring;
};
// Indexed by colour set minus one, so the order here is the meaning of the numbers 1 to 4.
constexpr ColourSet kColours[] = {{"not_xanh_cay.png", "_bo_vien_xanh_cay.png"},
                                  {"not_do.png", "bo_vien_do.png"},
                                  {"not_tim.png", "bo_vien_tim.png"},
                                  {"not_vang.png", "bo_vien_vang.png"}};

// A function-local static is built on first use, so a factory can be installed at any point of
// start-up.
MusicNote::Factory& factory() {
    static MusicNote::Factory f;
    return f;
}

void scale(engine::DisplayObject& o, double s) {
    o.xScale = o.yScale = static_cast<float>(s);
}

}  // namespace

// What a factory returns is passed on as it is: assemble() is not run on it here, so the factory
// has to see to that itself.
std::shared_ptr<MusicNote> MusicNote::create(const MusicNoteParams& params, int colourSet) {
    if (factory()) return factory()(params, colourSet);
    auto note = std::make_shared<MusicNote>(params, colourSet);
    note->assemble();
    return note;
}

// The parts of the other kind of star are null and skipped. A part that already has a parent is
// skipped too, so a second call changes nothing.
void MusicNote::assemble() {
    for (const auto& part : {specialLine, specialEnd, specialEnd2, specialMain, bound, normal})
        if (part && !part->parent()) insert(part);
}

void MusicNote::setFactory(Factory f) {
    factory() = std::move(f);
}

// Example: instrument 40 makes a note of 1000 ticks long, while instrument 46, or no melody
// instrument at all, needs 100000.
bool MusicNote::isLongNote(std::int64_t duration, std::optional<int> melodyId) {
    const bool longInstrument =
        melodyId && *melodyId >= 39 && *melodyId <= 97 && (*melodyId < 45 || *melodyId > 47);
    return duration >= (longInstrument ? 1000 : 100000);
}

MusicNote::MusicNote(const MusicNoteParams& p, int colourSet)
    : id(p.id),
      startTime(static_cast<double>(p.startTime)),
      duration(p.duration),
      channel(p.channel),
      velocity(p.velocity),
      speed(p.speed) {
    const double resourceScale = zirvo::device().resourceScale;
    // noteSize is a percentage: a resource scale of 0.5 with noteSize 120 gives 0.6.
    const double s = resourceScale * Application::get().noteSize / 100;
    scaleX = scaleY = s;

    if (isLongNote(duration, Application::get().melodyId)) {
        type = "special";
        const double len = static_cast<double>(duration) * speed;
        specialLine = PlayFrames::get("note_special_line.png");
        // Turned by 90 degrees and anchored at its right end, the bar stands on the head and
        // reaches upward, so a smaller width pulls in its top and leaves its foot in place.
        specialLine->rotation = 90;
        specialLine->anchorX = 1;
        specialLine->anchorY = 0.5f;
        specialLine->setWidth(static_cast<float>(len / s));
        barScale_ = resourceScale;
        specialLine->xScale = static_cast<float>(barScale_);
        specialLine->yScale = static_cast<float>(1.3 * s);
        specialEnd = PlayFrames::get("note_special_end.png");
        scale(*specialEnd, 1.3 * s);
        specialEnd2 = PlayFrames::get("note_special_end.png");
        // Up is negative y: 960 ticks at 0.5 px per tick put the tail at -480.
        specialEnd2->y = static_cast<float>(-len);
        scale(*specialEnd2, 1.3 * s);
        specialMain = PlayFrames::get("note_special_main.png");
        scale(*specialMain, 1.3 * s);
        specialMain->isVisible = false;
    } else {
        type = "normal";
        // Clamping keeps the index inside the table: 0 picks the first set and 7 the last.
        const ColourSet& set = kColours[std::clamp(colourSet, 1, 4) - 1];
        bound = PlayFrames::get(set.ring);
        normal = PlayFrames::get(set.body);
        scale(*bound, s);
        scale(*normal, s);
    }
}

MusicNote::~MusicNote() {
    if (frame_) frame_->remove();
}

// From here startTime holds clock milliseconds and the start tick is gone; without the reset the
// first frame would turn the star by a meaningless difference.
void MusicNote::start() {
    startTime = engine::Runtime::get().now();
    if (!isLong() && !frame_) {
        // A strong pointer here would form a cycle, with the sprite holding the listener and the
        // listener the sprite, and the destructor would not run.
        std::weak_ptr<MusicNote> self = std::static_pointer_cast<MusicNote>(shared_from_this());
        frame_ = zirvo::FrameListener::add([self](const engine::FrameEvent& e) {
            if (auto s = self.lock()) s->onFrame(e);
        });
    }
    noteNhapNhay();
}

void MusicNote::stop() {
    if (frame_) frame_->remove();
    frame_.reset();
}

void MusicNote::onFrame(const engine::FrameEvent& e) {
    // A shared pointer can outlive the display object, so a destroyed star unhooks itself on its
    // next frame.
    if (isDestroyed()) {
        stop();
        return;
    }
    // Dividing elapsed ms by 25 makes the turn independent of the frame rate: a 16 ms frame turns
    // the star by 0.64 degrees.
    const float turn = static_cast<float>((e.time - startTime) / 25);
    startTime = e.time;
    if (bound) bound->rotation += turn;
    if (normal) normal->rotation += turn;
}

void MusicNote::noteNhapNhay() {
    if (isLong() || fading_) return;
    blink(true);
}

// Runs one half of the blink and, on completion, the opposite half. Each half is a 300 ms pause
// and a 600 ms tween at the default timeNN, so a full cycle takes 1.8 seconds.
void MusicNote::blink(bool zoomOut) {
    std::weak_ptr<MusicNote> self = std::static_pointer_cast<MusicNote>(shared_from_this());
    engine::TweenProperty opacity;
    // The tween reads the unclamped value kept in the sprite. Reading ring.alpha would lose the
    // part above 1, and with it the time the ring stays at full opacity on the way from 1.5 down
    // to 0.1.
    opacity.get = [self](engine::DisplayObject&) {
        auto s = self.lock();
        return s ? s->ringOpacity_ : 0.0;
    };
    opacity.set = [self](engine::DisplayObject& ring, double v) {
        if (auto s = self.lock()) s->ringOpacity_ = v;
        ring.alpha = static_cast<float>(std::clamp(v, 0.0, 1.0));
    };
    opacity.value = zoomOut ? 1.5 : 0.1;
    engine::TweenParams p;
    p.delay = timeNN / 2;
    p.time = timeNN;
    p.xScale = p.yScale = zoomOut ? 0.67 * scaleX : scaleX;
    p.properties.push_back(std::move(opacity));
    // The fading_ check keeps a finishing half from starting another one once the fade-out owns
    // the ring.
    p.onComplete = [self, zoomOut] {
        if (auto s = self.lock(); s && !s->fading_) s->blink(!zoomOut);
    };
    // The handle is stored by direction, so onScore() can cancel whichever half is running.
    auto& tweens = engine::Runtime::get().tweens();
    (zoomOut ? currentZoomOut : currentZoomIn) = tweens.to(bound, std::move(p));
}

// A second call returns at once and its done callback is not run.
void MusicNote::onScore(std::function<void()> done) {
    if (fading_) return;
    fading_ = true;
    auto& tweens = engine::Runtime::get().tweens();
    // A blink still running would pull the ring's scale and opacity against the fade.
    tweens.cancel(currentZoomIn);
    tweens.cancel(currentZoomOut);
    std::weak_ptr<MusicNote> self = std::static_pointer_cast<MusicNote>(shared_from_this());
    // done runs even when the sprite is gone by then, so the caller's clean-up does not depend on
    // its lifetime.
    auto finish = [self, done = std::move(done)] {
        if (auto s = self.lock()) s->stop();
        if (done) done();
    };
    auto fade = [](double ms, engine::EasingFunction easing) {
        engine::TweenParams p;
        p.alpha = 0;
        p.time = ms;
        p.easing = easing;
        return p;
    };
    // The bar fades in half the time of the other parts; finish hangs on one of the 500 ms tweens
    // so that it runs once.
    if (isLong()) {
        tweens.to(specialLine, fade(250, engine::easing::outQuad));
        tweens.to(specialEnd, fade(500, engine::easing::outQuad));
        tweens.to(specialEnd2, fade(500, engine::easing::outQuad));
        auto last = fade(500, engine::easing::outQuad);
        last.onComplete = std::move(finish);
        tweens.to(specialMain, std::move(last));
        return;
    }
    tweens.to(normal, fade(500, engine::easing::outQuad));
    auto ring = fade(500, engine::easing::linear);
    ring.xScale = ring.yScale = 2 * scaleX;
    ring.onComplete = std::move(finish);
    tweens.to(bound, std::move(ring));
}

void MusicNote::showPressed() {
    if (!isLong()) return;
    specialMain->isVisible = true;
    specialEnd->isVisible = false;
}

// Example: a tail at -480 shortened by 100 px moves to -380; past the head it stops at 0, and the
// bar at width 0.
void MusicNote::shrinkTail(double length) {
    if (!isLong() || length <= 0) return;
    specialEnd2->y = static_cast<float>(std::min(0.0, specialEnd2->y + length));
    // The width is measured before scaling, so screen px are divided by the bar's scale: 100 px at
    // scale 0.5 take 200 off the width.
    const double width = specialLine->width() - length / barScale_;
    specialLine->setWidth(static_cast<float>(std::max(0.0, width)));
}

double MusicNote::tailY() const {
    return specialEnd2 ? specialEnd2->y : 0;
}

double MusicNote::barLength() const {
    return specialLine ? specialLine->width() * barScale_ : 0;
}
