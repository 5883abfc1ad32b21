/*
 * Gathers the screen measures and random numbers that the play pieces share. Both random helpers
 * draw from the one generator, so seeding it fixes the sequence for all its users.
 */
#include "play/PlayMetrics.h"

#include "ZirvoUtils/KitMetrics.h"
#include "frame/Application.h"

VisibleArea visibleArea() {
    VisibleArea a;
    const auto& c = Application::get().config;
    const float cw = zirvo::kit::contentWidth(), ch = zirvo::kit::contentHeight();
    a.W = c.contentWidth > 0 ? c.contentWidth : cw;
    a.H = c.contentHeight > 0 ? c.contentHeight : ch;
    a.ox = c.originX;
    a.oy = c.originY;
    // The centre comes from the content size even when the visible size differs.
    a.cx = cw / 2;
    a.cy = ch / 2;
    return a;
}

float designScale() {
    return zirvo::kit::deviceScale();
}

std::mt19937& playRandom() {
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}

void seedPlayRandom(std::uint32_t seed) {
    playRandom().seed(seed);
}

int randomInt(int lo, int hi) {
    // The distribution requires lo to be no greater than hi.
    return std::uniform_int_distribution<int>(lo, hi)(playRandom());
}

double randomFraction() {
    return std::uniform_real_distribution<double>(0, 1)(playRandom());
}
