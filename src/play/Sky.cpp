/*
 * Draws the sky as three layers, background, layout and clouds, and animates them. The vertical
 * position of each layer selects the view: all at 0 shows the lower one, and pan tweens the three
 * to new offsets. Two independent effects run on top, cloud swings chained from tween to tween and
 * a star twinkle driven by a frame listener; both hold the sky weakly.
 */
#include "play/Sky.h"

#include <cmath>

#include "ZirvoUtils/FrameListener.h"
#include "ZirvoUtils/TextureManager.h"
#include "ZirvoUtils/ZirvoUtils.h"
#include "engine/core/Log.h"
#include "play/PlayMetrics.h"

namespace {

const char* imageOf(const std::string& view) {
    return view == Sky::lowerView ? "gfx/images/hd/background_1.jpg"
                                  : "gfx/images/hd/background_2.jpg";
}

engine::Tweens& tweens() {
    return engine::Runtime::get().tweens();
}

void stretch(engine::Image& image, const VisibleArea& a) {
    // An image reporting no size keeps its scale, which avoids a division by zero.
    if (image.width() > 0) image.xScale = a.W / image.width();
    if (image.height() > 0) image.yScale = a.H / image.height();
}

}  // namespace

std::shared_ptr<Sky> Sky::create(const SkyParams& params) {
    auto sky = std::make_shared<Sky>();
    sky->build(params.position);
    return sky;
}

Sky::~Sky() {
    // The listener is registered outside this object, so it is taken off when the sky goes.
    if (frame_) frame_->remove();
}

void Sky::build(const std::string& position) {
    createBg(position == lowerView ? lowerView : upperView);

    skyGui = zirvo::OrvidUI::loadGUI({"Sky", {"Sky_hd", "Sky_sd"}});
    // With an empty layout the lookups below find no stars or clouds, and the sky still works with
    // its background alone.
    if (!skyGui) skyGui = std::make_shared<zirvo::LayoutGroup>();
    if (auto cloud2 = skyGui->object("cloud2")) cloud2->xScale = -cloud2->xScale;
    insert(skyGui);
    for (const auto& child : skyGui->children()) {
        auto* sprite = dynamic_cast<zirvo::AtlasSprite*>(child.get());
        if (!sprite || sprite->sprite.find("sao") == std::string::npos) continue;
        stars.push_back(child);
        // Filled in step with stars: twinkle pairs the two by index.
        scale0.push_back(child->xScale);
    }

    frontGroup = engine::Group::create();
    for (const char* name : {"cloud1", "cloud2", "cloud3"})
        if (auto cloud = skyGui->object(name)) frontGroup->insert(cloud);
    insert(frontGroup);

    if (position == upperView) {
        const VisibleArea a = visibleArea();
        // These offsets must match those in moveUp, or the first pan would start from a different
        // place than later ones. For a height of 640 they are 640, 384 and 64.
        bgGroup->y = a.H;
        frontGroup->y = 0.6f * a.H;
        skyGui->y = 0.1f * a.H;
    }
}

void Sky::createBg(const std::string& view) {
    const VisibleArea a = visibleArea();
    if (!bgGroup) {
        bgGroup = engine::Group::create();
        insert(0, bgGroup);
    }
    auto image = zirvo::newImage(imageOf(view));
    if (!image) {
        engine::logWarning(std::string("sky: cannot read ") + imageOf(view));
        return;
    }
    stretch(*image, a);
    image->x = a.cx;
    // The upper image lies above the lower one inside bgGroup. With H 640, oy 0 and cy 320 it sits
    // at -320, so moving the group down by 640 centres it at 320 and pushes the lower image to
    // 960, off the screen.
    image->y = view == lowerView ? a.cy : 2 * a.oy - a.cy;
    bgGroup->insert(image);
    bg = image;
    images["bg" + view] = image;
}

void Sky::moveUp(double ms) {
    const VisibleArea a = visibleArea();
    pan(upperView, lowerView, a.H, 0.6f * a.H, 0.1f * a.H, ms);
}

void Sky::moveDown(double ms) {
    pan(lowerView, upperView, 0, 0, 0, ms);
}

