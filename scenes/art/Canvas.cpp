/*
 * Turns shapes and pictures into blended float pixels and finally into 8-bit bytes. A shape
 * arrives as a distance function; fill turns the distance at each pixel centre into coverage,
 * scales the paint's alpha by it and hands the result to over, which blends it onto px_. stroke
 * only reshapes the distance and calls fill, while blit samples a picture and calls over itself.
 * Each call lands on top of what px_ already holds, so drawing order decides what shows.
 */
#include "scenes/art/Canvas.h"

#include <algorithm>
#include <cmath>

namespace sufia::art {

namespace {
constexpr float kPi = 3.14159265358979f;
float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
// Projects p onto the segment and clamps to its ends. From (0,0) to (10,0) with p at (13,4), t is
// 1.3 clamped to 1, leaving (3,4) and a distance of 5. A segment of zero length keeps t at 0 and
// measures to a.
float seg_dist(P p, P a, P b) {
    const float vx = b.x - a.x, vy = b.y - a.y;
    const float wx = p.x - a.x, wy = p.y - a.y;
    const float len2 = vx * vx + vy * vy;
    const float t = len2 > 0 ? clamp01((wx * vx + wy * vy) / len2) : 0.f;
    const float dx = wx - vx * t, dy = wy - vy * t;
    return std::sqrt(dx * dx + dy * dy);
}
}  // namespace

Rgba mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Rgba shade(Rgba c, float f) { return {clamp01(c.r * f), clamp01(c.g * f), clamp01(c.b * f), c.a}; }
Rgba hex(std::uint32_t rgb, float a) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.f, static_cast<float>((rgb >> 8) & 0xff) / 255.f,
            static_cast<float>(rgb & 0xff) / 255.f, a};
}

Canvas::Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h) {}

// Needs x and y inside the canvas, since the index is not checked; fill and blit clip their loops
// first. Colours are stored unmultiplied by alpha, hence the division by a.
void Canvas::over(int x, int y, Rgba c) {
    Rgba& d = px_[static_cast<std::size_t>(y) * w_ + x];
    const float a = c.a + d.a * (1 - c.a);
    // Both layers are fully transparent here, and dividing by a would give NaN colours.
    if (a <= 0) {
        d = {};
        return;
    }
    d.r = (c.r * c.a + d.r * d.a * (1 - c.a)) / a;
    d.g = (c.g * c.a + d.g * d.a * (1 - c.a)) / a;
    d.b = (c.b * c.a + d.b * d.a * (1 - c.a)) / a;
    d.a = a;
}

void Canvas::fill(const Dist& dist, const Paint& paint, Box part) {
    // The far edge is capped before the cast because converting a float beyond int's range is
    // undefined. The clip to the canvas is what keeps over's index valid.
    const int x0 = std::max(0, static_cast<int>(std::floor(part.x0))),
              x1 = std::min(w_, static_cast<int>(std::ceil(std::min(part.x1, 1e8f))));
    const int y0 = std::max(0, static_cast<int>(std::floor(part.y0))),
              y1 = std::min(h_, static_cast<int>(std::ceil(std::min(part.y1, 1e8f))));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const P p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            // Distances must be in pixels for a one-pixel edge: -0.5 gives full cover, 0 gives
            // half, 0.5 gives none.
            const float cover = clamp01(0.5f - dist(p));
            if (cover <= 0) continue;
            Rgba c = paint(p);
            c.a *= cover;
            over(x, y, c);
        }
}

