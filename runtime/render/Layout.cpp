/*
 * Maps between target pixels and canvas units, and between canvas units and the local space of a
 * placed object. The pixel side rests on letterbox, which fits the canvas's aspect ratio into the
 * target; the other mappings call it afresh, so they agree as long as the target size and the
 * shared fit mode stay the same. The object side takes a pivot, scale and roll once in
 * UiPlacement::of; corners applies them and to_local undoes them for hit tests.
 */
#include "runtime/render/Layout.h"

#include <cmath>

#include "engine/World.h"

namespace sufia {

namespace {
// Shared by every mapping below, so a change takes effect at the next call and rectangles computed
// earlier no longer match.
TallFit g_fit = TallFit::Letterbox;
}

void set_tall_fit(TallFit fit) { g_fit = fit; }
TallFit tall_fit() { return g_fit; }

PixelRect letterbox(Size t) {
    if (t.w <= 0 || t.h <= 0) return {};
    const double aspect = kCanvasWidth / kCanvasHeight;
    // Tries the full width first and falls back to the full height if that is too tall. With an
    // aspect of 0.5, a 100x300 target gets a 100x200 box, and a 300x200 one gets 100x200 with 100
    // pixels spare on either side.
    int w = t.w, h = static_cast<int>(std::lround(t.w / aspect));
    if (h > t.h) {
        h = t.h;
        w = static_cast<int>(std::lround(t.h * aspect));
    }
    // All the spare height goes to the high-y side instead of being halved.
    if (g_fit == TallFit::Bottom) return {(t.w - w) / 2, 0, w, h};
    return {(t.w - w) / 2, (t.h - h) / 2, w, h};
}

CanvasSpan shown_span(Size t) {
    const PixelRect box = letterbox(t);
    // The default span stands for no extra canvas: the mode shows none, the target is empty, or
    // the box already fills its height. This also keeps the division below from meeting a zero
    // height.
    if (g_fit == TallFit::Letterbox || box.h <= 0 || box.h >= t.h) return {};
    const float units_per_px = kCanvasHeight / static_cast<float>(box.h);
    // With the Bottom fit, a 200-pixel box in a 300-pixel target gives a span from 0 to 1.5 canvas
    // heights.
    return {-static_cast<float>(box.y) * units_per_px, static_cast<float>(t.h - box.y) * units_per_px};
}

PixelRect canvas_part(Size target, Rect part) {
    const PixelRect box = letterbox(target);
    const double sx = box.w / kCanvasWidth, sy = box.h / kCanvasHeight;
    // Edges are rounded, not sizes, so parts that share an edge in canvas units meet without a gap
    // or overlap. At half scale, 0 to 3 and 3 to 6 become pixels 0 to 2 and 2 to 3.
    const int x0 = box.x + static_cast<int>(std::lround(part.x * sx));
    const int y0 = box.y + static_cast<int>(std::lround(part.y * sy));
    const int x1 = box.x + static_cast<int>(std::lround((part.x + part.w) * sx));
    const int y1 = box.y + static_cast<int>(std::lround((part.y + part.h) * sy));
    return {x0, y0, x1 - x0, y1 - y0};
}

Vec2 to_canvas(Size target, Vec2 p) {
    const PixelRect box = letterbox(target);
    if (box.w == 0) return {};
    return {(p.x - static_cast<float>(box.x)) * kCanvasWidth / static_cast<float>(box.w),
            (p.y - static_cast<float>(box.y)) * kCanvasHeight / static_cast<float>(box.h)};
}

Vec2 from_canvas(Size target, Vec2 c) {
    const PixelRect box = letterbox(target);
    return {static_cast<float>(box.x) + c.x * static_cast<float>(box.w) / kCanvasWidth,
            static_cast<float>(box.y) + c.y * static_cast<float>(box.h) / kCanvasHeight};
}

UiPlacement UiPlacement::of(Object o) {
    UiPlacement p;
    const Vec3 pos = o.position();
    p.pivot = {pos.x, pos.y};
    // An object without a world keeps the default scale.
    if (World* w = o.world()) {
        const Vec3 s = w->scale(o);
        p.scale = {s.x, s.y};
    }
    // The roll is how the rotation turns the canvas's x axis, seen face on.
    const Vec3 x = o.rotation().rotate({1, 0, 0});
    // Dividing by the projected length removes foreshortening: a 60 degree turn about y leaves the
    // axis 0.5 long, yet the roll comes out as zero. An axis pointing straight along z has no roll
    // to read, so the defaults stay.
    const float len = std::hypot(x.x, x.y);
    if (len > 1e-6f) {
        p.cos_roll = x.x / len;
        p.sin_roll = x.y / len;
    }
    return p;
}

std::array<Vec2, 4> UiPlacement::corners(Rect r) const {
    const Vec2 local[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    std::array<Vec2, 4> out;
    for (int i = 0; i < 4; ++i) {
        // Scale comes before roll, and the pivot is added last; to_local must undo these in
        // reverse order. With pivot (10, 0), scale 2 and a quarter turn, local (1, 0) lands on
        // (10, 2).
        const float x = local[i].x * scale.x, y = local[i].y * scale.y;
        out[i] = {pivot.x + x * cos_roll - y * sin_roll, pivot.y + x * sin_roll + y * cos_roll};
    }
    return out;
}

Vec2 UiPlacement::to_local(Vec2 c) const {
    const float dx = c.x - pivot.x, dy = c.y - pivot.y;
    const float x = dx * cos_roll + dy * sin_roll, y = -dx * sin_roll + dy * cos_roll;
    // A zero scale has no inverse, so that coordinate is sent far outside any ordinary rect.
    return {scale.x != 0 ? x / scale.x : 1e30f, scale.y != 0 ? y / scale.y : 1e30f};
}

bool UiPlacement::hits(Rect local, Vec2 canvas) const {
    if (scale.x == 0 || scale.y == 0) return false;
    // A negative scale mirrors the rect; test against its normalised form.
    Vec2 p = to_local(canvas);
    Rect r = local;
    // Moves the origin to the low edge when an extent is negative: x 5 with width -3 becomes x 2
    // with width 3, covering the same area.
    if (r.w < 0) {
        r.x += r.w;
        r.w = -r.w;
    }
    if (r.h < 0) {
        r.y += r.h;
        r.h = -r.h;
    }
    return r.contains(p);
}

}  // namespace sufia
