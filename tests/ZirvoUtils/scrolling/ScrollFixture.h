#pragma once
// The scrolling widgets on the headless loop: the kit fixture, the four
// atlases for pictures, touch gestures in 60 Hz frames, and the night sky.
#include <gtest/gtest.h>

#include <string>

#include "ZirvoUtils/KitPictures.h"
#include "ZirvoUtils/TextureManager.h"
#include "ZirvoUtils/widgets/KitFixture.h"

class ScrollTest : public KitTest {
  protected:
    static constexpr double kFrame = 1000.0 / 60.0;

    void loadAtlases() {
        for (const char* a :
             {"compressable1", "compressable2", "non_compressable1", "non_compressable2"})
            ASSERT_NE(zirvo::TextureManager::loadAtlas(a, true), nullptr) << a;
    }

    // One frame, then the finger at (x, y).
    void moveTo(float x, float y, engine::TouchId id = engine::kMouseTouchId) {
        h->step(kFrame);
        h->move(x, y, id);
    }
    // A drag in `steps` moves of one frame each from (x0, y0) by (dx, dy).
    void drag(float x0, float y0, float dx, float dy, int steps, bool lift = true) {
        h->press(x0, y0);
        for (int i = 1; i <= steps; ++i)
            moveTo(x0 + dx * i / steps, y0 + dy * i / steps);
        if (lift) h->release(x0 + dx, y0 + dy);
    }

    void sky() { kitpictures::addSky(h->app()); }
    static std::string shot(const std::string& name) { return kitpictures::shot(name); }
};
