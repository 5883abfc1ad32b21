/*
 * Builds the pause menu with its pieces out of sight, then moves them with tweens. Each piece is
 * filed in objects under its action name; show brings the pieces in, and a press runs through
 * onSelect to hide, whose done callback emits the event. That name ties a press to the piece that
 * flies to the centre. The button listeners and the delivery of the choice hold the menu weakly,
 * so they do not keep a dropped menu alive.
 */
#include "play/PausedUI.h"

#include "ZirvoUtils/KitMetrics.h"
#include "ZirvoUtils/TextureManager.h"
#include "frame/Application.h"
#include "play/PlayMetrics.h"

namespace {

engine::Tweens& tweens() {
    return engine::Runtime::get().tweens();
}

constexpr float kHidden = 0.01f;

}  // namespace

std::shared_ptr<PausedUI> PausedUI::create() {
    // build calls shared_from_this, which needs an owning shared_ptr, so its work cannot move into
    // the constructor.
    auto m = std::make_shared<PausedUI>();
    m->build();
    return m;
}

void PausedUI::build() {
    makeRoundButton(btnSongbook, "Songbook", "btn_icon_songbook.png", 0.25f);
    makeRoundButton(btnRestart, "Restart", "btn_icon_restart.png", 0.5f);
    makeRoundButton(btnResume, "Resume", "btn_icon_resume.png", 0.75f);
    makeChangeDifficulty();
}

void PausedUI::makeRoundButton(RoundButton& b, const std::string& action, const char* icon,
                               float share) {
    using zirvo::TextureManager;
    const float ds = designScale();
    b.button = zirvo::ActionButton::create(
        {.normal = TextureManager::getSprite("btn_icon_bg_outside.png"),
         .active = TextureManager::getSprite("btn_icon_bg_outside.png")});
    b.effectSprite = TextureManager::getSprite("btn_icon_bg_inside.png");
    b.effectSprite->alpha = 0;
    b.button->insert(b.effectSprite);
    b.button->insert(TextureManager::getSprite(icon));
    b.label = engine::Text::create(action, Application::get().appFont.medium, 26 * ds);
    b.label->y = 120 * ds;
    b.label->xScale = b.label->yScale = kHidden;
    b.label->alpha = 0;
    b.button->insert(b.label);
    // At a content width of 960 the shares 0.25, 0.5 and 0.75 give x 240, 480 and 720. The caption
    // is a child of the button and travels with it.
    b.button->x = share * zirvo::kit::contentWidth();
    b.button->y = -b.button->height();
    insert(b.button);
    objects[action] = b.button;

    // The glow swells while the finger is on the button.
    std::weak_ptr<PausedUI> weak = std::static_pointer_cast<PausedUI>(shared_from_this());
    const float rest = b.effectSprite->xScale;
    // b is captured by reference: it is a member of the menu, and it is touched only after the
    // lock succeeds. Cancelling the previous glow keeps a quick press and release from leaving two
    // tweens on one sprite. Scales are multiples of rest, so repeated touches do not add up.
    auto glowTo = [weak, &b, rest](float factor, float alpha) {
        auto self = weak.lock();
        if (!self) return;
        tweens().cancel(b.glow);
        b.glow = tweens().to(b.effectSprite, {.xScale = rest * factor,
                                              .yScale = rest * factor,
                                              .alpha = alpha,
                                              .time = 150,
                                              .easing = engine::easing::inQuad});
    };
    b.button->addEventListener("onTouchIn",
                               [glowTo](const zirvo::WidgetEvent&) { glowTo(1.25f, 1); });
    b.button->addEventListener("onTouchOut", [glowTo](const zirvo::WidgetEvent&) { glowTo(1, 0); });
    b.button->addEventListener("performAction", [weak, action](const zirvo::WidgetEvent&) {
        if (auto self = weak.lock()) self->onSelect(action);
    });
}

