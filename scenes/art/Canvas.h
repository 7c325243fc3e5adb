#pragma once
// A small float RGBA canvas for the procedural art: shapes are described by signed distances
// (negative inside) and composited with anti-aliased coverage, so every texture is smooth at
// any size it is made at. Pixel centres sit at (x + 0.5, y + 0.5), rows from the top.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Engine.h"

namespace sufia::art {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba mix(Rgba a, Rgba b, float t);
Rgba shade(Rgba c, float f);  // multiplies the colour (not alpha), clamped
Rgba hex(std::uint32_t rgb, float a = 1);

struct P {
    float x = 0, y = 0;
};

// A part of the canvas, in pixels: shapes known to lie inside it are painted only there.
struct Box {
    float x0 = 0, y0 = 0, x1 = 1e9f, y1 = 1e9f;
    static Box around(P c, float r) { return {c.x - r - 2, c.y - r - 2, c.x + r + 2, c.y + r + 2}; }
};

class Canvas {
public:
    Canvas(int w, int h);
    int width() const { return w_; }
    int height() const { return h_; }

    // Paints colour(x, y) over every pixel where dist(x, y) < 0, blending the edge over one
    // pixel. coverage scales the paint's alpha.
    using Dist = std::function<float(P)>;
    using Paint = std::function<Rgba(P)>;
    void fill(const Dist& dist, const Paint& paint, Box part = {});
    void fill(const Dist& dist, Rgba colour, Box part = {}) {
        fill(
            dist, [colour](P) { return colour; }, part);
    }
    // The same shape's outline: a band of the given width around its edge.
    void stroke(const Dist& dist, float width, Rgba colour, Box part = {});

    // Lays a picture over the box, scaled to fit it (bilinear).
    void blit(const PixelImage& img, Box b);

    Rgba at(int x, int y) const { return px_[static_cast<std::size_t>(y) * w_ + x]; }
    PixelImage image() const;

private:
    void over(int x, int y, Rgba c);
    int w_, h_;
    std::vector<Rgba> px_;
};

// Signed distances.
float circle(P p, P c, float r);
float rounded_box(P p, P c, P half, float radius);
float polygon(P p, const std::vector<P>& pts);  // closed, any winding
float polyline(P p, const std::vector<P>& pts, float half_width);
// A regular star or polygon: n points at radius r (points = 0 gives a plain n-gon).
std::vector<P> star_points(P c, float outer, float inner, int n, float turn_degrees);
std::vector<P> arc_points(P c, float rx, float ry, float from_deg, float to_deg, int steps);

}  // namespace sufia::art
