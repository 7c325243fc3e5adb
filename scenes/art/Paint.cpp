/*
 * Builds the art's parts by layering fills and strokes on the caller's canvas. Each function
 * captures its geometry in a distance lambda, pairs it with a flat colour or a shading lambda, and
 * paints from back to front, so swapping calls would hide layers. Most pass a Box that limits
 * which pixels are visited, and it must enclose the whole shape or the shape is cut off. sparkle
 * builds on glow, and starfield scatters both.
 */
#include "scenes/art/Paint.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "scenes/art/Glyphs.h"

namespace sufia::art {

namespace {
constexpr float kPi = 3.14159265358979f;
P centre(Box b) { return {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2}; }
P half(Box b) { return {(b.x1 - b.x0) / 2, (b.y1 - b.y0) / 2}; }
}  // namespace

void backdrop(Canvas& cv, Rgba top, Rgba bottom) {
    const float h = static_cast<float>(cv.height());
    // A constant distance well below -0.5 gives every pixel full cover.
    cv.fill([](P) { return -10.f; }, [top, bottom, h](P p) { return mix(top, bottom, p.y / h); });
}

void plate(Canvas& cv, Box b, const Plate& s) {
    const P c = centre(b), hf = half(b);
    // A radius beyond the smaller half side would break rounded_box; a 40 x 20 plate asking for 15
    // gets 10, giving semicircular ends.
    const float r = std::min(s.radius, std::min(hf.x, hf.y));
    auto body = [c, hf, r](P p) { return rounded_box(p, c, hf, r); };
    const float y0 = b.y0, h = b.y1 - b.y0;
    cv.fill(
        body, [s, y0, h](P p) { return mix(s.top, s.bottom, (p.y - y0) / h); }, b);
    if (s.sheen > 0) {
        // A glossy band over the upper half, inside the rim.
        const float in = s.border_w + 2;
        // The band runs from the inner rim to the plate's middle. For a plate 40 high with a
        // border of 2, in is 4, so it covers 4 to 20 from the top.
        const P sc{c.x, b.y0 + in + (hf.y - in) * 0.5f};
        const P sh{hf.x - in - r * 0.25f, (hf.y - in) * 0.5f};
        const float sheen = s.sheen;
        cv.fill([sc, sh, r](P p) { return rounded_box(p, sc, sh, std::max(1.f, std::min(r * 0.8f, sh.y))); },
                [sheen, y0 = sc.y - sh.y, hh = 2 * sh.y](P p) {
                    // Alpha reaches zero at the band's lower edge, so no line shows across the
                    // middle.
                    return Rgba{1, 1, 1, sheen * (1 - (p.y - y0) / hh)};
                },
                b);
    }
    // Adding w / 2 moves the stroke inwards, so its outer side meets the plate's edge instead of
    // spilling past b.
    if (s.border_w > 0) cv.stroke([body, w = s.border_w](P p) { return body(p) + w / 2; }, s.border_w, s.border, b);
}

void inset(Canvas& cv, Box b, float radius, Rgba colour) {
    const P c = centre(b), hf = half(b);
    auto box = [c, hf, radius](P p) { return rounded_box(p, c, hf, radius); };
    cv.fill(box, colour, b);
    // A shadow along the top edge, so the window reads as set in.
    cv.fill(
        box,
        [y0 = b.y0](P p) {
            // Fades by 0.05 a pixel, so the shadow is gone after 7 pixels whatever the box's
            // height.
            return Rgba{0, 0, 0, std::max(0.f, 0.35f - (p.y - y0) * 0.05f)};
        },
        b);
    cv.stroke([box](P p) { return box(p) + 1; }, 2, {1, 1, 1, 0.14f}, b);
}

// Treats each pixel as a point on a unit sphere facing the viewer, with the light at the upper
// left. The result is opaque whatever alpha base has.
void ball(Canvas& cv, P c, float r, Rgba base, bool metal) {
    cv.fill([c, r](P p) { return circle(p, c, r); },
            [c, r, base, metal](P p) {
                const float nx = (p.x - c.x) / r, ny = (p.y - c.y) / r;
                // Edge pixels can lie just outside r, where the root's argument would turn
                // negative.
                const float nz = std::sqrt(std::max(0.f, 1 - nx * nx - ny * ny));
                const float lx = -0.45f, ly = -0.6f, lz = 0.66f;
                const float diffuse = std::max(0.f, nx * lx + ny * ly + nz * lz);
                const float hz = lz + 1, hl = std::sqrt(lx * lx + ly * ly + hz * hz);
                // Compares the normal with the direction halfway between light and viewer; metal's
                // lower exponent spreads the highlight wider.
                const float specular = std::pow(std::max(0.f, (nx * lx + ny * ly + nz * hz) / hl), metal ? 16.f : 40.f);
                Rgba col = shade(base, 0.35f + 0.75f * diffuse);
                // Horizontal bands of brighter base, mixed in by 0 to 0.5, suggest reflections.
                if (metal) col = mix(col, shade(base, 1.25f), 0.5f * (0.5f + 0.5f * std::sin(ny * 9)));
                col = mix(col, {1, 1, 1, 1}, std::min(1.f, specular * 0.8f));
                col.a = 1;
                return col;
            },
            Box::around(c, r));
    cv.stroke([c, r](P p) { return circle(p, c, r - 0.75f); }, std::max(1.f, r * 0.06f), shade(base, 0.45f),
              Box::around(c, r));
}

// squash is the height as a share of the width: 1 faces the viewer, smaller values tilt the coin.
// It must be above zero, since ry is a divisor.
void coin(Canvas& cv, P c, float r, float squash) {
    const Rgba gold = hex(0xF0C040), dark = hex(0x9A6A10);
    const float ry = r * squash;
    auto face = [c, r, ry](P p) {
        const float dx = (p.x - c.x) / r, dy = (p.y - c.y) / ry;
        // The scaled radius is 1 on the ellipse; multiplying by the smaller radius turns it into
        // approximate pixels, exact at zero.
        return (std::sqrt(dx * dx + dy * dy) - 1) * std::min(r, ry);
    };
    const Box b = Box::around(c, r);
    if (squash < 0.95f) {
        // The rim shows below a tilted coin.
        const P low{c.x, c.y + r * 0.18f};
        // The same ellipse moved down and painted first, so the face covers all but its lower
        // crescent.
        cv.fill(
            [low, r, ry](P p) {
                const float dx = (p.x - low.x) / r, dy = (p.y - low.y) / ry;
                return (std::sqrt(dx * dx + dy * dy) - 1) * std::min(r, ry);
            },
            dark, b);
    }
    cv.fill(
        face, [c, r, gold](P p) { return shade(gold, 1.18f - 0.4f * ((p.y - c.y) + (p.x - c.x)) / (2 * r)); }, b);
    cv.stroke([face, r](P p) { return face(p) + r * 0.2f; }, std::max(1.f, r * 0.08f), shade(gold, 0.7f), b);
    cv.stroke(face, std::max(1.f, r * 0.07f), dark, b);
    // The star is not squashed with the coin, so it is drawn only when nearly face on. Between 0.8
    // and 0.95 both rim and star appear.
    if (squash > 0.8f) {
        auto st = star_points(c, r * 0.45f, r * 0.2f, 5, 0);
        cv.fill([st](P p) { return polygon(p, st); }, shade(gold, 0.72f), b);
    }
}

void glow(Canvas& cv, P c, float r, Rgba colour) {
    cv.fill([c, r](P p) { return circle(p, c, r); },
            [c, r, colour](P p) {
                // Capped at 1 because the squared falloff would rise again beyond the radius.
                // Halfway out, a quarter of the alpha remains.
                const float d = std::min(1.f, std::hypot(p.x - c.x, p.y - c.y) / r);
                Rgba k = colour;
                k.a *= (1 - d) * (1 - d);
                return k;
            },
            Box::around(c, r));
}

void sparkle(Canvas& cv, P c, float r, Rgba colour) {
    std::vector<P> pts;
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * kPi / 4;
        // Alternating long and short radii give four thin spikes, right, down, left and up.
        const float rr = i % 2 ? r * 0.22f : r;
        pts.push_back({c.x + rr * std::cos(a), c.y + rr * std::sin(a)});
    }
    glow(cv, c, r * 0.7f, {colour.r, colour.g, colour.b, colour.a * 0.6f});
    cv.fill([pts](P p) { return polygon(p, pts); }, colour, Box::around(c, r));
}

