/*
 * Runs one play of a song, from building the view to handing over the result. Entering loads the
 * song and starts the note lane; finger presses go to the lane, and its score and miss events come
 * back as points, combo, stars and beat effects. Pausing stops the lane and slides the view down
 * to uncover a menu, whose choice resumes, restarts or leaves. When the lane reports the end,
 * fireworks run first, then the result or the song book follows. Timers and scene-bound callbacks
 * check a shared alive flag, which leaving the scene clears.
 */
#include "play/KeylarkScreen.h"

#include <algorithm>
#include <cmath>

#include "ZirvoUtils/ManagedTimers.h"
#include "ZirvoUtils/TextureManager.h"
#include "engine/platform/App.h"
#include "frame/Application.h"
#include "frame/TouchBlocker.h"
#include "play/BeatEffect.h"
#include "play/CircleProgress.h"
#include "play/EffectComet.h"
#include "play/EffectFirework.h"
#include "play/IngameBackground.h"
#include "play/PlayMetrics.h"
#include "play/Sky.h"
#include "play/SongProgress.h"
#include "play/StarScore.h"
#include "play/WaterWave.h"

namespace {

constexpr float kWaterHeight = 150;
constexpr double kSlideMs = 500;

engine::Tweens& tweens() {
    return engine::Runtime::get().tweens();
}

// Kept outside the screen object, so a report set before the scene exists is there when it enters.
KeylarkScreen::TutorialReport& report() {
    static KeylarkScreen::TutorialReport r;
    return r;
}

void setMultitouch(bool on) {
    if (auto* app = engine::App::current()) app->input().setMultitouch(on);
}

// A borrowed pointer that may be null, so each caller checks it.
Sky* sky() {
    return Application::get().sky.get();
}

// A copy of a picture or text standing at (x, y) with the scale (sx, sy):
// it starts at `from` times that scale and transparent, and shrinks onto it
// as it becomes opaque; then it goes.
void landCopy(const engine::ObjectPtr& copy, float x, float y, float sx, float sy, float from) {
    copy->x = x;
    copy->y = y;
    // With a factor of 4 and a resting scale of 0.5, the copy starts at 2 and shrinks to 0.5.
    copy->xScale = from * sx;
    copy->yScale = from * sy;
    // Weak, so the callback does not itself keep the copy alive.
    std::weak_ptr<engine::DisplayObject> weak = copy;
    tweens().to(copy, {.xScale = sx,
                       .yScale = sy,
                       .alpha = 1,
                       .time = 500,
                       .easing = engine::easing::inQuad,
                       .onComplete = [weak] {
                           if (auto c = weak.lock()) c->removeSelf();
                       }});
}

}  // namespace

void KeylarkScreen::setTutorialReport(TutorialReport r) {
    report() = std::move(r);
}

KeylarkScreen::KeylarkScreen() {
    // The back key never leaves the play screen.
    onKeyEvent = [] { return true; };
}

KeylarkScreen::~KeylarkScreen() {
    *alive_ = false;
    // Covers a scene destroyed without being exited; after exitScene() the list is already empty.
    for (auto h : timers_)
        zirvo::timer::cancel(h);
}

std::function<void()> KeylarkScreen::guarded(std::function<void()> fn) {
    // Two cases are caught: the lock fails once the screen is destroyed, and the flag is false
    // once it has been exited but still exists. The function usually captures this, so it must not
    // run in either case.
    return [alive = std::weak_ptr<bool>(alive_), fn = std::move(fn)] {
        auto a = alive.lock();
        if (a && *a && fn) fn();
    };
}

engine::TimerHandle KeylarkScreen::after(double ms, std::function<void()> fn) {
    auto h = zirvo::timer::performWithDelay(ms, guarded(std::move(fn)));
    // Remembered so that exitScene() and the destructor can cancel it.
    timers_.push_back(h);
    return h;
}

// Gives the multiplier and how full the ring is on the way to the next one. A chain of 9 gives x1
// and 0.9, 10 gives x2 and an empty ring, 20 gives x2 and 0.5, 45 gives x3 and 0.5; from 60 on it
// stays x4 and full.
std::pair<int, double> KeylarkScreen::comboOf(int c) {
    if (c >= 60) return {4, 1};
    if (c >= 30) return {3, (c - 30) / 30.0};
    if (c >= 10) return {2, (c - 10) / 20.0};
    return {1, c / 10.0};
}

// ---- building the view

