/*
 * Builds the glow ring and its rating text, and runs two independent motions on them. The turn is
 * driven by a frame listener between start and stop and changes only rotation; the beat is driven
 * by tweens and changes only scale and the text's alpha, so the two can overlap. The tweens'
 * handles are kept so that a new beat can cut off the previous one. Callbacks hold weak pointers,
 * so they do nothing once the effect is gone.
 */
#include "play/BeatEffect.h"

#include <cmath>

#include "ZirvoUtils/FrameListener.h"
#include "ZirvoUtils/TextureManager.h"
#include "frame/Application.h"
#include "play/PlayMetrics.h"

namespace {

engine::Tweens& tweens() {
    return engine::Runtime::get().tweens();
}

}  // namespace

std::shared_ptr<BeatEffect> BeatEffect::create() {
    auto b = std::make_shared<BeatEffect>();
    const float ds = designScale();
    b->effectGroup = engine::Group::create();
    b->insert(b->effectGroup);
    b->textStatus = engine::Text::create("100%", Application::get().appFont.medium, 32 * ds);
    b->textStatus->x = 5 * ds;
    b->textStatus->isVisible = false;
    b->insert(b->textStatus);
    return b;
}

BeatEffect::~BeatEffect() {
    if (frame_) frame_->remove();
}

void BeatEffect::createEffect() {
    const float radius = 60 * designScale();
    for (int i = 1; i <= 10; ++i) {
        auto glow = zirvo::TextureManager::getSprite("glow_not_tim.png");
        glow->xScale *= 0.5f;
        glow->yScale *= 0.5f;
        glow->alpha = 0.3f;
        // Ten steps of 36 degrees close the circle. The second sprite, i = 2, sits at 36 degrees:
        // x = 60 cos 36 = 48.5 and y = 60 sin 36 = 35.3 design units.
        const double angle = (i - 1) * 36 * 3.14159265358979 / 180;
        glow->x = static_cast<float>(radius * std::cos(angle));
        glow->y = static_cast<float>(radius * std::sin(angle));
        effectGroup->insert(glow);
    }
}

void BeatEffect::normalBeat(const std::optional<BeatEvent>& event) {
    if (event) {
        if (event->message && !event->message->empty())
            textStatus->setText(*event->message);
        else
            textStatus->setText(std::to_string(event->accuracy.value_or(0)) + "%");
        textStatus->isVisible = true;
        // The old fade has to go before alpha and scale are set back, or it would go on pulling
        // the text towards its own end values.
        tweens().cancel(textAnimation_);
        textStatus->alpha = 1;
        textStatus->xScale = textStatus->yScale = 0.5f;
        textAnimation_ = tweens().to(textStatus, {.xScale = 1,
                                                  .yScale = 1,
                                                  .alpha = 0,
                                                  .time = 1000,
                                                  .easing = engine::easing::outQuad});
    }
    // The handle covers whichever half of the pulse is running, growing or settling. The scale is
    // not set back, so quick beats swell from the size the ring has at that moment.
    tweens().cancel(pulse_);
    std::weak_ptr<BeatEffect> weak = std::static_pointer_cast<BeatEffect>(shared_from_this());
    pulse_ = tweens().to(
        effectGroup,
        {.xScale = 1.2,
         .yScale = 1.2,
         .time = 100,
         .easing = engine::easing::inQuad,
         .onComplete = [weak] {
             auto self = weak.lock();
             if (!self) return;
             self->pulse_ = tweens().to(
                 self->effectGroup,
                 {.xScale = 1, .yScale = 1, .time = 300, .easing = engine::easing::outQuad});
         }});
}

void BeatEffect::start() {
    if (frame_) frame_->remove();
    // Starting the clock here gives the first frame a real time step and leaves out the time spent
    // stopped.
    lastFrame_ = engine::Runtime::get().now();
    std::weak_ptr<BeatEffect> weak = std::static_pointer_cast<BeatEffect>(shared_from_this());
    frame_ = zirvo::FrameListener::add([weak](const engine::FrameEvent& e) {
        if (auto self = weak.lock()) self->onFrame(e);
    });
}

void BeatEffect::stop() {
    if (frame_) frame_->remove();
    frame_.reset();
}

void BeatEffect::onFrame(const engine::FrameEvent& e) {
    const double dt = lastFrame_ ? e.time - *lastFrame_ : 0;
    lastFrame_ = e.time;
    // Degrees for this frame: 1000 ms gives 50, a 16 ms frame 0.8.
    const float turn = static_cast<float>(dt / 20);
    effectGroup->rotation += turn;
    // Each sprite turns back by what the group turned, so it travels round the circle while its
    // picture keeps its own orientation.
    for (const auto& glow : effectGroup->children())
        glow->rotation -= turn;
}