void PausedUI::makeChangeDifficulty() {
    using zirvo::TextureManager;
    const float ds = designScale();
    auto star = TextureManager::getSprite("btn_change_difficulty_star.png");
    btnChangeDifficulty = zirvo::ActionZoomButton::create(
        {.normal = TextureManager::getSprite("btn_change_difficulty_bg.png"),
         .text = "Change Difficulty",
         .font = Application::get().appFont.medium,
         .fontSize = 26 * ds,
         .label = star});
    if (auto text = btnChangeDifficulty->text) {
        // Sets star and text side by side with the pair centred. With a text 200 wide, a star 40
        // wide and ds 1, the star sits at -105 and the text at 25: they span -125 to -85 and -75
        // to 125, a gap of 10.
        const float textWidth = text->contentBounds().width();
        const float starWidth = star->contentBounds().width();
        star->x = -(textWidth / 2 + 5 * ds);
        text->x = starWidth / 2 + 5 * ds;
        text->y = 3 * ds;
    }
    // show and hide scale this group, not the button inside it, so the group is the piece filed in
    // objects.
    groupChangeDiff = engine::Group::create();
    groupChangeDiff->insert(btnChangeDifficulty);
    groupChangeDiff->x = zirvo::kit::contentWidth() / 2;
    groupChangeDiff->y = zirvo::kit::contentHeight() - 90 * ds;
    groupChangeDiff->xScale = groupChangeDiff->yScale = kHidden;
    groupChangeDiff->alpha = 0;
    insert(groupChangeDiff);
    objects["ChangeDifficulty"] = groupChangeDiff;
    std::weak_ptr<PausedUI> weak = std::static_pointer_cast<PausedUI>(shared_from_this());
    btnChangeDifficulty->addEventListener("performAction", [weak](const zirvo::WidgetEvent&) {
        if (auto self = weak.lock()) self->onSelect("ChangeDifficulty");
    });
}

void PausedUI::onSelect(const std::string& action) {
    if (chosen_) return;
    // Set before hide starts, so a second press during the flight is dropped. Nothing clears it
    // again: another choice needs a new menu.
    chosen_ = true;
    std::weak_ptr<PausedUI> weak = std::static_pointer_cast<PausedUI>(shared_from_this());
    hide(action, [weak, action] {
        if (auto self = weak.lock()) self->events.onSelect.emit({action});
    });
}

void PausedUI::show(Done done) {
    const float centre = zirvo::kit::contentHeight() / 2;
    std::weak_ptr<PausedUI> weak = std::static_pointer_cast<PausedUI>(shared_from_this());
    auto grow = [](const engine::ObjectPtr& o, Done then, engine::EasingFunction curve) {
        tweens().to(o, {.xScale = 1,
                        .yScale = 1,
                        .alpha = 1,
                        .time = 200,
                        .easing = curve,
                        .onComplete = std::move(then)});
    };
    auto drop = [&](RoundButton& b, double delay, Done then) {
        std::weak_ptr<engine::Text> label = b.label;
        tweens().to(b.button, {.y = centre,
                               .time = 400,
                               .delay = delay,
                               .easing = engine::easing::outQuad,
                               .onComplete = [label, grow, then] {
                                   if (auto l = label.lock()) grow(l, then, engine::easing::linear);
                               }});
    };
    // Each drop takes 400 ms and the starts are 100 ms apart, so Resume lands at 600 ms, its
    // caption is full at 800 and "Change Difficulty" at 1000. Only this last chain carries done;
    // if the menu is gone by the time Resume's caption has grown, done is not called.
    drop(btnSongbook, 0, {});
    drop(btnRestart, 100, {});
    drop(btnResume, 200, [weak, grow, done] {
        auto self = weak.lock();
        if (!self) return;
        grow(self->groupChangeDiff, done, engine::easing::outQuad);
    });
}

void PausedUI::hide(const std::string& action, Done done) {
    const float cx = zirvo::kit::contentWidth() / 2, cy = zirvo::kit::contentHeight() / 2;
    for (const auto& [name, piece] : objects) {
        if (name == action) {
            tweens().to(piece, {.x = cx,
                                .y = cy,
                                .time = 500,
                                .delay = 100,
                                .easing = engine::easing::outQuad,
                                .onComplete = done});
        } else {
            // These are gone at 500 ms, before the chosen piece lands at 600.
            tweens().to(piece, {.xScale = kHidden,
                                .yScale = kHidden,
                                .alpha = 0,
                                .time = 500,
                                .easing = engine::easing::outQuad});
        }
    }
    // With no piece under this name no tween carries done, so it is called at once, while the
    // other pieces are still shrinking.
    if (!objects.count(action) && done) done();
}
