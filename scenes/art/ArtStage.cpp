// Pictures of the stage scenes: the board's ground, tray and row strips, the buttons beside it,
// the mode panels (fever, chance, zombie, three colours), counters, the time stage's boards,
// the exit window and the effects (flowers, flights, fireworks, warp rings). Words on panels
// are the scene's own text labels; these pictures carry no text, so they never blur.

#include <algorithm>
#include <cmath>
#include <vector>

#include "scenes/art/Paint.h"

namespace sufia::art {

namespace {

// Converts degrees and fractions of a turn to the radians that std::cos and std::sin need.
// arc_points takes its angles in degrees, so the two units meet in rotate_button.
constexpr float kPi = 3.14159265358979f;

// The colours of the board's spheres, for the little balls in icons.
const Rgba kRed = hex(0xE53935), kBlue = hex(0x1E88E5), kGreen = hex(0x43A047), kZombie = hex(0x7C8A70);
const Rgba kInk = hex(0x14112B);
// Only the outline in item_get_panel reads this constant. The plates write the same number out
// themselves, so a change of rim colour has to be made in both places.
const Rgba kGoldRim = hex(0xF2C14E);

// Shrinks the canvas rectangle by the same amount on each side: whole(cv, 3) on the 160 x 176 row
// strip gives {3, 3, 157, 173}.
Box whole(const Canvas& cv, float in = 0) {
    return {in, in, static_cast<float>(cv.width()) - in, static_cast<float>(cv.height()) - in};
}

// A little zombie ball: the board's zombie colour with its cross.
void zombie_ball(Canvas& cv, P c, float r) {
    ball(cv, c, r, kZombie);
    // Half the width of the cross. The arms run diagonally, so their ends lie 0.42 * 1.414 = 0.59
    // of the radius from the centre and stay inside the ball; for r = 40, k is 16.8.
    const float k = r * 0.42f;
    cv.fill(
        [c, k, r](P p) {
            // The smaller of two distances is the union of both strokes. Filling them as one shape
            // matters because the colour is translucent: two separate fills would darken the
            // square where the arms cross.
            return std::min(polyline(p, {{c.x - k, c.y - k}, {c.x + k, c.y + k}}, r * 0.12f),
                            polyline(p, {{c.x - k, c.y + k}, {c.x + k, c.y - k}}, r * 0.12f));
        },
        {0.1f, 0.12f, 0.08f, 0.85f}, Box::around(c, r));
}

// --- the board ---------------------------------------------------------------------------

PixelImage stage_back() {
    Canvas cv(360, 320);
    backdrop(cv, hex(0x241A5E), hex(0x0A0B22));
    // A soft diamond lattice and a glow behind the board.
    cv.fill([](P) { return -10.f; },
            [](P p) {
                // Distance from the nearest line of one diagonal family, running from 0 on the
                // line to 12 midway between lines. The 1000 keeps the argument of fmod positive,
                // since p.x - p.y falls to about -320 and fmod keeps the sign: at (0, 320), 680
                // mod 24 is 8 and v is 4, while without the offset the result would be 20, outside
                // the range.
                const float u = std::fabs(std::fmod(p.x + p.y + 1000.f, 24.f) - 12.f);
                const float v = std::fabs(std::fmod(p.x - p.y + 1000.f, 24.f) - 12.f);
                // Taking the nearer of the two families draws both sets of lines at once. Strength
                // is 1 on a line and 0 from one unit away; at 0.25 units it is 0.75, which gives
                // an alpha of 0.0375.
                const float line = std::max(0.f, 1.f - std::min(u, v));
                return Rgba{0.6f, 0.55f, 1.f, 0.05f * line};
            });
    glow(cv, {130, 175}, 190, {0.45f, 0.35f, 1.f, 0.28f});
    // The gold rule under the field.
    cv.fill([](P p) { return p.y - 3.f; }, hex(0xF2C14E), {0, 0, 360, 6});
    // Shape functions are negative inside and positive outside, so this one covers everything
    // above y = 12. The box passed last confines the work to the top 14 rows, just enough to hold
    // that edge.
    cv.fill([](P p) { return p.y - 12.f; },
            [](P p) {
                // Fades downwards from 0.25 at the top to nothing at y = 12, where the shape ends,
                // so no lower edge shows; at y = 3 the alpha is 0.1875.
                return Rgba{1, 0.8f, 0.3f, 0.25f * (1 - p.y / 12.f)};
            },
            {0, 0, 360, 14});
    return cv.image();
}

// The dark plate goes over the gold one, inset by 7 instead of 1, so a gold band 6 pixels wide is
// left as the frame. The order matters, as the gold plate would cover the dark one.
PixelImage board_back() {
    Canvas cv(256, 256);
    plate(cv, whole(cv, 1), {hex(0xF7D774), hex(0xA8740E), hex(0x5C3B05), 3, 20, 0.25f});
    plate(cv, whole(cv, 7), {hex(0x1A1F4A), hex(0x0C0F2C), hex(0x000000, 0.6f), 2, 15, 0.06f});
    return cv.image();
}

PixelImage row_strip() {
    Canvas cv(160, 176);
    plate(cv, whole(cv, 3), {hex(0x3FE0D0), hex(0x137C8C), hex(0x0B3F4A), 4, 34, 0.3f});
    arrow_head(cv, {34, 88}, 30, true, {1, 1, 1, 0.95f}, hex(0x0B3F4A));
    arrow_head(cv, {126, 88}, 30, false, {1, 1, 1, 0.95f}, hex(0x0B3F4A));
    // Three grip ridges centred on x = 80, the middle of the 160-pixel strip; the arrow heads at
    // 34 and 126 are each 46 away from it.
    for (float x : {70.f, 80.f, 90.f})
        cv.fill([x](P p) { return rounded_box(p, {x, 88}, {2.2f, 22}, 2); }, {0.04f, 0.25f, 0.3f, 0.7f});
    return cv.image();
}

PixelImage rotate_button() {
    Canvas cv(240, 180);
    plate(cv, whole(cv, 3), {hex(0xFFB74D), hex(0xE8590C), hex(0x7A2A00), 5, 44, 0.3f});
    // A clockwise arrow round the middle (rows run down, so growing angles turn clockwise).
    const P c{120, 92};
    // Sweeps 260 degrees, from -200 to 60, which leaves a gap of 100 degrees so that the shape
    // reads as an arrow and not a closed ring.
    auto arc = arc_points(c, 50, 50, -200, 60, 40);
    // Must equal the arc's last angle, and the 50 below must equal its radius; otherwise the head
    // comes away from the shaft.
    const float a = 60 * kPi / 180;
    const P end{c.x + 50 * std::cos(a), c.y + 50 * std::sin(a)};
    // Unit vectors at the arc's end: dir is the tangent in the direction of growing angles, side
    // points out from the centre. At 60 degrees they are (-0.87, 0.5) and (0.5, 0.87).
    const P dir{-std::sin(a), std::cos(a)}, side{std::cos(a), std::sin(a)};
    // The tip lies 26 ahead of the arc's end, and the base corners 22 to either side and 4 behind
    // it, so the base overlaps the shaft and no seam shows. With the arc ending near (145, 135),
    // the tip lands near (122, 148).
    const std::vector<P> head{{end.x + dir.x * 26, end.y + dir.y * 26},
                              {end.x + side.x * 22 - dir.x * 4, end.y + side.y * 22 - dir.y * 4},
                              {end.x - side.x * 22 - dir.x * 4, end.y - side.y * 22 - dir.y * 4}};
    // Shaft and head joined into one distance function. The shaft is the bare curve widened by 10
    // on each side; sharing the function lets the two fills below outline the whole arrow evenly.
    auto d = [arc, head](P p) { return std::min(polyline(p, arc, 0) - 10, polygon(p, head)); };
    // Subtracting 4 grows the shape by 4 on all sides. This dark copy has to come first, so that
    // the white arrow covers its middle and leaves only the outline.
    cv.fill([d](P p) { return d(p) - 4; }, hex(0x5A1E00), whole(cv));
    cv.fill(d, {1, 1, 1, 1}, whole(cv));
    return cv.image();
}

PixelImage item_slot() {
    Canvas cv(240, 190);
    plate(cv, whole(cv, 2), {hex(0x3A2E86), hex(0x1A1445), hex(0xF2C14E), 4, 24, 0.18f});
    return cv.image();
}

PixelImage items_usable() {
    Canvas cv(240, 80);
    plate(cv, whole(cv, 2), {hex(0x2A2266), hex(0x151036), hex(0xF2C14E, 0.8f), 3, 36, 0.12f});
    return cv.image();
}

PixelImage count_badge() {
    Canvas cv(96, 64);
    plate(cv, whole(cv, 2), {hex(0x0D0B22, 0.92f), hex(0x0D0B22, 0.92f), hex(0xF2C14E, 0.9f), 3, 28, 0});
    return cv.image();
}

// --- item icons ----------------------------------------------------------------------------

// Item 1 clears the zombies: a zombie ball under a no-entry sign.
PixelImage item_zombie_clear() {
    Canvas cv(128, 128);
    const P c{64, 64};
    zombie_ball(cv, c, 40);
    const Rgba red = hex(0xFF3B30);
    // The white stroke is wider than the red one that follows, so white edges remain and part the
    // red sign from the ball beneath.
    cv.stroke([c](P p) { return circle(p, c, 50); }, 16, {1, 1, 1, 1});
    cv.stroke([c](P p) { return circle(p, c, 50); }, 10, red);
    // 0.7071 is the cosine of 45 degrees, which puts the ends of the bar on the ring's radius of
    // 50: k is about 35.4, so the bar runs from (28.6, 28.6) to (99.4, 99.4).
    const float k = 50 * 0.7071f;
    cv.fill([c, k](P p) { return polyline(p, {{c.x - k, c.y - k}, {c.x + k, c.y + k}}, 8); }, {1, 1, 1, 1});
    // Drawn after the white bar, which crosses the red ring at both ends; this narrower red bar
    // joins the ring again there.
    cv.fill([c, k](P p) { return polyline(p, {{c.x - k, c.y - k}, {c.x + k, c.y + k}}, 5); }, red);
    sparkle(cv, {104, 22}, 16, {1, 1, 0.8f, 1});
    return cv.image();
}

// Item 2 opens the side pockets: coins dropping into two pockets at the sides.
PixelImage item_side_pockets() {
    Canvas cv(128, 128);
    const Rgba green = hex(0x2ECC71), dark = hex(0x0E5C2F);
    for (float x : {26.f, 102.f}) {
        // A pocket: an open cup.
        cv.fill([x](P p) { return rounded_box(p, {x, 98}, {20, 22}, 8); }, dark);
        cv.fill([x](P p) { return rounded_box(p, {x, 96}, {16, 19}, 6); }, green);
        cv.fill([x](P p) { return rounded_box(p, {x, 80}, {14, 4}, 3); }, shade(dark, 0.7f));
        // Points outwards, so one set of offsets serves both sides. The left shaft runs (58, 40),
        // (28, 44), (26, 62) and the right one (70, 40), (100, 44), (102, 62), mirrored about x =
        // 64.
        const float dir = x < 64 ? -1.f : 1.f;
        // An arrow from the middle out and down into the pocket.
        const std::vector<P> shaft{{64 + dir * 6, 40}, {x + dir * -2, 44}, {x, 62}};
        cv.fill([shaft](P p) { return polyline(p, shaft, 7); }, kInk);
        cv.fill([shaft](P p) { return polyline(p, shaft, 4); }, {1, 1, 1, 1});
        // The tip stops at y = 74, just above the pocket's dark mouth, which starts at y = 76.
        const std::vector<P> head{{x - 11, 60}, {x + 11, 60}, {x, 74}};
        cv.fill([head](P p) { return polygon(p, head) - 2.5f; }, kInk);
        cv.fill([head](P p) { return polygon(p, head); }, {1, 1, 1, 1});
    }
    // Drawn after the loop so that the coin hides the inner ends of both shafts: they start about
    // 12 from its centre, well within its radius of 22.
    coin(cv, {64, 30}, 22);
    coin(cv, {64, 92}, 18, 0.45f);
    return cv.image();
}

// Item 3 starts a fever: a flame with a star.
PixelImage item_fever() {
    Canvas cv(128, 128);
    glow(cv, {64, 70}, 62, {1, 0.5f, 0.1f, 0.5f});
    flame(cv, {64, 118}, 108, 80);
    star(cv, {64, 86}, 20, hex(0xFFF59D), hex(0xE65100));
    return cv.image();
}

// --- mode panels ---------------------------------------------------------------------------

PixelImage fever_glow() {
    Canvas cv(256, 256);
    auto frame = [](P p) { return rounded_box(p, {128, 128}, {118, 118}, 18); };
    // The absolute value turns the box's outline into a band reaching 12 to either side of it. The
    // middle of the picture is left unpainted.
    cv.fill([frame](P p) { return std::fabs(frame(p)) - 12; },
            [frame](P p) {
                const float d = std::fabs(frame(p)) / 12;
                // Steps through three colours along the diagonal, one for every 90 units of x + y,
                // and repeats after 270. For x + y = 405 the value is 4.5, which wraps to 1.5,
                // halfway between b and c.
                const float hue = std::fmod((p.x + p.y) / 90.f, 3.f);
                const Rgba a = hex(0xFF6D00), b = hex(0xFF1744), c = hex(0xFFD600);
                // The third leg blends back to the first colour, so no jump shows where the value
                // wraps from 3 to 0.
                Rgba k = hue < 1 ? mix(a, b, hue) : hue < 2 ? mix(b, c, hue - 1) : mix(c, a, hue - 2);
                // Squared, so the light gathers on the frame line and dies away softly: halfway
                // out the alpha is 0.25, and at the band's edge it is 0.
                k.a = (1 - d) * (1 - d);
                return k;
            });
    return cv.image();
}

PixelImage fever_panel() {
    Canvas cv(400, 84);
    // The flames stand at x = 30 to 370, evenly about the middle of the 400-pixel picture. They go
    // on before the plate, which covers them from y = 18 down, so only their tips rise above it.
    for (int i = 0; i < 9; ++i) {
        const float x = 30 + static_cast<float>(i) * 42.5f;
        flame(cv, {x, 40}, i % 2 ? 30.f : 38.f, 30);
    }
    plate(cv, {4, 18, 396, 82}, {hex(0xFF5722), hex(0xB71C1C), hex(0xFFD54F), 4, 30, 0.3f});
    return cv.image();
}

PixelImage fever_mark() {
    Canvas cv(300, 120);
    plate(cv, whole(cv, 3), {hex(0xFF8F00), hex(0xD84315), hex(0xFFF176), 5, 50, 0.3f});
    flame(cv, {50, 104}, 84, 56);
    return cv.image();
}

PixelImage three_colours() {
    Canvas cv(300, 152);
    plate(cv, whole(cv, 3), {hex(0x4A2C9A), hex(0x1E1250), hex(0xF2C14E), 5, 36, 0.2f});
    // A tray for the pool's own spheres, which the scene lays on it.
    inset(cv, {22, 12, 278, 80}, 26, hex(0x0E0830, 0.85f));
    return cv.image();
}

PixelImage zombie_message() {
    Canvas cv(400, 64);
    plate(cv, {2, 2, 398, 54}, {hex(0x7CB342), hex(0x33691E), hex(0x1B3A0C), 3, 24, 0.25f});
    // Drips off the lower edge.
    for (float x : {60.f, 140.f, 255.f, 330.f})
        cv.fill(
            [x](P p) {
                // A short stem and a round drop merged into one drip. The stem starts at y = 50, 4
                // above the plate's lower edge, so no gap opens between them.
                return std::min(rounded_box(p, {x, 56}, {4, 6}, 3), circle(p, {x, 61}, 3.5f));
            },
            hex(0x558B2F));
    zombie_ball(cv, {30, 28}, 18);
    zombie_ball(cv, {370, 28}, 18);
    return cv.image();
}

PixelImage zombie_mark() {
    Canvas cv(240, 70);
    plate(cv, whole(cv, 2), {hex(0x558B2F), hex(0x1B3A0C), hex(0xC5E1A5), 3, 30, 0.2f});
    zombie_ball(cv, {34, 35}, 22);
    return cv.image();
}

PixelImage zombies() {
    Canvas cv(160, 100);
    zombie_ball(cv, {56, 54}, 36);
    zombie_ball(cv, {108, 46}, 30);
    return cv.image();
}

PixelImage zombie_removal() {
    Canvas cv(360, 320);
    // A sweep of clean light across the field.
    cv.fill([](P) { return -10.f; },
            [](P p) {
                // Distance from the slanting line x = 90 + 0.6 * y, in units of 70. The bell curve
                // below is 1 on the line, and 70 away it has dropped to 0.37, which makes the
                // alpha 0.28.
                const float d = (p.x - p.y * 0.6f - 90) / 70;
                const float a = std::exp(-d * d);
                return Rgba{0.85f, 1.f, 0.9f, 0.75f * a};
            });
    Scatter s(7);
    for (int i = 0; i < 26; ++i) {
        const float y = s.range(10, 310);
        // Follows the same slanting line as the light, so change both together. At y = 100 the
        // line is at 150 and x falls between 80 and 220; over the whole range of y, x stays
        // between 26 and 346, inside the picture.
        const float x = 90 + y * 0.6f + s.range(-70, 70);
        sparkle(cv, {x, y}, s.range(6, 14), {1, 1, 1, 0.95f});
    }
    return cv.image();
}

PixelImage chance_panel() {
    Canvas cv(400, 80);
    plate(cv, whole(cv, 2), {hex(0xE040FB), hex(0x5E1BB0), hex(0xFFD54F), 4, 34, 0.3f});
    inset(cv, {300, 10, 390, 70}, 14, hex(0x12082E, 0.9f));
    sparkle(cv, {26, 40}, 16, {1, 1, 0.85f, 1});
    return cv.image();
}

PixelImage side_counter() {
    Canvas cv(340, 140);
    plate(cv, whole(cv, 3), {hex(0x26C6DA), hex(0x00695C), hex(0xB2EBF2), 5, 40, 0.25f});
    inset(cv, {150, 16, 326, 124}, 22, hex(0x041A1E, 0.9f));
    return cv.image();
}

PixelImage coin_counter() {
    Canvas cv(600, 120);
    plate(cv, whole(cv, 2), {hex(0x221C4E, 0.95f), hex(0x0E0B26, 0.95f), hex(0xF2C14E), 5, 50, 0.15f});
    inset(cv, {90, 14, 586, 106}, 30, hex(0x05040F, 0.8f));
    // The coin reaches x = 86, just short of the inset that starts at 90.
    coin(cv, {50, 60}, 36);
    return cv.image();
}

PixelImage timer_panel() {
    Canvas cv(480, 100);
    plate(cv, whole(cv, 2), {hex(0x221C4E, 0.95f), hex(0x0E0B26, 0.95f), hex(0x80DEEA), 5, 46, 0.15f});
    inset(cv, {190, 10, 470, 90}, 26, hex(0x05040F, 0.8f));
    // A clock.
    const P c{56, 50};
    cv.fill([c](P p) { return circle(p, c, 38); }, {1, 1, 1, 1});
    cv.stroke([c](P p) { return circle(p, c, 36); }, 6, hex(0x00838F));
    cv.fill([c](P p) { return polyline(p, {{c.x, c.y}, {c.x, c.y - 26}}, 4); }, kInk);
    cv.fill([c](P p) { return polyline(p, {{c.x, c.y}, {c.x + 18, c.y + 6}}, 4); }, kInk);
    // The hub goes on last to cover the point where the two hands meet.
    cv.fill([c](P p) { return circle(p, c, 5); }, hex(0xE53935));
    return cv.image();
}

PixelImage exit_button() {
    Canvas cv(240, 100);
    plate(cv, whole(cv, 2), {hex(0x7E57C2), hex(0x3A1F7A), hex(0x1A0D3A), 4, 40, 0.3f});
    return cv.image();
}

// --- the time stage ------------------------------------------------------------------------

PixelImage countdown(int n) {
    Canvas cv(256, 256);
    const Rgba cols[4] = {hex(0xFFD740), hex(0x69F0AE), hex(0xFFD740), hex(0xFF5252)};
    // Takes the step's colour but sets its own alpha, so the halo stays translucent while the ring
    // and digit use the colour at full strength.
    glow(cv, {128, 128}, 126, {cols[n].r, cols[n].g, cols[n].b, 0.55f});
    cv.fill([](P p) { return circle(p, {128, 128}, 96); }, hex(0x0E0B26, 0.88f));
    cv.stroke([](P p) { return circle(p, {128, 128}, 96); }, 8, cols[n]);
    if (n == 0) {
        star(cv, {128, 132}, 70, cols[0], kInk);
    } else {
        digit(cv, n, {78, 40, 178, 216}, 17, cols[n], kInk, 7);
    }
    return cv.image();
}

PixelImage time_up() {
    Canvas cv(600, 260);
    // Ribbon tails behind the board.
    for (float s : {-1.f, 1.f}) {
        const float x = 300 + s * 300;
        // A ribbon end with a notch cut 30 into it; s mirrors it. On the left the points are (90,
        // 110), (0, 110), (30, 160), (0, 210) and (90, 210). The inner edge lies under the plate,
        // which starts at x = 50 and is drawn afterwards.
        const std::vector<P> tail{{x - s * 90, 110}, {x, 110}, {x - s * 30, 160}, {x, 210}, {x - s * 90, 210}};
        cv.fill([tail](P p) { return polygon(p, tail); }, hex(0x8E1B1B));
    }
    plate(cv, {50, 40, 550, 230}, {hex(0xE53935), hex(0x7F0000), hex(0xFFD54F), 7, 40, 0.3f});
    for (P c : {P{90, 30}, P{510, 30}, P{300, 18}}) star(cv, c, 22, hex(0xFFEB3B), hex(0xB26A00));
    return cv.image();
}

PixelImage result_panel() {
    Canvas cv(300, 250);
    // Rays behind, fading out before the picture's edges.
    cv.fill([](P) { return -10.f; },
            [](P p) {
                const float a = std::atan2(p.y - 60, p.x - 150);
                // The factor has to be a whole number: atan2 jumps from pi to -pi on the left
                // side, and only a whole number of rays meets there without a seam.
                const float ray = 0.5f + 0.5f * std::cos(a * 14);
                // Capped at 1 so that the alpha below cannot turn negative in the far corners. The
                // rays are gone 150 pixels from their centre, which is the distance to the left
                // and right edges.
                const float d = std::min(1.f, std::hypot((p.x - 150) / 150, (p.y - 60) / 150));
                return Rgba{1, 0.85f, 0.4f, 0.16f * ray * ray * (1 - d)};
            },
            {0, 0, 300, 250});
    plate(cv, {6, 30, 294, 244}, {hex(0x2C2370), hex(0x120D35), hex(0xF2C14E), 5, 22, 0.12f});
    plate(cv, {40, 8, 260, 62}, {hex(0xFFD54F), hex(0xF57F17), hex(0x7A3E00), 4, 26, 0.35f});
    inset(cv, {50, 92, 250, 150}, 12, hex(0x05040F, 0.85f));
    return cv.image();
}

PixelImage exit_window() {
    Canvas cv(500, 300);
    plate(cv, whole(cv, 3), {hex(0x2C2370), hex(0x120D35), hex(0xF2C14E), 6, 30, 0.1f});
    plate(cv, {26, 22, 474, 100}, {hex(0x3D3290), hex(0x261E63), hex(0x000000, 0), 0, 20, 0.15f});
    return cv.image();
}

PixelImage item_get_panel() {
    Canvas cv(400, 300);
    cv.fill(
        [](P p) {
            return rounded_box(p, {200, 150}, {196, 146}, 30);
        },
        [](P p) {
            const float a = std::atan2(p.y - 165, p.x - 200);
            const float ray = 0.5f + 0.5f * std::cos(a * 12);
            // The blend stops at one half, so the brightest ray is midway between the two purples
            // and the contrast stays low.
            return mix(hex(0x3A1F8A), hex(0x7C4DFF), ray * 0.5f);
        });
    glow(cv, {200, 165}, 140, {1, 0.95f, 0.6f, 0.6f});
    // Comes after the glow, which reaches down to y = 305, past the panel's lower edge at 296, and
    // would otherwise tint the rim.
    cv.stroke([](P p) { return rounded_box(p, {200, 150}, {196, 146}, 30); }, 6, kGoldRim);
    plate(cv, {90, 8, 310, 58}, {hex(0xFFD54F), hex(0xF57F17), hex(0x7A3E00), 4, 24, 0.35f});
    return cv.image();
}

// --- effects -------------------------------------------------------------------------------

PixelImage flower() {
    Canvas cv(220, 160);
    const P c{110, 80};
    // The petals just fit. With ten of them the steepest stand at 72 and 108 degrees, where the
    // sine is 0.951, so they reach 49.5 + 30 = 79.5 of the 80 pixels available. Twelve would put
    // one straight up, reach 82 and be cut off.
    for (int i = 0; i < 10; ++i) {
        const float a = static_cast<float>(i) * 2 * kPi / 10;
        const P pc{c.x + 78 * std::cos(a), c.y + 52 * std::sin(a)};
        // The divisor is a little more than the petal's radius of 30, so the blend ends at 0.88
        // and does not quite reach the darker pink.
        cv.fill([pc](P p) { return circle(p, pc, 30); },
                [pc](P p) { return mix(hex(0xFFB3D1), hex(0xE91E63), std::hypot(p.x - pc.x, p.y - pc.y) / 34); });
        cv.stroke([pc](P p) { return circle(p, pc, 30); }, 2, hex(0xAD1457, 0.8f));
    }
    auto disc = [c](P p) {
        const float dx = (p.x - c.x) / 86, dy = (p.y - c.y) / 46;
        // An approximate distance to the ellipse: right along the vertical axis, but growing only
        // 46/86 as fast along the horizontal one. The gold stroke that uses it therefore comes out
        // nearly twice as wide at the left and right ends.
        return (std::sqrt(dx * dx + dy * dy) - 1) * 46;
    };
    cv.fill(disc, [c](P p) { return mix(hex(0xAD1457), hex(0x6A0036), (p.y - c.y + 46) / 92); });
    cv.stroke(disc, 4, hex(0xFFD54F));
    return cv.image();
}

PixelImage flower_target() {
    Canvas cv(140, 140);
    const P c{70, 70};
    glow(cv, c, 68, {1, 0.6f, 0.85f, 0.5f});
    for (int i = 0; i < 6; ++i) {
        // The extra 30 degrees turns the ring so that one petal points straight up and one
        // straight down.
        const float a = static_cast<float>(i) * kPi / 3 + kPi / 6;
        const P pc{c.x + 30 * std::cos(a), c.y + 30 * std::sin(a)};
        cv.fill([pc](P p) { return circle(p, pc, 22); },
                [pc](P p) { return mix(hex(0xF8BBD0), hex(0xD81B60), std::hypot(p.x - pc.x, p.y - pc.y) / 24); });
    }
    // Last, so that it covers the inner parts of the petals.
    coin(cv, c, 26);
    return cv.image();
}

PixelImage flight_icon() {
    Canvas cv(112, 112);
    const P c{56, 56};
    glow(cv, c, 55, {1, 0.85f, 0.3f, 0.9f});
    star(cv, c, 34, hex(0xFFF59D), hex(0xFF8F00));
    sparkle(cv, {82, 28}, 14, {1, 1, 1, 1});
    return cv.image();
}

PixelImage firework() {
    Canvas cv(256, 256);
    const P c{128, 128};
    glow(cv, c, 70, {1, 1, 0.85f, 0.9f});
    const Rgba cols[5] = {hex(0xFF5252), hex(0xFFD740), hex(0x69F0AE), hex(0x40C4FF), hex(0xE040FB)};
    for (int i = 0; i < 20; ++i) {
        const float a = static_cast<float>(i) * 2 * kPi / 20;
        const Rgba k = cols[i % 5];
        // Long and short rays alternate. As there are five colours, an odd number, each colour
        // gets two rays of either length. The long ones end at 112 and their glow at 126, inside
        // the half-width of 128.
        const float len = i % 2 ? 92.f : 112.f;
        const P tip{c.x + len * std::cos(a), c.y + len * std::sin(a)};
        const P from{c.x + 30 * std::cos(a), c.y + 30 * std::sin(a)};
        cv.fill(
            [from, tip](P p) {
                return polyline(p, {from, tip}, 3);
            },
            [c, len, k](P p) {
                Rgba q = k;
                // Rays brighten outwards: a long one starts 30 from the centre with an alpha of
                // about 0.45 and reaches 1 at its tip.
                q.a = 0.25f + 0.75f * std::hypot(p.x - c.x, p.y - c.y) / len;
                return q;
            });
        glow(cv, tip, 14, k);
        cv.fill([tip](P p) { return circle(p, tip, 4.5f); }, mix(k, {1, 1, 1, 1}, 0.5f));
    }
    sparkle(cv, c, 40, {1, 1, 1, 1});
    return cv.image();
}

PixelImage small_board() {
    Canvas cv(80, 40);
    plate(cv, whole(cv, 1), {hex(0x221C4E, 0.9f), hex(0x0E0B26, 0.9f), hex(0xF2C14E), 2, 12, 0});
    return cv.image();
}

PixelImage warp_ring() {
    Canvas cv(128, 128);
    const P c{64, 64};
    cv.stroke([c](P p) { return circle(p, c, 52); }, 14, {0.3f, 0.9f, 1.f, 0.35f});
    cv.stroke([c](P p) { return circle(p, c, 52); }, 5, {0.75f, 1.f, 1.f, 1});
    cv.stroke([c](P p) { return circle(p, c, 38); }, 3, {0.5f, 0.95f, 1.f, 0.7f});
    // Sparkles sit on the main ring at the diagonals; the first is near (100.8, 100.8).
    for (int i = 0; i < 4; ++i) {
        const float a = static_cast<float>(i) * kPi / 2 + kPi / 4;
        sparkle(cv, {c.x + 52 * std::cos(a), c.y + 52 * std::sin(a)}, 11, {1, 1, 1, 1});
    }
    return cv.image();
}

PixelImage select_ring() {
    Canvas cv(128, 128);
    const P c{64, 64};
    glow(cv, c, 62, {1, 0.85f, 0.3f, 0.45f});
    // The wider dark stroke goes first, so that it edges the light one on both sides.
    cv.stroke([c](P p) { return circle(p, c, 54); }, 9, hex(0x7A4A00));
    cv.stroke([c](P p) { return circle(p, c, 54); }, 5, hex(0xFFE082));
    return cv.image();
}

// The ring round a zombie sphere while zombie mode lasts: a sickly green halo with a dashed
// edge, unlike the gold ring of a chosen sphere.
PixelImage zombie_ring() {
    Canvas cv(128, 128);
    const P c{64, 64};
    // Only the rim: the zombie sphere itself must stay in sight.
    cv.stroke([c](P p) { return circle(p, c, 57); }, 10, {0.45f, 1.f, 0.3f, 0.35f});
    cv.stroke([c](P p) { return circle(p, c, 57); }, 4, {0.8f, 1.f, 0.55f, 1});
    return cv.image();
}

PixelImage touch_area() {
    Canvas cv(360, 320);
    // Corner brackets: the field can be looked around by dragging.
    const Rgba k{1, 1, 1, 0.3f};
    for (float sx : {0.f, 1.f})
        for (float sy : {0.f, 1.f}) {
            const float x = sx ? 348.f : 12.f, y = sy ? 308.f : 12.f;
            // Signs that point from the corner into the picture. For sx = 1 and sy = 0 the corner
            // is (348, 12) and its arms end at (312, 12) and (348, 48).
            const float dx = sx ? -1.f : 1.f, dy = sy ? -1.f : 1.f;
            // One line with a bend, not two lines, so the translucent white does not double up at
            // the corner.
            const std::vector<P> corner{{x + dx * 36, y}, {x, y}, {x, y + dy * 36}};
            // The box limits the work to the area round this corner. Its reach of 40 must stay
            // above the arm's 36 plus the line's thickness, or the ends are cut off.
            cv.fill([corner](P p) { return polyline(p, corner, 2.5f); }, k, {x - 40, y - 40, x + 40, y + 40});
        }
    return cv.image();
}

// The field's drag hint: a dark band with a turning arrow at each end.
PixelImage drag_hint() {
    Canvas cv(420, 110);
    plate(cv, {4, 4, 416, 106}, {hex(0x1A1446, 0.85f), hex(0x0B0826, 0.85f), hex(0x80DEEA, 0.9f), 3, 30, 0.12f});
    arrow_head(cv, {34, 55}, 22, true, {1, 1, 1, 0.95f}, hex(0x00838F));
    arrow_head(cv, {386, 55}, 22, false, {1, 1, 1, 0.95f}, hex(0x00838F));
    return cv.image();
}

PixelImage loading() {
    Canvas cv(180, 320);
    backdrop(cv, hex(0x1B1446), hex(0x07081A));
    glow(cv, {90, 150}, 90, {0.5f, 0.4f, 1.f, 0.3f});
    coin(cv, {90, 130}, 26);
    return cv.image();
}

// Pairs each texture name with the function that paints it. A painter takes no arguments and
// returns a finished image, which is why countdown is wrapped once for each number. The names are
// lookup keys: help_stages in ArtFront.cpp asks make_texture for item_1 to item_3, so renaming
// those here would put placeholder tiles on that help page.
const Named kStage[] = {
    {"stage_back", stage_back},
    {"board_back", board_back},
    {"row_strip", row_strip},
    {"rotate_button", rotate_button},
    {"item_slot", item_slot},
    {"items_usable", items_usable},
    {"count_badge", count_badge},
    {"item_1", item_zombie_clear},
    {"item_2", item_side_pockets},
    {"item_3", item_fever},
    {"fever_glow", fever_glow},
    {"fever_panel", fever_panel},
    {"fever_mark", fever_mark},
    {"three_colours", three_colours},
    {"zombie_message", zombie_message},
    {"zombie_mark", zombie_mark},
    {"zombies", zombies},
    {"zombie_removal", zombie_removal},
    {"chance_panel", chance_panel},
    {"side_counter", side_counter},
    {"coin_counter", coin_counter},
    {"timer_panel", timer_panel},
    {"exit_button", exit_button},
    {"count_0", [] { return countdown(0); }},
    {"count_1", [] { return countdown(1); }},
    {"count_2", [] { return countdown(2); }},
    {"count_3", [] { return countdown(3); }},
    {"time_up", time_up},
    {"result_panel", result_panel},
    {"exit_window", exit_window},
    {"item_get_panel", item_get_panel},
    {"flower", flower},
    {"flower_target", flower_target},
    {"flight_icon", flight_icon},
    {"firework", firework},
    {"small_board", small_board},
    {"warp_ring", warp_ring},
    {"select_ring", select_ring},
    {"zombie_ring", zombie_ring},
    {"touch_area", touch_area},
    {"drag_hint", drag_hint},
    {"loading", loading},
};

}  // namespace

// The span only refers to the table and copies nothing; it stays valid because the table lives as
// long as the program.
std::span<const Named> stage_pictures() { return kStage; }

}  // namespace sufia::art
