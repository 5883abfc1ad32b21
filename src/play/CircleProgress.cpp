/*
 * Draws a level as a radial wipe over an empty ring and moves it at once or frame by frame. fill
 * and fillDown either store the value directly or hand an animation record to begin, and a frame
 * listener then advances the level until the target is reached. The record says what is being
 * animated and the listener says whether it is running, so a pause drops only the listener.
 * Replacing or resetting an animation discards its callback uncalled.
 */
#include "play/CircleProgress.h"

#include <algorithm>

#include "ZirvoUtils/FrameListener.h"
#include "ZirvoUtils/ZirvoUtils.h"
#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"

namespace {

double now() {
    return engine::Runtime::get().now();
}

std::shared_ptr<engine::Image> ring(const std::string& file, float scale,
                                    const std::optional<engine::Color>& tint) {
    auto image = zirvo::newImage("gfx/images/hd/" + file);
    if (!image) {
        engine::logWarning("progress ring: cannot read " + file);
        // An unreadable picture is replaced by an empty image, so the rest of the class can use
        // both rings without null checks.
        image = engine::Image::create("", 0, 0);
    }
    image->xScale = image->yScale = scale;
    if (tint) image->fill = *tint;
    return image;
}

}  // namespace

std::shared_ptr<CircleProgress> CircleProgress::create(const CircleProgressParams& params) {
    auto c = std::make_shared<CircleProgress>();
    c->build(params);
    return c;
}

CircleProgress::~CircleProgress() {
    if (frame_) frame_->remove();
}

void CircleProgress::build(const CircleProgressParams& params) {
    continuous = params.continuous;
    empty = ring(params.imageEmpty, params.scale, params.emptyColor);
    bg = ring(params.imageFull, params.scale, params.fullColor);
    // The wipe shows the part swept clockwise from twelve o'clock, so the
    // full ring needs no turn to fill that way.
    bg->radialWipe = engine::RadialWipe{0};
    bg->isVisible = false;
    insert(empty);
    insert(bg);
}

void CircleProgress::showLevel(double level) {
    // Only the shown level is clamped; percent keeps the value as given. A fill to 1.2 shows a
    // full ring, and a later continuous fill starts from 1.2.
    shown_ = std::clamp(level, 0.0, 1.0);
    bg->radialWipe = engine::RadialWipe{static_cast<float>(shown_)};
}

void CircleProgress::fill(double value, std::optional<double> step, std::optional<double> duration,
                          Done done) {
    bg->isVisible = true;
    if (!duration || *duration <= 0) return setAtOnce(value, std::move(done));
    const double from = continuous ? percent.value_or(0) : 0;
    // The rate is in level per ms. Continuous from 0.25 to 0.75 in 500 ms gives 0.001, so a 16 ms
    // frame adds 0.016.
    begin({value, (value - from) / *duration, step, false, std::move(done), now()}, from);
}

void CircleProgress::fillDown(double value, std::optional<double> duration, Done done) {
    // Without a duration as fill does: stored, and called back.
    if (!duration || *duration <= 0) return setAtOnce(value, std::move(done));
    const double from = percent.value_or(0);
    // The rate comes out negative when going down: from 0.8 to 0.2 in 300 ms it is -0.002 per ms.
    begin({value, -(from - value) / *duration, std::nullopt, true, std::move(done), now()}, from);
}

void CircleProgress::setAtOnce(double value, Done done) {
    // Stopping first keeps a running animation from overwriting the value on its next frame.
    stopAnimation();
    showLevel(value);
    percent = value;
    if (done) done();
}

void CircleProgress::begin(Animation a, double from) {
    stopAnimation();
    showLevel(from);
    percent = from;
    anim_ = std::move(a);
    resumeEffect();
}

void CircleProgress::stopAnimation() {
    anim_.reset();
    if (frame_) frame_->remove();
    frame_.reset();
}

// Only the stored level is forgotten; the wipe stays as drawn until the next fill.
void CircleProgress::reset() {
    stopAnimation();
    percent.reset();
}

void CircleProgress::pauseEffect() {
    if (frame_) frame_->remove();
    frame_.reset();
}

void CircleProgress::resumeEffect() {
    // Does nothing without an animation, or when one is already running, so a repeated resume
    // cannot add a second listener.
    if (!anim_ || frame_) return;
    // Restarting the clock keeps the paused time out of the next step, which would otherwise make
    // the level jump.
    anim_->last = now();
    std::weak_ptr<CircleProgress> weak =
        std::static_pointer_cast<CircleProgress>(shared_from_this());
    frame_ = zirvo::FrameListener::add([weak](const engine::FrameEvent&) {
        if (auto self = weak.lock()) self->onFrame();
    });
}

void CircleProgress::onFrame() {
    if (!anim_) return;
    if (isDestroyed()) {
        stopAnimation();
        return;
    }
    const double t = now();
    const double dt = t - anim_->last;
    anim_->last = t;
    double level = percent.value_or(0);
    // A step is added once per frame whatever the time passed, so its speed follows the frame
    // rate.
    level += anim_->step ? *anim_->step : anim_->rate * dt;
    const bool reached = anim_->down ? level <= anim_->target : level >= anim_->target;
    // Overshoot is cut to the target. With step 0.1 from 0 to 0.25 the frames give 0.1, 0.2 and
    // then 0.25 instead of 0.3.
    if (reached) level = anim_->target;
    showLevel(level);
    percent = level;
    if (!reached) return;
    // The callback is moved out because stopAnimation destroys the record holding it. It runs
    // last, so it may start another fill without that one being stopped here.
    Done done = std::move(anim_->done);
    stopAnimation();
    if (done) done();
}

void CircleProgress::zoomIn(Done done) {
    if (isDestroyed()) return;
    std::weak_ptr<engine::DisplayObject> weak = shared_from_this();
    auto& tweens = engine::Runtime::get().tweens();
    tweens.to(shared_from_this(), {.xScale = 1.2,
                                   .yScale = 1.2,
                                   .time = 350,
                                   .easing = engine::easing::outQuad,
                                   .onComplete = [weak, done] {
                                       // If the ring has gone by the end of the growing half, the
                                       // chain stops and done is not called.
                                       auto self = weak.lock();
                                       if (!self) return;
                                       engine::Runtime::get().tweens().to(
                                           self, {.xScale = 1,
                                                  .yScale = 1,
                                                  .time = 150,
                                                  .easing = engine::easing::outQuad,
                                                  .onComplete = done});
                                   }});
}