void KeylarkScreen::createScene(const StoryboardEvent&) {
    const VisibleArea a = visibleArea();
    const float ds = designScale();
    auto& v = *view();

    scenery = IngameBackground::create();
    // The resting bounds are used because the parts are still shrunk at this point.
    const engine::Bounds rest = scenery->restBounds;
    // Fits the scenery to the screen's width; an empty layout keeps a scale of 1 and avoids a
    // division by zero.
    const float s = rest.width() > 0 ? a.W / rest.width() : 1;
    scenery->xScale = scenery->yScale = s;
    // The island's foot goes 20 design units below the water's upper edge, where the water,
    // inserted later, covers it; the other sceneries end exactly at that edge.
    const float lift = (scenery->name == BackgroundIsland::kName ? 130 : kWaterHeight) * ds;
    if (!rest.empty()) {
        scenery->x = a.ox - rest.xMin * s;
        // With a.oy 0, a height of 1000, a lift of 150, yMax 500 and s 2, y becomes -150, which
        // puts the lower edge at -150 + 1000 = 850.
        scenery->y = a.oy + a.H - lift - rest.yMax * s;
    }
    v.insert(scenery);

    beat = BeatEffect::create();
    beat->createEffect();
    beat->start();
    beat->x = a.ox + 0.25f * a.W;
    beat->y = a.oy + 0.4f * a.H;
    v.insert(beat);

    WaterWaveParams waves{
        {{"wave1.png", 0.75}, {"wave2.png", -0.75}, {"wave3.png", 1}, {"wave4.png", -1}},
        kWaterHeight * ds,
        engine::Color{32 / 255.0f, 145 / 255.0f, 170 / 255.0f, 0.95f}};
    water = WaterWave::create(waves);
    water->x = a.ox + a.W / 2;
    water->y = a.oy + a.H - static_cast<float>(waves.height) / 2;
    v.insert(water);

    touch = TouchReceiver::create({.left = 0, .top = 0, .width = a.W, .height = a.H});
    touch->initTouch();
    touch->events.fingerPress.connect([this](const FingerPressEvent& e) { fingerPress(e); });
    v.insert(touch);

    lane = NotesRhythm::create({0.5 * a.H / 1000, a.H});
    // The lane's origin lies on the water's upper edge.
    lane->y = a.oy + a.H - kWaterHeight * ds;
    lane->events.onScore.connect([this](const ScoreEvent& e) { onScore(e); });
    lane->events.onMiss.connect([this](const MissEvent& e) { onMiss(e); });
    lane->events.progressChange.connect([this](const ProgressEvent& e) { progressChange(e); });
    lane->events.playComplete.connect([this] { playComplete(); });
    v.insert(lane);

    buildSongBox();

    comet = EffectComet::create({9000});
    // The comet is placed in the sky and not in this view, so it does not go with the scene;
    // didExitScene() calls removeEff() for it. The minimum keeps the index valid when the sky has
    // no children.
    if (auto* s = sky()) s->insert(std::min<std::size_t>(1, s->numChildren()), comet);

    // The ring lies over the end of the score's plate.
    buildCombo();
    // Measures the combo group to place itself, so the combo has to be built first and is raised
    // again afterwards.
    buildScore();
    comboGroup->toFront();

    progressBar = SongProgress::create();
    progressBar->y = a.H - 4 * ds;
    v.insert(progressBar);
}

void KeylarkScreen::buildSongBox() {
    using zirvo::TextureManager;
    const VisibleArea a = visibleArea();
    const float ds = designScale();
    const auto& fonts = Application::get().appFont;
    songBox = engine::Group::create();
    auto box = TextureManager::getSprite("score_background.png");
    pauseButton =
        zirvo::ActionZoomButton::create({.normal = TextureManager::getSprite("bt_pause.png")});
    const engine::Bounds b = pauseButton->contentBounds();
    pauseButton->x = a.ox + 20 * ds + b.width() / 2;
    pauseButton->y = a.oy + 10 * ds + b.height() / 2;
    const float right = pauseButton->x + b.width() / 2;
    const float boxWidth = box->contentBounds().width();
    // Puts the plate's centre 3/7 of its width right of the button, so its left end reaches 1/14
    // of the width under it: 10 for a width of 140. The button is inserted later and covers that
    // end.
    box->x = right + 3.0f / 7.0f * boxWidth;
    box->y = pauseButton->y;
    // Kept in a field because willEnterScene() places the texts at it again.
    textEdge_ = right + 16 * ds;
    titleText = engine::Text::create("", fonts.medium, 22 * ds);
    artistText = engine::Text::create("", fonts.regular, 18 * ds);
    titleText->fill = {1, 0.96f, 0.86f, 1};
    artistText->fill = {0.78f, 0.84f, 1, 0.9f};
    for (auto& t : {titleText, artistText}) {
        t->anchorX = 0;
        t->x = textEdge_;
    }
    titleText->y = box->y - 13 * ds;
    artistText->y = box->y + 15 * ds;
    songBox->insert(box);
    songBox->insert(pauseButton);
    songBox->insert(titleText);
    songBox->insert(artistText);
    pauseButton->addEventListener("performAction", [this](const zirvo::WidgetEvent&) { pause(); });
    if (Application::get().inTutorial) pauseButton->setEnabled(false);
    view()->insert(songBox);
}

