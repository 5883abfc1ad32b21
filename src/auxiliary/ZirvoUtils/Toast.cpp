/*
 * Builds a toast's view and plays it as a task of one shared queue. Toast::show adds the task;
 * once it runs, it creates a ToastView, puts it on the overlay and hands it the queue's
 * completion. The view carries that completion through its fade-in and fade-out and calls it at
 * the end, which is what marks the task as done.
 */
#include "auxiliary/ZirvoUtils/Toast.h"

#include <ctime>

#include "ZirvoUtils/KitMetrics.h"
#include "ZirvoUtils/Queue.h"
#include "ZirvoUtils/environment.h"
#include "engine/platform/App.h"
#include "engine/runtime/Runtime.h"

namespace zirvo {

namespace {

// Returned by reference so that reset() can put a new queue in the same place.
std::unique_ptr<Queue>& queue() {
    static std::unique_ptr<Queue> q = std::make_unique<Queue>();
    return q;
}

}  // namespace

std::shared_ptr<ToastView> ToastView::create(const ToastParams& params) {
    const float ds = kit::deviceScale();
    const float width = kit::contentWidth();
    auto t = std::make_shared<ToastView>();
    t->visibleTime = params.time;
    const float size = 32 * ds;
    t->text = engine::Text::create(params.message, kSystemFont, size);
    // The text is first built on one line to measure it, then rebuilt with a wrap width if too
    // wide. On a content width of 1000, a 900 wide text wraps at 800.
    if (t->text->width() > 0.8f * width) {
        t->text = engine::Text::create(params.message, kSystemFont, size, 0.8f * width);
        t->text->align = engine::TextAlign::Center;
    }
    if (params.textColor) t->text->fill = *params.textColor;
    registerSlicedImage(kBackground, 0.25f, 0.25f, 0.25f, 0.25f, true);
    // Sized from the final text, so this has to follow the wrapping.
    t->bg = newSlicedImage(kBackground,
                           {.w = t->text->width() + 80 * ds, .h = t->text->height() + 80 * ds});
    t->insert(t->bg);
    t->insert(t->text);
    t->text->x = t->text->y = 0;
    // With a content height of 1000 and a plate 100 high, the centre goes to y 800.
    t->position = params.position ? *params.position
                                  : kit::contentHeight() - 2 * t->bg->contentBounds().height();
    t->x = width / 2;
    t->y = t->position;
    t->isVisible = false;
    return t;
}

void ToastView::show(std::function<void()> callback) {
    alpha = 0.01f;
    isVisible = true;
    y = position;
    auto self = std::static_pointer_cast<ToastView>(shared_from_this());
    std::weak_ptr<ToastView> weak = self;
    engine::TweenParams in;
    in.alpha = 1;
    in.time = kFadeInMs;
    in.onComplete = [weak, callback] {
        auto t = weak.lock();
        if (!t) return;
        auto& tweens = engine::Runtime::get().tweens();
        engine::TweenParams out;
        out.alpha = 0;
        out.delay = t->visibleTime;
        out.time = kFadeOutMs;
        // The plate fades as well as the whole toast, so it goes first.
        tweens.to(t->bg, out);
        // Set only after the plate's tween was started, so that the completion belongs to the fade
        // of the whole toast alone.
        out.onComplete = [weak, callback] {
            if (callback) callback();
            if (auto t = weak.lock()) t->removeSelf();
        };
        tweens.to(t, out);
    };
    engine::Runtime::get().tweens().to(self, in);
}

void Toast::show(const std::string& message) {
    const std::string id = "showToast_" + std::to_string(std::time(nullptr));
    queue()->addTask(
        [message](Queue::Completion done) {
            auto view = ToastView::create({.message = message});
            if (auto* app = engine::App::current()) app->stage().overlay()->insert(view);
            view->show(std::move(done));
        },
        {}, id);
}

void Toast::reset() {
    queue() = std::make_unique<Queue>();
}

}  // namespace zirvo
