/*
 * Builds a water rectangle with a row of wave images on top, then slides each wave on every frame
 * and reverses it before its edge enters the visible area. start() and stop() add and remove the
 * frame listener that drives this.
 */
#include "play/WaterWave.h"

#include "ZirvoUtils/FrameListener.h"
#include "ZirvoUtils/ZirvoUtils.h"
#include "engine/core/Log.h"
#include "play/PlayMetrics.h"

std::shared_ptr<WaterWave> WaterWave::create(WaterWaveParams& params) {
    auto w = std::make_shared<WaterWave>();
    w->build(params);
    return w;
}

WaterWave::~WaterWave() {
    if (frame_) frame_->remove();
}

void WaterWave::build(WaterWaveParams& params) {
    const VisibleArea a = visibleArea();
    waveGroup = engine::Group::create();
    insert(waveGroup);
    for (const WaveSpec& spec : params.waves) {
        auto image = zirvo::newImage("gfx/images/hd/" + spec.sprite);
        if (!image) {
            engine::logWarning("water: cannot read the wave " + spec.sprite);
            continue;
        }
        // Each wave is 1.5 times the visible width: 1500 for a width of 1000, which leaves 500 to
        // slide in.
        const float scale = image->width() > 0 ? 1.5f * a.W / image->width() : 1;
        image->xScale = image->yScale = scale;
        waveGroup->insert(image);
        waves.push_back({image, spec.speed, spec.speed});
    }
    // The top 34 of every 2048 px of a wave picture's width is air above
    // the crests.
    params.height += 34.0 * waveGroup->contentBounds().width() / 2048;
    const float wavesHeight = waves.empty() ? 0 : waveGroup->contentBounds().height();
    const float bodyHeight = static_cast<float>(params.height) - wavesHeight;
    water = engine::Rect::create(a.W, bodyHeight > 0 ? bodyHeight : 0);
    water->x = 0;
    // With waves 60 high and a body of 140, the water spans -40 to 100 and the waves -100 to -40,
    // so the whole runs from -100 to 100.
    water->y = wavesHeight / 2;
    if (params.waterColor) water->fill = *params.waterColor;
    insert(0, water);
    // The waves' lower edge meets the water's top edge, and the whole is
    // centred on the origin.
    waveGroup->y = -water->height() / 2;
}

void WaterWave::start() {
    if (frame_) return;
    // Forgetting the last time makes the first frame's step 0, so the waves do not jump by the
    // length of a pause.
    lastFrame_.reset();
    std::weak_ptr<WaterWave> weak = std::static_pointer_cast<WaterWave>(shared_from_this());
    frame_ = zirvo::FrameListener::add([weak](const engine::FrameEvent& e) {
        if (auto self = weak.lock()) self->onFrame(e);
    });
}

void WaterWave::stop() {
    if (frame_) frame_->remove();
    frame_.reset();
}

void WaterWave::onFrame(const engine::FrameEvent& e) {
    const double dt = lastFrame_ ? e.time - *lastFrame_ : 0;
    lastFrame_ = e.time;
    if (isDestroyed()) return;
    const VisibleArea a = visibleArea();
    const double spare = 10.0 * designScale();
    for (Wave& w : waves) {
        const engine::Bounds b = w.image->contentBounds();
        // The direction is tested with the edge, so a wave still past its limit after turning is
        // not turned back again.
        if ((w.current > 0 && b.xMin >= a.ox - spare) ||
            (w.current < 0 && b.xMax <= a.ox + a.W + spare))
            w.current = -w.current;
        w.image->x += static_cast<float>(dt * w.current * designScale() * 0.25);
    }
}