void KeylarkScreen::buildCombo() {
    const VisibleArea a = visibleArea();
    const float ds = designScale();
    comboGroup = engine::Group::create();
    comboRing = CircleProgress::create({.continuous = true,
                                        .imageFull = "combo_full.png",
                                        .imageEmpty = "combo_empty.png",
                                        .scale = ds});
    multiplierText = engine::Text::create("x1", Application::get().appFont.medium, 24 * ds);
    comboGroup->insert(comboRing);
    comboGroup->insert(multiplierText);
    // Measured while the group still stands at the origin, so these are local bounds. With a.ox 0,
    // a width of 800, ds 1 and xMax 40, x becomes 750 and the right edge lands at 790, 10 from the
    // border.
    const engine::Bounds b = comboGroup->contentBounds();
    comboGroup->x = a.ox + a.W - 10 * ds - b.xMax;
    comboGroup->y = a.oy + 10 * ds - b.yMin;
    view()->insert(comboGroup);
}

void KeylarkScreen::buildScore() {
    using zirvo::TextureManager;
    const float ds = designScale();
    const engine::Bounds combo = comboGroup->contentBounds();
    const engine::Bounds ring = comboRing->contentBounds();
    scoreGroup = engine::Group::create();
    auto plate = TextureManager::getSprite("score_background.png");
    // The same picture as in the song box, mirrored for the right side.
    plate->xScale = -plate->xScale;
    scoreGroup->insert(plate);
    scoreGroup->x = (combo.xMin + combo.xMax) / 2 - 1.65f * combo.width();
    scoreGroup->y = (combo.yMin + combo.yMax) / 2;
    // The ring's bounds are in outer coordinates; subtracting the group's x makes the edge local.
    // A ring starting at 700 with ds 1 and the group at 500 gives 184.
    const float edge = ring.xMin - 16 * ds - scoreGroup->x;  // the score edge, local
    const float height = plate->contentBounds().height();

    scoreText = engine::Text::create("0", Application::get().appFont.medium, 30 * ds);
    // Anchored at the right end, so a longer number grows to the left, away from the ring.
    scoreText->anchorX = 1;
    scoreText->x = edge;
    scoreText->y = -10 * ds;
    scoreText->fill = {1, 0.96f, 0.86f, 1};
    scoreGroup->insert(scoreText);
    for (int i = 1; i <= 3; ++i) {
        auto star = StarScore::create(TextureManager::getSprite("star_inactive.png"),
                                      TextureManager::getSprite("star_active.png"));
        const float w = star->contentBounds().width();
        // Right ends are spaced 25 design units apart: the third star ends at edge + 3, the second
        // at edge - 22, the first at edge - 47. Half the width turns the end into the centre.
        star->x = edge + 3 * ds - 25 * ds * float(3 - i) - w / 2;
        star->y = 0.3f * height;
        scoreGroup->insert(star);
        stars[std::size_t(i - 1)] = star;
    }
    view()->insert(scoreGroup);
}

// ---- entering and leaving

