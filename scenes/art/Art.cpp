/*
 * Turns a texture name into a picture painted in code. A name is tried as a numbered sphere or
 * digit, then looked up in the picture tables, and otherwise drawn as a labelled tile, so each
 * request yields an image. The painters describe shapes as distance functions, negative inside,
 * and lay fills and strokes on a canvas whose y runs downward; later layers cover earlier ones, so
 * their order matters. The name lists tell callers which textures the stage and menu use.
 */
#include "scenes/art/Art.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "scenes/art/Canvas.h"
#include "scenes/art/Glyphs.h"
#include "scenes/art/Paint.h"

namespace sufia::art {

namespace {


// One row of the table indexed by sphere number. Row 0 is a filler: sphere(0) draws the socket and
// returns before reading it.
struct SphereLook {
    std::uint32_t colour;
    bool dark_symbol;  // light spheres carry a dark symbol, so it stands out
};
// Yellow is a light lemon and gold a deep amber metal with a bright rim: the two differ in hue
// and brightness at a glance, not only by their symbols.
constexpr SphereLook kSpheres[8] = {{0x000000, false}, {0xE53935, false}, {0x1E88E5, false}, {0x43A047, false},
                                    {0xFFEE4A, true},  {0x8E24AA, false}, {0x7C8A70, false}, {0xA35000, false}};

// The symbol of sphere n as a distance function, centred on c with size s.
Canvas::Dist sphere_symbol(int n, P c, float s) {
    // Each shape captures its centre, size or points by value, because the returned function is
    // used after this call has ended.
    switch (n) {
    // The absolute value turns the disc's edge into a ring. For s = 24 the radius is 17.3 and the
    // half thickness 3.8, so the ring covers about 13.4 to 21.1 pixels from c.
    case 1: return [c, s](P p) { return std::fabs(circle(p, c, s * 0.72f)) - s * 0.16f; };
    case 2: {
        auto tri = star_points({c.x, c.y + s * 0.12f}, s * 0.95f, 0, 3, 0);
        return [tri](P p) { return polygon(p, tri); };
    }
    case 3: return [c, s](P p) { return rounded_box(p, c, {s * 0.66f, s * 0.66f}, s * 0.12f); };
    case 4: {
        auto dia = star_points(c, s * 0.92f, 0, 4, 0);
        return [dia](P p) { return polygon(p, dia); };
    }
    case 5:
        return [c, s](P p) {
            // The smaller of two distances is the distance to their union, so the two bars merge
            // into one plus without an inner seam.
            return std::min(rounded_box(p, c, {s * 0.8f, s * 0.24f}, s * 0.08f),
                            rounded_box(p, c, {s * 0.24f, s * 0.8f}, s * 0.08f));
        };
    case 6:
        return [c, s](P p) {
            const float k = s * 0.62f;
            return std::min(polyline(p, {{c.x - k, c.y - k}, {c.x + k, c.y + k}}, s * 0.2f),
                            polyline(p, {{c.x - k, c.y + k}, {c.x + k, c.y - k}}, s * 0.2f));
        };
    case 7: {
        auto st = star_points({c.x, c.y + s * 0.06f}, s * 0.98f, s * 0.42f, 5, 0);
        return [st](P p) { return polygon(p, st); };
    }
    // A huge distance is outside everywhere, so an unlisted number paints no symbol.
    default: return [](P) { return 1e9f; };
    }
}

// n must be 0 to 7, since it indexes the colour table unchecked; make_texture ensures this through
// numbered().
PixelImage sphere(int n) {
    const int size = 128;
    Canvas cv(size, size);
    const P c{64, 64};
    const float r = 58;
    if (n == 0) {  // an empty socket: a soft hollow
        cv.fill([c, r](P p) { return circle(p, c, r); },
                [c, r](P p) {
                    // The hollow darkens outward: alpha is 0.22 at the centre and 0.42 at the rim.
                    const float d = std::hypot(p.x - c.x, p.y - c.y) / r;
                    return Rgba{0, 0, 0, 0.22f + 0.2f * d * d};
                });
        cv.stroke([c, r](P p) { return circle(p, c, r - 1.5f); }, 2.5f, {1, 1, 1, 0.18f});
        return cv.image();
    }
    const Rgba base = hex(kSpheres[n].colour);
    const bool metal = n == 7;
    const bool zombie = n == 6;
    cv.fill([c, r](P p) { return circle(p, c, r); },
            [c, r, base, metal](P p) {
                const float nx = (p.x - c.x) / r, ny = (p.y - c.y) / r;
                // Treats the disc as a half ball facing the viewer, with (nx, ny, nz) as its
                // surface normal. The max keeps the square root valid for edge pixels slightly
                // outside the circle.
                const float nz = std::sqrt(std::max(0.f, 1 - nx * nx - ny * ny));
                // The vector's length is already about 1, so the dot product below needs no
                // division.
                const float lx = -0.45f, ly = -0.6f, lz = 0.66f;  // light from the upper left
                const float diffuse = std::max(0.f, nx * lx + ny * ly + nz * lz);
                const float hx = lx, hy = ly, hz = lz + 1;  // half vector with the view (0,0,1)
                const float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
                // The lower exponent gives metal a broader highlight than the other spheres.
                const float specular = std::pow(std::max(0.f, (nx * hx + ny * hy + nz * hz) / hl), metal ? 18.f : 46.f);
                // Brightness runs from 0.32 in full shadow to about 1.1 facing the light; the
                // centre, with diffuse 0.66, gets about 0.83.
                Rgba col = shade(base, 0.32f + 0.78f * diffuse);
                // Horizontal bands imitate polished metal: ny * 9 spans 18 radians from top to
                // bottom, nearly three waves, and the blend weight stays within 0 to 0.5.
                if (metal) col = mix(col, shade(base, 1.25f), 0.5f * (0.5f + 0.5f * std::sin(ny * 9)));
                // A faint reflected light at the lower right. The factor 1 - nz removes it at the
                // centre, where the surface faces the viewer, and lets it grow toward the rim.
                const float bounce = std::max(0.f, ny * 0.7f + nx * 0.3f) * (1 - nz) * 0.35f;
                col = mix(col, shade(base, 1.3f), bounce);
                col = mix(col, {1, 1, 1, 1}, std::min(1.f, specular * (metal ? 0.9f : 0.75f)));
                col.a = 1;
                return col;
            });
    if (zombie) {  // blotches make the zombie read as spoiled, not just grey
        for (P b : {P{44, 82}, P{84, 74}, P{70, 100}})
            cv.fill([b](P p) { return circle(p, b, 7); }, {0.25f, 0.3f, 0.2f, 0.45f});
    }
    cv.stroke([c, r](P p) { return circle(p, c, r - 1); }, 2.5f, shade(base, 0.42f));
    if (metal) cv.stroke([c, r](P p) { return circle(p, c, r - 5); }, 3.f, hex(0xFFD970, 0.9f));
    const auto sym = sphere_symbol(n, {64, 66}, 24);
    const Rgba ink = kSpheres[n].dark_symbol ? shade(base, 0.3f) : Rgba{1, 1, 1, 0.94f};
    const Rgba edge = kSpheres[n].dark_symbol ? Rgba{1, 1, 1, 0.45f} : shade(base, 0.38f);
    // Subtracting 2.5 grows the symbol by that many pixels all round. It must come before the ink,
    // which then leaves the extra width showing as an outline.
    cv.fill([&sym](P p) { return sym(p) - 2.5f; }, {edge.r, edge.g, edge.b, 0.7f});
    cv.fill(sym, ink);
    return cv.image();
}

PixelImage digit(int d) {
    const int w = 64, h = 96;
    Canvas cv(w, h);
    auto strokes = digit_strokes(d);
    // Maps stroke points from the unit square into the picture with a 6 pixel margin: (0, 0) goes
    // to (6, 6) and (1, 1) to (58, 90).
    for (auto& s : strokes)
        for (P& p : s) p = {6 + p.x * (w - 12), 6 + p.y * (h - 12)};
    auto dist = [strokes](P p) {
        float best = 1e9f;
        for (const auto& s : strokes) best = std::min(best, polyline(p, s, 0));
        return best;
    };
    // The dark pass reaches 9.5 pixels from the stroke's centre line and the white one 6, which
    // leaves a 3.5 pixel outline.
    cv.fill([&dist](P p) { return dist(p) - 9.5f; }, {0.08f, 0.08f, 0.1f, 1});
    cv.fill([&dist](P p) { return dist(p) - 6.f; }, {1, 1, 1, 1});
    return cv.image();
}

PixelImage panel(bool light) {
    Canvas cv(256, 256);
    const Rgba top = light ? hex(0xF6F1E3) : hex(0x1E2846, 0.94f);
    const Rgba bottom = light ? hex(0xE0D5BA) : hex(0x111829, 0.94f);
    auto box = [](P p) { return rounded_box(p, {128, 128}, {126, 126}, 26); };
    cv.fill(box, [top, bottom](P p) { return mix(top, bottom, p.y / 256.f); });
    // Adding 3 moves the zero line inward, so the border is centred 3 pixels inside the panel's
    // edge.
    cv.stroke([&box](P p) { return box(p) + 3; }, 4, light ? hex(0xB49B63) : hex(0x7088CC, 0.9f));
    return cv.image();
}

PixelImage button(std::uint32_t colour) {
    Canvas cv(256, 96);
    const Rgba base = hex(colour);
    auto pill = [](P p) { return rounded_box(p, {128, 48}, {125, 45}, 34); };
    cv.fill(pill, [base](P p) { return mix(shade(base, 1.2f), shade(base, 0.72f), p.y / 96.f); });
    // The gloss fades from alpha 0.28 at y = 0 to nothing at y = 50, exactly where its box ends,
    // so no lower edge shows.
    cv.fill(
        [](P p) {
            return rounded_box(p, {128, 30}, {112, 20}, 20);
        },
        [](P p) {
            return Rgba{1, 1, 1, 0.28f * (1 - p.y / 50.f)};
        });
    cv.stroke([&pill](P p) { return pill(p) + 2; }, 4, shade(base, 0.45f));
    return cv.image();
}

PixelImage coin() {
    Canvas cv(128, 128);
    const P c{64, 64};
    const Rgba gold = hex(0xE8B830);
    // The shade follows x + y, so light falls from the upper left: about 1.47 at that rim, 1.15 in
    // the middle and 0.83 at the lower right.
    cv.fill([c](P p) { return circle(p, c, 60); },
            [c, gold](P p) { return shade(gold, 1.15f - 0.45f * (p.y - c.y + p.x - c.x) / 120.f); });
    cv.stroke([c](P p) { return circle(p, c, 47); }, 5, shade(gold, 0.65f));
    cv.stroke([c](P p) { return circle(p, c, 59); }, 3, shade(gold, 0.5f));
    auto st = star_points(c, 28, 12, 5, 0);
    cv.fill([&st](P p) { return polygon(p, st); }, shade(gold, 0.7f));
    return cv.image();
}

PixelImage star() {
    Canvas cv(128, 128);
    // Centred at 68, not 64, because a five-pointed star reaches 60 up but only about 49 down; the
    // shift evens out the margins.
    auto st = star_points({64, 68}, 60, 25, 5, 0);
    cv.fill([&st](P p) { return polygon(p, st); }, [](P p) { return mix(hex(0xFFF176), hex(0xFFA000), p.y / 128.f); });
    cv.stroke([&st](P p) { return polygon(p, st); }, 3, hex(0xB26A00));
    return cv.image();
}

PixelImage burst() {
    Canvas cv(128, 128);
    const P c{64, 64};
    auto st = star_points(c, 62, 22, 12, 0);
    cv.fill([&st](P p) { return polygon(p, st); },
            [c](P p) {
                // d is 0 at the centre and 1 at the tips, so the rays turn from pale yellow to
                // orange while fading out completely.
                const float d = std::hypot(p.x - c.x, p.y - c.y) / 62;
                return Rgba{1, 1 - 0.35f * d, 0.6f - 0.5f * d, 1 - d * d};
            });
    return cv.image();
}

PixelImage glow() {
    Canvas cv(128, 128);
    const P c{64, 64};
    cv.fill([c](P p) { return circle(p, c, 63); },
            [c](P p) {
                const float d = std::hypot(p.x - c.x, p.y - c.y) / 63;
                // Squaring makes the light drop quickly and end softly: halfway out, alpha is
                // 0.25.
                return Rgba{1, 1, 1, (1 - d) * (1 - d)};
            });
    return cv.image();
}

PixelImage ring() {
    Canvas cv(128, 128);
    cv.stroke([](P p) { return circle(p, {64, 64}, 56); }, 9, {1, 1, 1, 1});
    return cv.image();
}

PixelImage arrow(bool left) {
    Canvas cv(128, 128);
    std::vector<P> pts{{16, 64}, {66, 18}, {66, 44}, {112, 44}, {112, 84}, {66, 84}, {66, 110}};
    // The points describe the left arrow; mirroring x moves the tip from (16, 64) to (112, 64).
    if (!left)
        for (P& p : pts) p.x = 128 - p.x;
    cv.fill([&pts](P p) { return polygon(p, pts) - 4; }, {0.08f, 0.08f, 0.1f, 1});
    cv.fill([&pts](P p) { return polygon(p, pts); }, {1, 1, 1, 1});
    return cv.image();
}

PixelImage rotate_icon() {
    Canvas cv(128, 128);
    auto arc = arc_points({64, 66}, 40, 40, -60, 220, 40);
    const std::vector<P> head{{100, 12}, {112, 52}, {72, 44}};
    // Joins an 18 pixel wide arc and the triangular head into one shape, so the outline runs
    // around both and not between them.
    auto dist = [&](P p) { return std::min(polyline(p, arc, 0) - 9, polygon(p, head)); };
    cv.fill([&dist](P p) { return dist(p) - 4; }, {0.08f, 0.08f, 0.1f, 1});
    cv.fill(dist, {1, 1, 1, 1});
    return cv.image();
}

PixelImage white() {
    Canvas cv(4, 4);
    // A constant negative distance counts every pixel as inside, so the fill has no softened edge.
    cv.fill([](P) { return -10.f; }, {1, 1, 1, 1});
    return cv.image();
}

// A neutral tile that prints the name in a small pixel font, wrapped over up to five lines.
PixelImage placeholder(std::string_view name) {
    const int size = 128;
    Canvas cv(size, size);
    auto tile = [](P p) { return rounded_box(p, {64, 64}, {62, 62}, 10); };
    cv.fill(tile, [](P p) {
        const bool stripe = static_cast<int>((p.x + p.y) / 12) % 2 == 0;
        return stripe ? hex(0x5A6270) : hex(0x646C7A);
    });
    cv.stroke([&tile](P p) { return tile(p) + 2; }, 3, hex(0x9AA3B2));
    // Glyphs are 5 by 7 dots of 2 pixels, plus gaps. Nine columns take 108 pixels and five rows
    // 90, which fits the 124 pixel tile.
    constexpr int kCols = 9, kRows = 5, kScale = 2, kAdvance = 6 * kScale, kLine = 9 * kScale;
    std::vector<std::string> lines;
    // An empty name becomes "?", so there is at least one line to draw.
    std::string text(name.empty() ? "?" : name);
    for (std::size_t i = 0; i < text.size() && static_cast<int>(lines.size()) < kRows; i += kCols)
        lines.push_back(text.substr(i, kCols));
    // Past 45 characters the last one shown becomes a dot to mark the cut; five full lines exist
    // by then.
    if (text.size() > static_cast<std::size_t>(kCols * kRows)) lines.back().back() = '.';
    // The added 2 is half of the 4 pixel gap below a line, so the visible text is centred; three
    // lines start at 37 + 2 = 39.
    const int top = (size - static_cast<int>(lines.size()) * kLine) / 2 + 2;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const int left = (size - static_cast<int>(lines[l].size()) * kAdvance) / 2 + 1;
        for (std::size_t k = 0; k < lines[l].size(); ++k) {
            const auto g = small_glyph(lines[l][k]);
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col) {
                    // Bit 0x10 is the leftmost of the five columns.
                    if (!(g[row] & (0x10 >> col))) continue;
                    const P c{static_cast<float>(left + static_cast<int>(k) * kAdvance + col * kScale) + 1,
                              static_cast<float>(top + static_cast<int>(l) * kLine + row * kScale) + 1};
                    cv.fill([c](P p) { return rounded_box(p, c, {1, 1}, 0); }, {1, 1, 1, 0.95f});
                }
        }
    }
    return cv.image();
}