void Canvas::blit(const PixelImage& img, Box b) {
    if (img.width <= 0 || img.height <= 0) return;
    // Clamping repeats the border texels, since the sampling below reaches one past each side.
    auto texel = [&img](int x, int y) {
        x = std::clamp(x, 0, img.width - 1);
        y = std::clamp(y, 0, img.height - 1);
        const std::uint8_t* q = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
        return Rgba{q[0] / 255.f, q[1] / 255.f, q[2] / 255.f, q[3] / 255.f};
    };
    const int x0 = std::max(0, static_cast<int>(b.x0)), x1 = std::min(w_, static_cast<int>(std::ceil(b.x1)));
    const int y0 = std::max(0, static_cast<int>(b.y0)), y1 = std::min(h_, static_cast<int>(std::ceil(b.y1)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Texel centres sit at half positions too, hence the final -0.5. Two texels over a box
            // from 0 to 4 put pixel 0 at u = -0.25.
            const float u = (static_cast<float>(x) + 0.5f - b.x0) / (b.x1 - b.x0) * img.width - 0.5f;
            const float v = (static_cast<float>(y) + 0.5f - b.y0) / (b.y1 - b.y0) * img.height - 0.5f;
            // floor, not a plain cast: -0.25 must give -1 with fraction 0.75, where truncation
            // would give 0 and a negative weight.
            const int iu = static_cast<int>(std::floor(u)), iv = static_cast<int>(std::floor(v));
            const float fu = u - static_cast<float>(iu), fv = v - static_cast<float>(iv);
            // Weighted by alpha, so transparent texels do not darken the edges.
            Rgba sum{};
            float wsum = 0;
            // Bit 0 of k picks the right-hand neighbour, bit 1 the lower one.
            for (int k = 0; k < 4; ++k) {
                const Rgba t = texel(iu + (k & 1), iv + (k >> 1));
                const float w = ((k & 1) ? fu : 1 - fu) * ((k >> 1) ? fv : 1 - fv);
                sum.r += t.r * t.a * w;
                sum.g += t.g * t.a * w;
                sum.b += t.b * t.a * w;
                sum.a += t.a * w;
                wsum += w;
            }
            if (sum.a <= 0) continue;
            over(x, y, {sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / wsum});
        }
}

void Canvas::stroke(const Dist& dist, float width, Rgba colour, Box part) {
    // The band straddles the edge, half inside and half outside. Callers that want it wholly
    // inside add half the width to their distance first.
    fill([&dist, width](P p) { return std::fabs(dist(p)) - width * 0.5f; }, colour, part);
}

PixelImage Canvas::image() const {
    PixelImage img;
    img.width = w_;
    img.height = h_;
    img.rgba.resize(px_.size() * 4);
    // Clamped because mix does not limit its result, and an out-of-range value would wrap in the
    // byte.
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.f)); };
    for (std::size_t i = 0; i < px_.size(); ++i) {
        img.rgba[i * 4 + 0] = byte(px_[i].r);
        img.rgba[i * 4 + 1] = byte(px_[i].g);
        img.rgba[i * 4 + 2] = byte(px_[i].b);
        img.rgba[i * 4 + 3] = byte(px_[i].a);
    }
    return img;
}

float circle(P p, P c, float r) { return std::hypot(p.x - c.x, p.y - c.y) - r; }

// Measures to a box shrunk by radius, then grows it back, which rounds the corners. With half
// (10,5) and radius 2, the centre gives max(-8,-3) - 2 = -5, the distance to the nearest side.
float rounded_box(P p, P c, P half, float radius) {
    const float qx = std::fabs(p.x - c.x) - half.x + radius;
    const float qy = std::fabs(p.y - c.y) - half.y + radius;
    const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.f) - radius;
}

// The size comes from the nearest edge, the sign from counting edges crossed by a ray to the
// right: odd means inside. An empty list returns 1e9, so nothing is painted.
float polygon(P p, const std::vector<P>& pts) {
    float d = 1e9f;
    bool inside = false;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        d = std::min(d, seg_dist(p, pts[j], pts[i]));
        const P a = pts[i], b = pts[j];
        // The first test also rules out level edges, so the division is never by zero, and it
        // counts a shared corner once.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside ? -d : d;
}

float polyline(P p, const std::vector<P>& pts, float half_width) {
    float d = 1e9f;
    for (std::size_t i = 1; i < pts.size(); ++i) d = std::min(d, seg_dist(p, pts[i - 1], pts[i]));
    return d - half_width;
}

// Starts straight up, as y grows downwards. A five-pointed star gets 10 points 36 degrees apart,
// even ones on outer and odd ones on inner.
std::vector<P> star_points(P c, float outer, float inner, int n, float turn_degrees) {
    std::vector<P> pts;
    const bool star = inner > 0;
    const int count = star ? n * 2 : n;
    for (int i = 0; i < count; ++i) {
        const float a = (turn_degrees - 90.f) * kPi / 180.f + static_cast<float>(i) * 2 * kPi / count;
        const float r = star && (i % 2) ? inner : outer;
        pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return pts;
}

// Includes both ends, so it returns steps + 1 points; steps must be at least 1.
std::vector<P> arc_points(P c, float rx, float ry, float from_deg, float to_deg, int steps) {
    std::vector<P> pts;
    for (int i = 0; i <= steps; ++i) {
        const float a = (from_deg + (to_deg - from_deg) * static_cast<float>(i) / steps) * kPi / 180.f;
        pts.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
    }
    return pts;
}

}  // namespace sufia::art