void KeylarkScreen::willEnterScene(const StoryboardEvent& e) {
    const auto params = readParams<PlayParams>(e.params);
    lane->autoPlay = false;
    touch->isVisible = true;
    tutorial = false;
    if (params.preview) {
        inPreview = true;
        lane->autoPlay = true;
        touch->isVisible = false;
    }
    if (!params.songData) {
        // Only noted here; enterScene() does the leaving once the scene is in place.
        noSong_ = true;
        return;
    }
    songData = params.songData;
    titleText->setText(songData->title);
    artistText->setText(songData->artist);
    titleText->x = artistText->x = textEdge_;
    tutorial = songData->tutorial.value_or(false);
    if (tutorial) {
        // Song box and beat effect stay hidden until closeTutorial() brings them back.
        songBox->alpha = 0;
        pauseButton->setEnabled(false);
        beat->isVisible = false;
    }
    // A missing difficulty counts as 0. The maximum can be empty, which addPoints() and
    // playComplete() pass on as no maximum.
    maxScore = lane->getMaxScore(*songData, songData->difficult.value_or(0));
    lane->loadSong(*songData);
    // The lane has said why (its alert); the play cannot go on.
    if (!lane->data) noSong_ = true;
    totalScore = 0;
    scoreGain = 1;
    chain = 0;
}

void KeylarkScreen::enterScene(const StoryboardEvent&) {
    if (noSong_) {
        leaveForSongBook(kSlideMs);
        return;
    }
    setMultitouch(true);
    water->start();
    scenery->show();
    if (tutorial) {
        tutorialCompleted = false;
        tutorialMessageIndex = 1;
        tutorialCall();
        // Gives the first text a second before notes come; a play that has finished by then is not
        // started again.
        after(1000, [this] {
            if (!finished) lane->start();
        });
        if (report().begin) report().begin();
    } else {
        lane->start();
    }
}

void KeylarkScreen::exitScene(const StoryboardEvent&) {
    *alive_ = false;
    for (auto h : timers_)
        zirvo::timer::cancel(h);
    timers_.clear();
    // Comes after the flag and the timers, so no delayed start can reach the lane once its song is
    // gone.
    lane->unloadSong();
    water->stop();
    beat->stop();
    setMultitouch(false);
    // Leaving during a slide means its guarded end callback will not run, and that callback would
    // have released the touches.
    if (blocking_) block(false);
}

void KeylarkScreen::block(bool on) {
    blocking_ = on;
    setDisableTouch(on);
}

void KeylarkScreen::didExitScene(const StoryboardEvent&) {
    comet->removeEff();
    // The show has a layer of its own outside this view, so it would go on after the scene. It is
    // touched only if this play started it.
    if (fireworksStarted) EffectFirework::get().cleanUp();
    Storyboard::get().removeScene(kName);
}

// ---- judging

void KeylarkScreen::fingerPress(const FingerPressEvent& e) {
    lane->fingerPress(e);
}

void KeylarkScreen::progressChange(const ProgressEvent& e) {
    progressBar->setProgress(e.progress);
}

void KeylarkScreen::onScore(const ScoreEvent& e) {
    beat->normalBeat(BeatEvent{e.message, e.accuracy});
    // Uses the multiplier from before this hit and drops the fraction: size 3, accuracy 9 and gain
    // 2 give 54 / 10 = 5 points. The tenth hit in a row therefore still counts at x1, the eleventh
    // at x2.
    const std::int64_t points = std::int64_t(e.size) * e.accuracy * scoreGain / 10;
    if (points > 0) addPoints(points);
    ++chain;
    const auto [gain, level] = comboOf(chain);
    // Set on each hit, while the text and its zoom below change only when a new multiplier is
    // reached.
    comboRing->fill(level, std::nullopt, 400);
    if (gain != scoreGain) {
        scoreGain = gain;
        multiplierText->setText("x" + std::to_string(gain));
        zoomMultiplier();
    }
    // Each scored note moves the tutorial on until its last text has been shown.
    if (tutorial && !tutorialCompleted) tutorialCall();
}

void KeylarkScreen::addPoints(std::int64_t points) {
    totalScore += points;
    std::optional<double> maximum;
    if (maxScore) maximum = double(*maxScore);
    const auto r = Application::getReachedStar(double(totalScore), maximum);
    // Stars are lit only for a difficulty above 0 and when the star value is known.
    if (songData && songData->difficult.value_or(0) > 0 && r && *r >= 1) {
        const int k = static_cast<int>(std::floor(*r));
        // A value of 2.7 counts as star 2. scoreInStar holds the highest star so far, so further
        // hits at the same level do not repeat the animation.
        if (k > scoreInStar) {
            scoreInStar = k;
            lightStar(k);
        }
    }
    scoreText->setText(std::to_string(totalScore));
}

