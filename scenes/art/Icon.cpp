#include "scenes/art/Icon.h"

#include <algorithm>
#include <cmath>

#include "scenes/art/Canvas.h"

namespace sufia::art {

PixelImage app_icon(int size, bool maskable) {
    size = std::clamp(size, 16, 1024);
    Canvas cv(size, size);
    const float s = static_cast<float>(size);
    const P c{s / 2, s / 2};
    // The title's dark purple sky, lighter at the top; a maskable icon fills the whole
    // square (the system cuts its own shape), the other keeps rounded corners.
    const auto sky = [s](P p) { return mix(hex(0x4A2C8F), hex(0x1C1038), std::clamp(p.y / s, 0.f, 1.f)); };
    if (maskable) {
        cv.fill([](P) { return -1.f; }, sky);
    } else {
        cv.fill([c, s](P p) { return rounded_box(p, c, {s / 2, s / 2}, s * 0.18f); }, sky);
    }
    // A gold coin, lit from the upper left like the board's spheres, inside the safe circle
    // a maskable icon keeps (80 % of the side).
    const float r = s * (maskable ? 0.3f : 0.36f);
    const Rgba gold = hex(0xF2B233);
    cv.fill([c, r](P p) { return circle(p, c, r); },
            [c, r, gold](P p) {
                const float nx = (p.x - c.x) / r, ny = (p.y - c.y) / r;
                const float nz = std::sqrt(std::max(0.f, 1 - nx * nx - ny * ny));
                const float diffuse = std::max(0.f, nx * -0.45f + ny * -0.6f + nz * 0.66f);
                Rgba col = shade(gold, 0.45f + 0.7f * diffuse);
                col.a = 1;
                return col;
            });
    cv.stroke([c, r](P p) { return circle(p, c, r - r * 0.04f); }, r * 0.06f, shade(gold, 0.5f));
    cv.stroke([c, r](P p) { return circle(p, c, r * 0.72f); }, r * 0.07f, hex(0xFFE08A, 0.9f));
    // A star on the face: the gold sphere's own symbol.
    const float ro = r * 0.5f, ri = ro * 0.45f;
    cv.fill(
        [c, ro, ri](P p) {
            // The star as the distance to a ten-cornered outline, inside negative.
            const float a = std::atan2(p.x - c.x, -(p.y - c.y));
            const float d = std::hypot(p.x - c.x, p.y - c.y);
            const float k = 3.14159265f / 5;
            const float t = std::fmod(std::fabs(a) + k, 2 * k) - k;  // angle from the nearest tip
            const float edge = ri + (ro - ri) * (1 - std::fabs(t) / k);
            return (d - edge) * 0.8f;
        },
        hex(0xFFF4C8));
    return cv.image();
}

}  // namespace sufia::art