void flame(Canvas& cv, P base, float h, float w) {
    // A teardrop: a round body with a curved tongue up to the tip; a brighter one inside.
    auto drop = [](P b, float hh, float ww) {
        const float r = ww * 0.5f;
        const P c{b.x, b.y - r};
        const P tip{b.x + ww * 0.12f, b.y - hh};
        std::vector<P> tongue{tip};
        for (int i = 0; i <= 8; ++i) {
            // With y downwards, angles between pi and 2 pi lie above the centre, so the tongue's
            // foot stays within the round body and no seam shows.
            const float a = kPi * (1.05f + 0.9f * static_cast<float>(i) / 8);  // over the top of the body
            tongue.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a) * 0.6f});
        }
        // The smaller distance joins the two shapes. Captures are copies, as the lambda outlives
        // this call's locals.
        return [c, r, tongue](P p) { return std::min(circle(p, c, r), polygon(p, tongue)); };
    };
    const Box bb{base.x - w, base.y - h - 2, base.x + w, base.y + 2};
    auto outer = drop(base, h, w);
    cv.fill(
        outer, [base, h](P p) { return mix(hex(0xFFCA28), hex(0xE53935), std::clamp((base.y - p.y) / h, 0.f, 1.f)); },
        bb);
    // The inner drop starts 0.06 h up and ends at 0.66 h, but its gradient is measured from the
    // outer base over 0.6 h, so the clamp keeps the tip one colour.
    auto inner = drop({base.x, base.y - h * 0.06f}, h * 0.6f, w * 0.55f);
    cv.fill(
        inner,
        [base, h](P p) { return mix(hex(0xFFFDE7), hex(0xFFB300), std::clamp((base.y - p.y) / (h * 0.6f), 0.f, 1.f)); },
        bb);
}