void KeylarkScreen::lightStar(int k) {
    const auto& star = stars.at(std::size_t(k - 1));
    star->isActive(true);
    auto copy = zirvo::TextureManager::getSprite("star_active.png");
    copy->alpha = 0.1f;
    scoreGroup->insert(copy);
    landCopy(copy, star->x, star->y, copy->xScale, copy->yScale, 4);
}

void KeylarkScreen::zoomMultiplier() {
    // Copies the current text, so callers must set the new multiplier before calling this. The
    // original stays in place and only the copy moves.
    auto copy = engine::Text::create(multiplierText->text(), multiplierText->font(),
                                     multiplierText->fontSize());
    copy->fill = multiplierText->fill;
    copy->alpha = 0;
    comboGroup->insert(copy);
    landCopy(copy, multiplierText->x, multiplierText->y, multiplierText->xScale,
             multiplierText->yScale, 3);
}

void KeylarkScreen::onMiss(const MissEvent& e) {
    // A miss costs the chain and the multiplier, not points already won.
    chain = 0;
    scoreGain = 1;
    multiplierText->setText("x1");
    zoomMultiplier();
    comboRing->fillDown(0, 200);
    // A miss without a message resets the combo but shows no beat effect.
    if (e.message) beat->normalBeat(BeatEvent{e.message, std::nullopt});
}

// ---- the tutorial texts

void KeylarkScreen::tutorialCall() {
    // One call uses up to two texts, this one and another 1500 ms later.
    showTutorialText();
    after(1500, [this] { showTutorialText(); });
}

void KeylarkScreen::showTutorialText() {
    // The index is 1-based and moves on with each text; surplus calls from later notes or timers
    // end here.
    if (tutorialMessageIndex > int(tutorialMessages.size())) return;
    const int index = tutorialMessageIndex++;
    const VisibleArea a = visibleArea();
    const float ds = designScale();
    if (!tutorialText) {
        tutorialText = engine::Text::create("", Application::get().appFont.medium, 30 * ds);
        tutorialText->fill = {1, 0.96f, 0.86f, 1};
        view()->insert(tutorialText);
    }
    tutorialText->setText(tutorialMessages[std::size_t(index - 1)]);
    // The previous text may still be moving in on the same object, and two tweens would fight over
    // its position and alpha.
    tweens().cancel(tutorialTween_);
    tutorialText->x = a.ox + a.W / 2;
    tutorialText->y = a.oy + a.H / 2 + 20 * ds;
    tutorialText->alpha = 0;
    // Closing begins only when the last text has fully faded in.
    const bool last = index == int(tutorialMessages.size());
    tutorialTween_ = tweens().to(
        tutorialText,
        {.y = a.oy + a.H / 2, .alpha = 1, .time = 500, .onComplete = guarded([this, last] {
                                                           if (last) closeTutorial();
                                                       })});
}

void KeylarkScreen::closeTutorial() {
    if (tutorialCompleted) return;
    // Set before the delay, so notes hit meanwhile ask for no more texts and a second call does
    // nothing.
    tutorialCompleted = true;
    // Leaves the last text readable for two seconds before it fades.
    after(2000, [this] {
        std::weak_ptr<engine::Text> text = tutorialText;
        tweens().to(tutorialText, {.alpha = 0, .time = 500, .onComplete = [text] {
                                       if (auto t = text.lock()) t->removeSelf();
                                   }});
        tweens().to(songBox, {.alpha = 1, .time = 1000});
        beat->isVisible = true;
    });
}

// ---- the pause menu

void KeylarkScreen::pause() {
    // Nothing to pause after the end, with the menu already open, without a loaded song, or once
    // the scene has been left.
    if (finished || pausedUI || !lane->data || !*alive_) return;
    const VisibleArea a = visibleArea();
    lane->stop();
    lane->setVisibleRenderedNotes(false);
    pausedUI = PausedUI::create();
    // The menu is a child of the view and waits one screen above it. With a height of 800 it
    // stands at -800, and when the view has slid to 800 it is at 0 on the screen.
    pausedUI->y = -a.H;
    if (inPreview) pausedUI->groupChangeDiff->isVisible = false;
    view()->insert(pausedUI);
    pausedUI->events.onSelect.connect([this](const PauseSelectEvent& e) { onSelect(e); });

    // Touches stay blocked through the slide and the menu's own appearance; the callback of show()
    // releases them.
    block(true);
    lane->alpha = 0.25f;
    // Fingers still held down must not carry over into the resumed play.
    touch->clear();
    touch->isVisible = false;
    if (auto* s = sky()) s->moveUp(kSlideMs);
    slide_ = tweens().to(
        view(), {.y = a.H,
                 .time = kSlideMs,
                 .easing = engine::easing::outQuad,
                 .onComplete = guarded([this] { pausedUI->show([this] { block(false); }); })});
}