// "prefix_N" with N in [lo, hi]: N, else -1.
int numbered(std::string_view name, std::string_view prefix, int lo, int hi) {
    // Accepts exactly one character after the prefix, so "digit_10" gives -1. Callers test for >=
    // 0 because 0 is a valid number.
    if (name.size() != prefix.size() + 1 || name.substr(0, prefix.size()) != prefix) return -1;
    const int n = name.back() - '0';
    return n >= lo && n <= hi ? n : -1;
}

const Named kNamed[] = {
    {"panel", [] { return panel(false); }},
    {"panel_light", [] { return panel(true); }},
    {"button", [] { return button(0x2979FF); }},
    {"button_blue", [] { return button(0x2979FF); }},
    {"button_red", [] { return button(0xE53935); }},
    {"button_green", [] { return button(0x43A047); }},
    {"button_yellow", [] { return button(0xFBC02D); }},
    {"button_grey", [] { return button(0x78828F); }},
    {"button_purple", [] { return button(0x7E57C2); }},
    {"button_orange", [] { return button(0xFB8C00); }},
    {"menu_button", [] { return button(0x2979FF); }},
    {"yes_button", [] { return button(0x43A047); }},
    {"no_button", [] { return button(0xE53935); }},
    {"coin", coin},
    {"star", star},
    {"burst", burst},
    {"glow", glow},
    {"ring", ring},
    {"arrow_left", [] { return arrow(true); }},
    {"arrow_right", [] { return arrow(false); }},
    {"rotate", rotate_icon},
    {"white", white},
};