void star(Canvas& cv, P c, float r, Rgba fill, Rgba rim) {
    auto st = star_points(c, r, r * 0.45f, 5, 0);
    cv.fill([st](P p) { return polygon(p, st); }, fill, Box::around(c, r));
    cv.stroke([st](P p) { return polygon(p, st); }, std::max(1.5f, r * 0.08f), rim, Box::around(c, r));
}

// thick is half the stroke's width. With thick 4 and outline_w 2, the outline reaches 6 pixels
// from the centre line and the fill 4, leaving a 2-pixel rim.
void digit(Canvas& cv, int d, Box b, float thick, Rgba fill, Rgba outline, float outline_w) {
    auto strokes = digit_strokes(d);
    const float w = b.x1 - b.x0, h = b.y1 - b.y0;
    for (auto& s : strokes)
        for (P& p : s) p = {b.x0 + p.x * w, b.y0 + p.y * h};
    auto dist = [strokes](P p) {
        float best = 1e9f;
        for (const auto& s : strokes) best = std::min(best, polyline(p, s, 0));
        return best;
    };
    // Strokes may run along the box's edge, so the painted part grows by their full reach.
    const Box part{b.x0 - thick - outline_w, b.y0 - thick - outline_w, b.x1 + thick + outline_w,
                   b.y1 + thick + outline_w};
    cv.fill([dist, t = thick + outline_w](P p) { return dist(p) - t; }, outline, part);
    cv.fill([dist, thick](P p) { return dist(p) - thick; },
            [fill, y0 = b.y0, h](P p) { return mix(shade(fill, 1.25f), shade(fill, 0.85f), (p.y - y0) / h); }, part);
}

void arrow_head(Canvas& cv, P c, float size, bool left, Rgba fill, Rgba rim) {
    const float s = left ? -1.f : 1.f;
    std::vector<P> tri{{c.x + s * size * 0.6f, c.y},
                       {c.x - s * size * 0.45f, c.y - size * 0.62f},
                       {c.x - s * size * 0.45f, c.y + size * 0.62f}};
    const Box b = Box::around(c, size);
    // Growing the triangle by 2.5 pixels also rounds its corners; the fill on top leaves that
    // margin as the rim.
    cv.fill([tri](P p) { return polygon(p, tri) - 2.5f; }, rim, b);
    cv.fill([tri](P p) { return polygon(p, tri); }, fill, b);
}

void starfield(Canvas& cv, int count, std::uint32_t seed, Box area, float max_r, Rgba colour) {
    Scatter s(seed);
    for (int i = 0; i < count; ++i) {
        // Braces evaluate left to right, so x is drawn before y. Adding or reordering draws
        // changes the layout a seed gives.
        const P c{s.range(area.x0, area.x1), s.range(area.y0, area.y1)};
        const float r = s.range(0.4f, 1.f) * max_r;
        Rgba k = colour;
        k.a *= s.range(0.35f, 1.f);
        // Sizes run from 0.4 to 1 of max_r, so the top quarter of that span gets spikes and the
        // rest a soft dot.
        if (r > max_r * 0.85f) sparkle(cv, c, r * 2.2f, k);
        else glow(cv, c, r * 1.6f, k);
    }
}

}  // namespace sufia::art