void KeylarkScreen::slideBack(std::function<void()> then) {
    block(true);
    touch->isVisible = false;
    if (auto* s = sky()) s->moveDown(kSlideMs);
    slide_ = tweens().to(view(), {.y = 0,
                                  .time = kSlideMs,
                                  .easing = engine::easing::outQuad,
                                  .onComplete = guarded([this, then] {
                                      // These steps come before the continuation on purpose: in a
                                      // preview, replay hides the touch layer again, which would
                                      // be undone if it were made visible afterwards.
                                      touch->isVisible = true;
                                      block(false);
                                      lane->alpha = 1;
                                      if (pausedUI) pausedUI->removeSelf();
                                      // An empty pointer is what lets pause() open a new menu.
                                      pausedUI.reset();
                                      then();
                                  })});
}

void KeylarkScreen::onSelect(const PauseSelectEvent& e) {
    // Starts the lane after the slide, never before, so no note moves while the view is still
    // travelling.
    auto replay = [this] {
        if (inPreview) {
            lane->autoPlay = true;
            touch->isVisible = false;
        }
        lane->start();
    };
    if (e.action == "Resume") {
        lane->setVisibleRenderedNotes(true);
        slideBack(replay);
    } else if (e.action == "Restart") {
        // Hides the old notes during the slide; slideBack() restores the alpha just before
        // restart() replaces them.
        lane->alpha = 0;
        slideBack([this, replay] {
            restart();
            replay();
        });
    } else if (e.action == "Songbook") {
        view()->alpha = 0;
        leaveForSongBook(kSlideMs);
    } else if (e.action == "ChangeDifficulty") {
        view()->alpha = 0;
        leaveForSongBook(kSlideMs, SongBookParams{songData});
    }
}

void KeylarkScreen::restart() {
    totalScore = 0;
    scoreGain = 1;
    chain = 0;
    // Without this, stars lit in the previous round would not light again.
    scoreInStar = 0;
    for (const auto& star : stars)
        star->isActive(false);
    scoreText->setText("0");
    comboRing->fill(0);
    multiplierText->setText("x1");
    // Reloads the song but does not start it; that is left to replay. The maximum score stays, as
    // the song is the same.
    lane->unloadSong();
    if (songData) lane->loadSong(*songData);
}

void KeylarkScreen::leaveForSongBook(double ms, nlohmann::json params) {
    Storyboard::get().gotoScene(scenes::songBook, {"slideLeft", ms, std::move(params)});
}

// ---- the end

void KeylarkScreen::playComplete() {
    if (finished) return;
    // Also read by pause() and by the tutorial's delayed start, which both do nothing from here
    // on.
    finished = true;
    pauseButton->setEnabled(false);
    // Guarded because the firework show is a shared object that can outlast this screen.
    auto next = guarded([this] { endOfSong(); });
    if (Application::get().inTutorial) {
        // The tutorial goes on directly, without fireworks.
        next();
        return;
    }
    std::optional<double> maximum;
    if (maxScore) maximum = double(*maxScore);
    // Decides the number of rockets, rounded down by the show: 2.6 gives two, and below 1 there
    // are none, only the callback. An unknown star value counts as 1.
    const double n = Application::getReachedStar(double(totalScore), maximum).value_or(1);
    fireworksStarted = true;
    EffectFirework::get().create(n, next);
}

void KeylarkScreen::endOfSong() {
    if (ended_) return;
    ended_ = true;
    if (auto* s = sky()) s->moveUp(1000);
    // Without a song, at difficulty 0 or in a preview there is no result to show, so the play
    // returns to the song book.
    if (!songData || songData->difficult.value_or(0) == 0 || inPreview) {
        leaveForSongBook(1000);
        return;
    }
    // Both averages are capped at 1 before they go to the result screen.
    ResultParams result{songData, totalScore, std::min(lane->getOnTimeAverage(), 1.0),
                        std::min(lane->getNoteHitAverage(), 1.0)};
    // The change may take this scene away: what follows reads nothing of it.
    const bool reportEnd = tutorial;
    const auto complete = report().complete;
    Storyboard::get().gotoScene(scenes::result, {"slideDown", 1000, result});
    if (reportEnd && complete) complete();
}
