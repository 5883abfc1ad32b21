#pragma once
// What the play screen's pieces read of the screen and share: the visible
// area from `config` of Application, the design unit, the engine's content
// centre, and the one random source of the scenery and effects (seeded from
// the system unless a test seeds it).
#include <cstdint>
#include <random>

struct VisibleArea {
    float W = 960, H = 640;    // visible width and height
    float ox = 0, oy = 0;      // visible origin
    float cx = 480, cy = 320;  // the engine's content centre
};

// `config` of Application now; the engine's content size where it holds none
// (no start-up ran).
VisibleArea visibleArea();

// `deviceScale` of the device metrics.
float designScale();

std::mt19937& playRandom();
void seedPlayRandom(std::uint32_t seed);
// A whole number from lo to hi, both included.
int randomInt(int lo, int hi);
// A fraction from 0 to 1.
double randomFraction();