void Sky::pan(const std::string& to, const std::string& from, float bgY, float frontY, float guiY,
              double ms) {
    for (auto* h : {&panBg_, &panFront_, &panGui_}) {
        tweens().cancel(*h);
        *h = {};
    }
    // A pan reversed halfway finds its target's image still here and reuses it. After a completed
    // pan that image has been removed, so it is loaded anew.
    if (auto it = images.find("bg" + to); it != images.end() && !it->second->isDestroyed())
        bg = it->second;
    else
        createBg(to);

    std::weak_ptr<Sky> weak = std::static_pointer_cast<Sky>(shared_from_this());
    panBg_ =
        tweens().to(bgGroup, {.y = bgY, .time = ms, .easing = easing, .onComplete = [weak, from] {
                                  auto self = weak.lock();
                                  if (!self) return;
                                  auto it = self->images.find("bg" + from);
                                  if (it == self->images.end()) return;
                                  // The image leaves both the group and the map, so the next pan
                                  // back builds a fresh one. bg already points at the target view.
                                  it->second->removeSelf();
                                  self->images.erase(it);
                              }});
    // The same time and easing over different distances gives the parallax and lets all layers
    // arrive together.
    panFront_ = tweens().to(frontGroup, {.y = frontY, .time = ms, .easing = easing});
    panGui_ = tweens().to(skyGui, {.y = guiY, .time = ms, .easing = easing});
}

void Sky::resizeUI() {
    if (bg) stretch(*bg, visibleArea());
}

void Sky::startEffect() {
    startMovingClouds();
    if (frame_) frame_->remove();
    // The first frame after a start then only records its time, so a pause between stop and start
    // does not count as twinkle time.
    lastFrame_.reset();
    std::weak_ptr<Sky> weak = std::static_pointer_cast<Sky>(shared_from_this());
    frame_ = zirvo::FrameListener::add([weak](const engine::FrameEvent& e) {
        if (auto self = weak.lock()) self->twinkle(e);
    });
}

void Sky::stopEffect() {
    // Each handle is the cloud's current leg; the next leg starts only from its completion, so
    // cancelling it ends the chain.
    for (auto& [cloud, handle] : swings_)
        tweens().cancel(handle);
    swings_.clear();
    if (frame_) frame_->remove();
    frame_.reset();
}

void Sky::twinkle(const engine::FrameEvent& e) {
    if (lastFrame_) runningTime += e.time - *lastFrame_;
    lastFrame_ = e.time;
    for (std::size_t k = 0; k < stars.size(); ++k) {
        // The scale is worked out from the original one each frame, so no error builds up. For an
        // original scale of 1 it runs between -0.5 and 1 in about 5 seconds, and the 30 radians
        // per star put neighbours out of step.
        const double s =
            0.75 * scale0[k] * std::sin(1.25 * runningTime / 1000 + 30.0 * double(k + 1)) + 0.25;
        stars[k]->xScale = stars[k]->yScale = static_cast<float>(s);
    }
}

void Sky::startMovingClouds() {
    const float ds = designScale();
    const struct {
        const char* name;
        float distance;
        double legMs;
    } swings[] = {{"cloud2", 50, 5000}, {"cloud1", 40, 6000}, {"cloud3", 30, 8000}};
    for (const auto& s : swings)
        if (auto cloud = skyGui->object(s.name)) startMoveEffect(cloud, s.distance * ds, s.legMs);
}

void Sky::startMoveEffect(const engine::ObjectPtr& cloud, float distance, double legMs) {
    const float x0 = cloud->x;
    std::weak_ptr<Sky> weak = std::static_pointer_cast<Sky>(shared_from_this());
    std::weak_ptr<engine::DisplayObject> target = cloud;
    // Each leg starts the next when it ends: 100 ms of rest, then a leg to
    // the other side.
    auto leg = std::make_shared<std::function<void(bool, double)>>();
    // The function refers to itself weakly, since a strong reference would be a cycle that is
    // never freed. Between legs the pending tween's completion callback owns it.
    std::weak_ptr<std::function<void(bool, double)>> next = leg;
    *leg = [weak, target, x0, distance, legMs, next](bool right, double delay) {
        auto self = weak.lock();
        auto c = target.lock();
        auto again = next.lock();
        if (!self || !c || !again) return;
        // Replaces the finished leg's handle, so stopEffect reaches the running one. The first leg
        // covers the distance once, later ones twice in the same time: at ds 1 cloud2 goes to x0 +
        // 50, then to x0 - 50, each in 5 seconds.
        self->swings_[c.get()] =
            tweens().to(c, {.x = x0 + (right ? distance : -distance),
                            .time = legMs,
                            .delay = delay,
                            .easing = engine::easing::inOutQuad,
                            .onComplete = [again, right] { (*again)(!right, 100); }});
    };
    (*leg)(true, 100);
}
