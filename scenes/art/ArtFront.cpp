// Pictures of the front-end scenes: the backgrounds of the title, menu, credits and promotion,
// the title's emblem, the stage cards and the help pages' illustrations. Words are the scenes'
// own text labels laid over these.

#include <algorithm>
#include <cmath>
#include <vector>

#include "scenes/art/Art.h"
#include "scenes/art/Paint.h"

namespace sufia::art {

namespace {

constexpr float kPi = 3.14159265358979f;

const Rgba kBall[8] = {
    {}, hex(0xE53935), hex(0x1E88E5), hex(0x43A047), hex(0xFFEE4A), hex(0x8E24AA), hex(0x7C8A70), hex(0xA35000)};
const Rgba kInk = hex(0x14112B);

Box whole(const Canvas& cv, float in = 0) {
    return {in, in, static_cast<float>(cv.width()) - in, static_cast<float>(cv.height()) - in};
}

// A heap of coins along the bottom of a picture.
void coin_heap(Canvas& cv, float top, std::uint32_t seed) {
    Scatter s(seed);
    const float w = static_cast<float>(cv.width()), h = static_cast<float>(cv.height());
    for (int row = 0; row < 5; ++row) {
        const float y = top + (h - top) * static_cast<float>(row) / 4.5f;
        for (int i = 0; i < 14; ++i) {
            const float x = s.range(-10, w + 10);
            const float r = s.range(14, 22) * (1 + 0.15f * static_cast<float>(row));
            const float bump = std::sin(x / w * kPi) * 24;
            coin(cv, {x, y - bump + s.range(-8, 8)}, r, s.range(0.35f, 0.6f));
        }
    }
}

// Spheres floating about a picture, faintly.
void floating_balls(Canvas& cv, int count, std::uint32_t seed, Box area, float rmin, float rmax) {
    Scatter s(seed);
    for (int i = 0; i < count; ++i) {
        const P c{s.range(area.x0, area.x1), s.range(area.y0, area.y1)};
        const float r = s.range(rmin, rmax);
        const Rgba k = kBall[1 + i % 5];
        glow(cv, c, r * 1.8f, {k.r, k.g, k.b, 0.35f});
        ball(cv, c, r, k);
    }
}

// --- backgrounds ---------------------------------------------------------------------------

PixelImage title_background() {
    Canvas cv(360, 640);
    backdrop(cv, hex(0x2B0F63), hex(0x0B1540));
    glow(cv, {180, 220}, 260, {0.85f, 0.4f, 1.f, 0.35f});
    glow(cv, {180, 470}, 200, {1.f, 0.75f, 0.3f, 0.22f});
    // Rays from behind the emblem.
    cv.fill([](P) { return -10.f; },
            [](P p) {
                const float a = std::atan2(p.y - 200, p.x - 180);
                const float ray = std::pow(0.5f + 0.5f * std::cos(a * 16), 6.f);
                const float d = std::hypot(p.x - 180, p.y - 200) / 420;
                return Rgba{1, 0.9f, 1, 0.09f * ray * std::max(0.f, 1 - d)};
            });
    starfield(cv, 90, 3, {0, 0, 360, 420}, 2.2f, {1, 1, 1, 0.9f});
    floating_balls(cv, 3, 11, {8, 300, 40, 520}, 7, 12);
    floating_balls(cv, 3, 12, {320, 300, 352, 520}, 7, 12);
    coin_heap(cv, 560, 5);
    return cv.image();
}

PixelImage menu_background() {
    Canvas cv(360, 640);
    backdrop(cv, hex(0x14305E), hex(0x120A36));
    // A faint board grid across the middle.
    cv.fill([](P) { return -10.f; },
            [](P p) {
                const float gx = std::fabs(std::fmod(p.x + 1000.f, 48.f) - 24.f);
                const float gy = std::fabs(std::fmod(p.y + 1000.f, 48.f) - 24.f);
                const float d = std::hypot(gx - 24, gy - 24);
                return Rgba{0.6f, 0.8f, 1.f, d < 20 ? 0.05f : 0.f};
            });
    glow(cv, {180, 130}, 220, {0.3f, 0.8f, 1.f, 0.25f});
    starfield(cv, 50, 9, {0, 0, 360, 640}, 1.8f, {1, 1, 1, 0.6f});
    coin_heap(cv, 590, 8);
    return cv.image();
}

PixelImage credit_background() {
    Canvas cv(360, 640);
    backdrop(cv, hex(0x3A1252), hex(0x10082A));
    glow(cv, {180, 260}, 260, {1.f, 0.45f, 0.7f, 0.22f});
    starfield(cv, 80, 21, {0, 0, 360, 640}, 2.f, {1, 0.95f, 0.9f, 0.8f});
    floating_balls(cv, 6, 4, {20, 585, 340, 625}, 8, 13);
    return cv.image();
}

PixelImage promotion_background() {
    Canvas cv(360, 640);
    backdrop(cv, hex(0x0D3B4F), hex(0x0A0C2A));
    glow(cv, {180, 300}, 280, {0.3f, 1.f, 0.8f, 0.2f});
    starfield(cv, 70, 33, {0, 0, 360, 640}, 2.f, {1, 1, 1, 0.8f});
    return cv.image();
}

// --- the title's emblem and the stage cards ------------------------------------------------

PixelImage title_logo() {
    Canvas cv(600, 330);
    // Five spheres in an arc over a big coin, above the plate that carries the name.
    const P c{300, 118};
    glow(cv, c, 150, {1, 0.85f, 0.4f, 0.55f});
    coin(cv, c, 78);
    for (int i = 0; i < 5; ++i) {
        const float a = kPi * (1.1f + 0.8f * static_cast<float>(i) / 4);
        ball(cv, {c.x + 190 * std::cos(a), c.y + 20 + 96 * std::sin(a)}, 34, kBall[1 + i]);
    }
    plate(cv, {40, 188, 560, 322}, {hex(0xFF4FA3), hex(0x8E1ACF), hex(0xFFE082), 7, 60, 0.35f});
    sparkle(cv, {70, 196}, 26, {1, 1, 1, 1});
    sparkle(cv, {536, 312}, 20, {1, 1, 1, 1});
    return cv.image();
}

// A stage card: a bright plate with its emblem in a window on the left.
PixelImage card(bool time_stage) {
    Canvas cv(560, 160);
    const Plate look = time_stage ? Plate{hex(0x29B6F6), hex(0x1A3D9E), hex(0xB3E5FC), 6, 34, 0.3f}
                                  : Plate{hex(0xFFCA28), hex(0xE65100), hex(0xFFF3C4), 6, 34, 0.3f};
    plate(cv, whole(cv, 3), look);
    inset(cv, {16, 16, 144, 144}, 24, hex(0x0E0B26, 0.7f));
    if (time_stage) {
        const P c{80, 80};
        cv.fill([c](P p) { return circle(p, c, 50); }, {1, 1, 1, 1});
        cv.stroke([c](P p) { return circle(p, c, 48); }, 8, hex(0x0277BD));
        for (int i = 0; i < 12; ++i) {
            const float a = static_cast<float>(i) * kPi / 6;
            const P q{c.x + 38 * std::cos(a), c.y + 38 * std::sin(a)};
            const float dot = i % 3 ? 2.5f : 4.f;
            cv.fill([q, dot](P p) { return circle(p, q, dot); }, kInk, Box::around(q, 5));
        }
        cv.fill([c](P p) { return polyline(p, {c, {c.x, c.y - 32}}, 4.5f); }, kInk);
        cv.fill([c](P p) { return polyline(p, {c, {c.x + 24, c.y + 10}}, 4.5f); }, kInk);
        cv.fill([c](P p) { return circle(p, c, 6); }, hex(0xE53935));
    } else {
        for (int i = 0; i < 5; ++i) coin(cv, {80, 118 - 14 * static_cast<float>(i)}, 40, 0.45f);
        coin(cv, {80, 50}, 40, 0.45f);
    }
    return cv.image();
}

PixelImage promotion() {
    Canvas cv(500, 560);
    plate(cv, whole(cv, 3), {hex(0x1E2A6E), hex(0x0C0F2E), hex(0xF2C14E), 6, 30, 0.1f});
    // A little board of spheres and a shower of coins: more to come.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            ball(cv, {130 + 80 * static_cast<float>(c), 130 + 80 * static_cast<float>(r)}, 32,
                 kBall[1 + (r * 2 + c * 3) % 5]);
    Scatter s(17);
    for (int i = 0; i < 12; ++i) coin(cv, {s.range(40, 460), s.range(440, 530)}, s.range(18, 26), s.range(0.4f, 0.9f));
    sparkle(cv, {70, 60}, 30, {1, 1, 1, 1});
    sparkle(cv, {440, 84}, 22, {1, 1, 1, 1});
    return cv.image();
}

// --- help pages ----------------------------------------------------------------------------

// A page: a title bar, a picture area and a light area for the words. 450 x 660 pixels,
// shown on a 600 x 880 rect.
Canvas page_ground() {
    Canvas cv(450, 660);
    plate(cv, whole(cv, 2), {hex(0xF7F2E6), hex(0xE6DCC4), hex(0xB49B63), 4, 20, 0});
    plate(cv, {10, 10, 440, 70}, {hex(0x5E35B1), hex(0x311B92), hex(0x1A0E5C), 3, 16, 0.25f});
    plate(cv, {14, 80, 436, 290}, {hex(0x1B2350), hex(0x0E1230), hex(0x6A5ACD), 3, 16, 0.08f});
    return cv;
}

// A two-way arrow arching over two neighbouring balls: they trade places.
void swap_arrows(Canvas& cv, P a, P b) {
    auto arc = arc_points({(a.x + b.x) / 2, a.y - 26}, (b.x - a.x) / 2, 26, 200, 340, 24);
    const Box part{a.x - 30, a.y - 70, b.x + 30, a.y};
    cv.fill([arc](P p) { return polyline(p, arc, 6); }, kInk, part);
    cv.fill([arc](P p) { return polyline(p, arc, 3.5f); }, {1, 1, 1, 1}, part);
    const std::vector<P> left{{arc.front().x - 10, arc.front().y - 2},
                              {arc.front().x + 8, arc.front().y - 6},
                              {arc.front().x - 2, arc.front().y + 14}};
    const std::vector<P> right{{arc.back().x + 10, arc.back().y - 2},
                               {arc.back().x - 8, arc.back().y - 6},
                               {arc.back().x + 2, arc.back().y + 14}};
    for (const auto& head : {left, right}) {
        cv.fill([head](P p) { return polygon(p, head) - 2.5f; }, kInk, part);
        cv.fill([head](P p) { return polygon(p, head); }, {1, 1, 1, 1}, part);
    }
}

// The rotation button in little: a clockwise arrow on orange.
void rotate_badge(Canvas& cv, Box b) {
    plate(cv, b, {hex(0xFFB74D), hex(0xE8590C), hex(0x7A2A00), 3, 22, 0.3f});
    const P c{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2 + 2};
    const float r = (b.x1 - b.x0) * 0.28f;
    auto arc = arc_points(c, r, r, -200, 50, 24);
    const float a = 50 * kPi / 180;
    const P end{c.x + r * std::cos(a), c.y + r * std::sin(a)};
    const P dir{-std::sin(a), std::cos(a)}, side{std::cos(a), std::sin(a)};
    const std::vector<P> head{{end.x + dir.x * 12, end.y + dir.y * 12},
                              {end.x + side.x * 10 - dir.x * 2, end.y + side.y * 10 - dir.y * 2},
                              {end.x - side.x * 10 - dir.x * 2, end.y - side.y * 10 - dir.y * 2}};
    cv.fill([arc, head](P p) { return std::min(polyline(p, arc, 4.5f), polygon(p, head)); }, {1, 1, 1, 1}, b);
}

PixelImage help_lines() {
    Canvas cv = page_ground();
    // A row that a swap completes: red red blue red green -> three reds, for 3 coins.
    const int row[5] = {1, 1, 2, 1, 3};
    for (int i = 0; i < 5; ++i) ball(cv, {60 + 62 * static_cast<float>(i), 150}, 26, kBall[row[i]]);
    swap_arrows(cv, {184, 150}, {246, 150});
    coin(cv, {310, 112}, 18);
    // After: the line of three glows.
    cv.fill([](P p) { return rounded_box(p, {122, 240}, {100, 32}, 30); }, {1, 0.9f, 0.4f, 0.3f});
    const int after[5] = {1, 1, 1, 2, 3};
    for (int i = 0; i < 5; ++i) ball(cv, {60 + 62 * static_cast<float>(i), 240}, 26, kBall[after[i]]);
    sparkle(cv, {122, 210}, 18, {1, 1, 1, 1});
    // The free moves: a row strip and the rotation.
    plate(cv, {360, 104, 424, 176}, {hex(0x3FE0D0), hex(0x137C8C), hex(0x0B3F4A), 3, 18, 0.3f});
    arrow_head(cv, {376, 140}, 16, true, {1, 1, 1, 1}, hex(0x0B3F4A));
    arrow_head(cv, {408, 140}, 16, false, {1, 1, 1, 1}, hex(0x0B3F4A));
    rotate_badge(cv, {356, 200, 428, 272});
    return cv.image();
}

PixelImage help_field() {
    Canvas cv = page_ground();
    // The field in perspective: the pusher at the back, coins moving to the front edge.
    const std::vector<P> floor{{120, 110}, {330, 110}, {404, 250}, {46, 250}};
    cv.fill([floor](P p) { return polygon(p, floor); }, hex(0x1F3C78));
    cv.fill([](P p) { return rounded_box(p, {225, 110}, {108, 14}, 3); }, hex(0x9AA3B4));
    cv.fill([](P p) { return rounded_box(p, {225, 122}, {106, 3}, 1); }, hex(0xE53935));
    Scatter s(3);
    for (int i = 0; i < 16; ++i) {
        const float t = s.range(0.25f, 0.95f);
        const float half = 105 + 74 * t;
        coin(cv, {225 + s.range(-half + 16, half - 16), 110 + 140 * t}, 10 + 6 * t, 0.5f);
    }
    ball(cv, {170, 190}, 11, hex(0xE53935));
    ball(cv, {280, 170}, 10, hex(0xEC407A));
    ball(cv, {240, 226}, 12, hex(0xFFC107), true);
    // Over the edge and into the bank.
    coin(cv, {300, 268}, 14, 0.8f);
    const std::vector<P> shaft{{330, 262}, {372, 272}};
    cv.fill([shaft](P p) { return polyline(p, shaft, 5); }, {1, 1, 1, 1});
    arrow_head(cv, {386, 274}, 20, false, {1, 1, 1, 1}, kInk);
    return cv.image();
}

PixelImage help_events() {
    Canvas cv = page_ground();
    // Chance panel, flame, zombie ball, gold ball.
    plate(cv, {30, 104, 230, 164}, {hex(0xE040FB), hex(0x5E1BB0), hex(0xFFD54F), 3, 24, 0.3f});
    inset(cv, {170, 112, 222, 156}, 10, hex(0x12082E, 0.9f));
    digit(cv, 3, {178, 116, 194, 152}, 3, {1, 1, 1, 1}, kInk, 2);
    digit(cv, 0, {198, 116, 214, 152}, 3, {1, 1, 1, 1}, kInk, 2);
    flame(cv, {330, 176}, 80, 60);
    // Two colours left: the fever.
    ball(cv, {392, 150}, 18, kBall[1]);
    ball(cv, {420, 172}, 18, kBall[2]);
    ball(cv, {110, 236}, 30, kBall[6]);
    {
        const P c{110, 236};
        const float k = 12;
        cv.fill(
            [c, k](P p) {
                return std::min(polyline(p, {{c.x - k, c.y - k}, {c.x + k, c.y + k}}, 4),
                                polyline(p, {{c.x - k, c.y + k}, {c.x + k, c.y - k}}, 4));
            },
            {0.1f, 0.12f, 0.08f, 0.85f});
    }
    ball(cv, {300, 236}, 30, kBall[7], true);
    star(cv, {300, 236}, 14, hex(0xFFF8E1), hex(0x7A5200));
    sparkle(cv, {330, 208}, 14, {1, 1, 1, 1});
    return cv.image();
}

PixelImage help_stages() {
    Canvas cv = page_ground();
    // The three items along the top; a pile of coins (medal stage) and a clock (time stage).
    for (int k = 1; k <= 3; ++k) {
        const float x = 40 + 70 * static_cast<float>(k - 1);
        cv.blit(make_texture("item_" + std::to_string(k)), {x, 96, x + 62, 158});
    }
    for (int i = 0; i < 4; ++i) coin(cv, {110, 262 - 16 * static_cast<float>(i)}, 38, 0.42f);
    coin(cv, {110, 198}, 38, 0.42f);
    const P c{330, 190};
    cv.fill([c](P p) { return circle(p, c, 70); }, {1, 1, 1, 1});
    cv.stroke([c](P p) { return circle(p, c, 68); }, 10, hex(0x0277BD));
    cv.fill([c](P p) { return polyline(p, {c, {c.x, c.y - 46}}, 6); }, kInk);
    cv.fill([c](P p) { return polyline(p, {c, {c.x + 34, c.y + 14}}, 6); }, kInk);
    cv.fill([c](P p) { return circle(p, c, 8); }, hex(0xE53935));
    return cv.image();
}

// A gold cup for the ranking screen.
PixelImage trophy() {
    Canvas cv(128, 128);
    const Rgba gold = hex(0xF5C342), dark = hex(0x9A6A10);
    glow(cv, {64, 56}, 62, {1, 0.85f, 0.4f, 0.5f});
    for (float s : {-1.f, 1.f}) cv.stroke([s](P p) { return circle(p, {64 + s * 34, 42}, 15); }, 7, dark);
    const std::vector<P> cup{{30, 20}, {98, 20}, {90, 56}, {76, 72}, {52, 72}, {38, 56}};
    cv.fill([cup](P p) { return polygon(p, cup) - 2; }, dark);
    cv.fill([cup](P p) { return polygon(p, cup); }, [gold](P p) { return shade(gold, 1.25f - 0.5f * p.x / 128); });
    cv.fill([](P p) { return rounded_box(p, {64, 86}, {7, 14}, 2); }, gold);
    cv.fill([](P p) { return rounded_box(p, {64, 106}, {28, 8}, 4); }, dark);
    cv.fill([](P p) { return rounded_box(p, {64, 104}, {25, 6}, 3); }, gold);
    star(cv, {64, 42}, 13, hex(0xFFF8E1), dark);
    return cv.image();
}

// --- the house adverts ---------------------------------------------------------------------

// The strip along the bottom while a banner is up: dark, with a coin at its left end.
PixelImage advert_banner() {
    Canvas cv(720, 44);
    backdrop(cv, hex(0x2A2266), hex(0x120E33));
    cv.fill([](P p) { return p.y - 2.f; }, hex(0xF2C14E));
    coin(cv, {30, 23}, 15);
    ball(cv, {690, 23}, 13, kBall[1]);
    ball(cv, {664, 23}, 13, kBall[2]);
    return cv.image();
}

// The full-screen card of the rewarded "video": the game's own emblem on a bright ground.
PixelImage advert_card() {
    Canvas cv(360, 640);
    backdrop(cv, hex(0x4A148C), hex(0x0D1B4A));
    glow(cv, {180, 220}, 200, {1, 0.8f, 0.4f, 0.35f});
    starfield(cv, 60, 41, {0, 0, 360, 640}, 2.f, {1, 1, 1, 0.8f});
    coin(cv, {180, 220}, 62);
    for (int i = 0; i < 5; ++i) {
        const float a = static_cast<float>(i) * 2 * kPi / 5 - kPi / 2;
        ball(cv, {180 + 96 * std::cos(a), 220 + 96 * std::sin(a)}, 22, kBall[1 + i]);
    }
    plate(cv, {24, 350, 336, 510}, {hex(0x221C4E, 0.9f), hex(0x0E0B26, 0.9f), hex(0xF2C14E), 3, 18, 0.08f});
    return cv.image();
}

// The board of the menu's windows (help, video, item won): opaque, so nothing of the menu
// shows through.
PixelImage dialog() {
    Canvas cv(256, 400);
    plate(cv, whole(cv, 2), {hex(0x2A2470), hex(0x110D33), hex(0xF2C14E), 5, 24, 0.06f});
    return cv.image();
}

// The sound-off badge the window shows while M has muted the game: a speaker, crossed out.
PixelImage sound_off() {
    Canvas cv(128, 128);
    cv.fill([](P p) { return circle(p, {64, 64}, 60); }, hex(0x110D33, 0.85f));
    cv.stroke([](P p) { return circle(p, {64, 64}, 58); }, 4, hex(0xF2C14E));
    const std::vector<P> speaker{{26, 50}, {44, 50}, {66, 30}, {66, 98}, {44, 78}, {26, 78}};
    cv.fill([speaker](P p) { return polygon(p, speaker); }, {1, 1, 1, 1});
    const Rgba red = hex(0xFF5252);
    cv.fill([](P p) { return polyline(p, {{78, 48}, {104, 80}}, 5); }, red);
    cv.fill([](P p) { return polyline(p, {{78, 80}, {104, 48}}, 5); }, red);
    return cv.image();
}

const Named kFront[] = {
    {"dialog", dialog},
    {"sound_off", sound_off},
    {"advert_banner", advert_banner},
    {"trophy", trophy},
    {"advert_card", advert_card},
    {"title_background", title_background},
    {"menu_background", menu_background},
    {"credit_background", credit_background},
    {"promotion_background", promotion_background},
    {"title_logo", title_logo},
    {"card_medal", [] { return card(false); }},
    {"card_time", [] { return card(true); }},
    {"promotion", promotion},
    {"help_page_1", help_lines},
    {"help_page_2", help_field},
    {"help_page_3", help_events},
    {"help_page_4", help_events},  // zombies and gold: the same picture
    {"help_page_5", help_stages},
};

}  // namespace

std::span<const Named> front_pictures() { return kFront; }

}  // namespace sufia::art
