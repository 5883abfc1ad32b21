/*
 * Lays a bright bar over a dim one of the same size and shows progress by scaling the bright one
 * horizontally.
 */
#include "play/SongProgress.h"

#include <algorithm>

#include "play/PlayMetrics.h"

std::shared_ptr<SongProgress> SongProgress::create() {
    auto p = std::make_shared<SongProgress>();
    const VisibleArea a = visibleArea();
    const float h = 4 * designScale();
    auto bar = [&](float alpha) {
        auto r = engine::Rect::create(a.W, h);
        // The zero anchor fixes the left edge, so scaling extends the bar to the right only.
        r->anchorX = r->anchorY = 0;
        r->x = a.ox;
        r->y = a.oy;
        r->fill = {0, 1, 1, 1};
        r->alpha = alpha;
        p->insert(r);
        return r;
    };
    p->inActiveBar = bar(0.35f);
    p->activeBar = bar(1);
    p->setProgress(0);
    return p;
}

void SongProgress::setProgress(double p) {
    // Written as a negation so that NaN hides the bar too.
    if (!(p > 0)) {
        activeBar->isVisible = false;
        return;
    }
    activeBar->isVisible = true;
    activeBar->xScale = static_cast<float>(std::min(p, 1.0));
}
