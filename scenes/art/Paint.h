#pragma once
// Drawing helpers shared by the game's pictures: plates and pills, little shaded balls and
// coins, glows, sparkles, flames, stroke digits. All sizes in the canvas's own pixels (rows
// from the top); a Box limits the work to the part of the canvas a shape can touch.
//
// The pictures themselves are grouped by where they show: stage_pictures() (the board, its
// panels and the field's displays) and front_pictures() (title, menu, help pages, credits,
// promotion). Art.cpp looks names up in both.

#include <cstdint>
#include <span>
#include <string_view>

#include "scenes/art/Canvas.h"

namespace sufia::art {

struct Named {
    std::string_view name;
    PixelImage (*make)();
};
std::span<const Named> stage_pictures();
std::span<const Named> front_pictures();

// The whole canvas from `top` down to `bottom`.
void backdrop(Canvas& cv, Rgba top, Rgba bottom);

struct Plate {
    Rgba top, bottom;    // body gradient, top to bottom
    Rgba border;         // rim colour
    float border_w = 4;  // rim width
    float radius = 20;   // corner radius
    float sheen = 0.2f;  // strength of the glossy band on the upper half
};
// A rounded plate filling the box.
void plate(Canvas& cv, Box b, const Plate& s);
// A darker window set into a plate (where digits or a picture sit).
void inset(Canvas& cv, Box b, float radius, Rgba colour);

// A shaded ball lit from the upper left; metal adds banded reflections.
void ball(Canvas& cv, P c, float r, Rgba base, bool metal = false);
// A gold coin seen face on, or tilted (squash < 1 flattens it vertically).
void coin(Canvas& cv, P c, float r, float squash = 1);
// A radial glow fading out to nothing at r.
void glow(Canvas& cv, P c, float r, Rgba colour);
// A four-pointed twinkle.
void sparkle(Canvas& cv, P c, float r, Rgba colour);
// A flame standing on `base`, h tall.
void flame(Canvas& cv, P base, float h, float w);
// A five-pointed star.
void star(Canvas& cv, P c, float r, Rgba fill, Rgba rim);
// A stroke digit in box b, drawn with an outline.
void digit(Canvas& cv, int d, Box b, float thick, Rgba fill, Rgba outline, float outline_w);
// A filled triangle arrow head pointing left or right, centred on c.
void arrow_head(Canvas& cv, P c, float size, bool left, Rgba fill, Rgba rim);
// Scattered dots of light, the same every time for the same seed.
void starfield(Canvas& cv, int count, std::uint32_t seed, Box area, float max_r, Rgba colour);

// A deterministic sequence in [0, 1) for scattering decoration.
class Scatter {
public:
    explicit Scatter(std::uint32_t seed) : s_(seed * 2654435761u + 1) {}
    float next() {
        s_ = s_ * 1664525u + 1013904223u;
        return static_cast<float>(s_ >> 8) / 16777216.f;
    }
    float range(float a, float b) { return a + (b - a) * next(); }

private:
    std::uint32_t s_;
};

}  // namespace sufia::art