const Named* find_named(std::string_view name) {
    // The first match wins, so an entry in kNamed hides one of the same name in the stage or front
    // pictures.
    for (std::span<const Named> table : {std::span<const Named>(kNamed), stage_pictures(), front_pictures()})
        for (const Named& n : table)
            if (n.name == name) return &n;
    return nullptr;
}

}  // namespace

std::vector<std::string> stage_names() {
    std::vector<std::string> out;
    for (int n = 0; n <= 7; ++n) out.push_back("sphere_" + std::to_string(n));
    for (int n = 0; n <= 9; ++n) out.push_back("digit_" + std::to_string(n));
    for (const Named& n : stage_pictures()) out.emplace_back(n.name);
    // These four live in kNamed, not in the stage table, so they are listed by hand; a name
    // changed there must change here too, or it draws as a placeholder.
    for (const char* shared : {"burst", "menu_button", "yes_button", "no_button"}) out.emplace_back(shared);
    return out;
}

std::vector<std::string> menu_names() {
    return {"menu_background", "card_medal", "card_time", "button_orange", "button_grey", "coin"};
}

// Must test the same ranges and tables as make_texture, so that false means exactly the names
// drawn as placeholders.
bool is_known(std::string_view name) {
    if (numbered(name, "sphere_", 0, 7) >= 0 || numbered(name, "digit_", 0, 9) >= 0) return true;
    return find_named(name) != nullptr;
}

PixelImage make_texture(std::string_view name) {
    if (int n = numbered(name, "sphere_", 0, 7); n >= 0) return sphere(n);
    if (int n = numbered(name, "digit_", 0, 9); n >= 0) return digit(n);
    if (const Named* n = find_named(name)) return n->make();
    return placeholder(name);
}

}  // namespace sufia::art
