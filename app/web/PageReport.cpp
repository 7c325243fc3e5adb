#include "app/web/PageReport.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/SufiaData.h"
#include "field/CoinMain.h"
#include "field/FieldSnapshot.h"
#include "runtime/render/Layout.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/UiList.h"
#include "runtime/render/UiPass.h"

namespace sufia::web {
namespace {

Engine* g_engine = nullptr;
WindowHost* g_host = nullptr;

// The object that takes a press on o: o or the nearest one up from it with a button or area.
Object press_owner(Object o) {
    // The press may land on a child image, so the climb starts at o itself and stops at the first
    // taker; an empty Object means nobody takes it.
    for (; o; o = o.parent())
        if (o.get<UiButton>() || o.get<PointerArea>()) return o;
    return {};
}

// The bounding box of canvas points.
Rect bounds(const std::array<Vec2, 4>& c) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (Vec2 p : c) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    return {x0, y0, x1 - x0, y1 - y0};
}

// A canvas rect in CSS px from the page's top left.
nlohmann::json css_rect(Size win, Rect r) {
    const Vec2 a = from_canvas(win, {r.x, r.y + r.h}), b = from_canvas(win, {r.x + r.w, r.y});
    return {{"x", a.x}, {"y", static_cast<float>(win.h) - a.y}, {"w", b.x - a.x}, {"h", a.y - b.y}};
}

// Where a press lands on `owner`, as the pointer hit-tests it (small targets grown where
// nothing else takes the press, windows and neighbours over them taking theirs): a rect in
// which every press lands on it. From the target's own rect, cut to the screen: while presses
// along a side land elsewhere, the side with the largest share of them moves in (one CSS px
// at a time); then each side moves out as far as every press along it still lands, up to
// the rect grown to the smallest touch target. Empty when no press lands on it.
Rect press_area(const std::vector<UiEntry>& list, Object owner, Rect own, Rect grown, float min_target, CanvasSpan span,
                float step) {
    const auto cut = [&](Rect r) {
        r.w = std::min(r.x + r.w, kCanvasWidth) - std::max(r.x, 0.f), r.x = std::max(r.x, 0.f);
        r.h = std::min(r.y + r.h, span.hi) - std::max(r.y, span.lo), r.y = std::max(r.y, span.lo);
        return r;
    };
    Rect r = cut(own);
    grown = cut(grown);
    const auto lands = [&](Vec2 p) { return press_owner(ui_hit(list, p, min_target)) == owner; };
    // The share of presses along a row (or a column) at `at`, from..to, that land elsewhere.
    const auto missed = [&](bool row, float at, float from, float to) {
        int n = 0, miss = 0;
        for (float t = from + step / 4; t < to; t += step, ++n)
            if (!lands(row ? Vec2{t, at} : Vec2{at, t})) ++miss;
        return n ? static_cast<float>(miss) / static_cast<float>(n) : 1.f;
    };
    const float in = step / 4;
    for (int guard = 0;; ++guard) {
        if (r.w <= step / 2 || r.h <= step / 2 || guard > 2000) return {};
        const float top = missed(true, r.y + r.h - in, r.x, r.x + r.w), bottom = missed(true, r.y + in, r.x, r.x + r.w),
                    left = missed(false, r.x + in, r.y, r.y + r.h),
                    right = missed(false, r.x + r.w - in, r.y, r.y + r.h);
        const float worst = std::max({top, bottom, left, right});
        if (worst <= 0) break;
        if (top == worst) r.h -= step;
        else if (bottom == worst) r.y += step, r.h -= step;
        else if (left == worst) r.x += step, r.w -= step;
        else r.w -= step;
    }
    // Out by a step, or what is left of the way to the grown rect.
    for (bool moved = true; moved;) {
        moved = false;
        if (const float d = std::min(step, grown.y + grown.h - (r.y + r.h));
            d > 0.01f && missed(true, r.y + r.h + d - std::min(in, d / 2), r.x, r.x + r.w) <= 0)
            r.h += d, moved = true;
        if (const float d = std::min(step, r.y - grown.y);
            d > 0.01f && missed(true, r.y - d + std::min(in, d / 2), r.x, r.x + r.w) <= 0)
            r.y -= d, r.h += d, moved = true;
        if (const float d = std::min(step, r.x - grown.x);
            d > 0.01f && missed(false, r.x - d + std::min(in, d / 2), r.y, r.y + r.h) <= 0)
            r.x -= d, r.w += d, moved = true;
        if (const float d = std::min(step, grown.x + grown.w - (r.x + r.w));
            d > 0.01f && missed(false, r.x + r.w + d - std::min(in, d / 2), r.y, r.y + r.h) <= 0)
            r.w += d, moved = true;
    }
    return r;
}

std::string report() {
    nlohmann::json out = {{"scene", g_engine->scene_name()},
                          {"width", g_host->window().size().w},
                          {"height", g_host->window().size().h},
                          {"targets", nlohmann::json::array()},
                          {"texts", nlohmann::json::array()}};
    const Size win = g_host->window().size();
    const PixelRect box = letterbox(win);
    if (box.w <= 0 || win.h <= 0) return out.dump();
    const float css_per_unit = static_cast<float>(box.w) / kCanvasWidth;
    const float min_target = g_host->input().ui().min_target();
    const CanvasSpan span = shown_span(win);
    const std::vector<UiEntry> list = ui_draw_list(g_engine->world());
    std::vector<Object> done;
    for (const UiEntry& e : list) {
        if (!e.image || !e.image->blocks_pointer) continue;  // seen-through tap areas count too
        const Object owner = press_owner(e.object);
        if (!owner || std::find(done.begin(), done.end(), owner) != done.end()) continue;
        // One area an owner: the largest of its images' (a button's frame and its face).
        Rect best{};
        for (const UiEntry& o : list) {
            if (!o.image || !o.image->blocks_pointer || press_owner(o.object) != owner) continue;
            const float sx = std::max(std::fabs(o.place.scale.x), 1e-6f),
                        sy = std::max(std::fabs(o.place.scale.y), 1e-6f);
            const Rect grown = bounds(o.place.corners(grown_rect(o.image->rect, min_target / sx, min_target / sy)));
            const Rect area = press_area(list, owner, bounds(o.place.corners(o.image->rect)), grown, min_target, span,
                                         1 / css_per_unit);
            if (area.w * area.h > best.w * best.h) best = area;
        }
        done.push_back(owner);
        if (best.w <= 0 || best.h <= 0) continue;  // covered, or off the screen: not on offer
        nlohmann::json t = css_rect(win, best);
        t["name"] = owner.name();
        t["interactable"] = !owner.get<UiButton>() || owner.get<UiButton>()->interactable;
        out["targets"].push_back(std::move(t));
    }
    // The texts as the last frame drew them: the font's size, the letters and the box.
    const Size pixels = g_host->window().drawable();
    const float css_per_pixel = pixels.h > 0 ? static_cast<float>(win.h) / static_cast<float>(pixels.h) : 1;
    for (const UiPass::DrawnText& d : g_host->renderer().ui().drawn_texts()) {
        if (!d.at_rest || d.drawn.w <= 0 || d.drawn.h <= 0) continue;  // popping in or out, or no letters
        nlohmann::json t = {{"text", d.shown},
                            {"px", static_cast<float>(d.pixels) * css_per_pixel},
                            {"drawn", css_rect(win, d.drawn)}};
        if (d.box.w > 0 || d.box.h > 0) t["box"] = css_rect(win, d.box);
        out["texts"].push_back(std::move(t));
    }
    return out.dump();
}

std::string field_report() {
    int live = 0;
    double age = -1;
    bool medal = false;
    for (Object o : g_engine->world().objects()) {
        if (o.tag() == "COIN") ++live;
        if (const CoinMain* f = o.get<CoinMain>()) {
            medal = !f->TimeModes;
            if (medal && f->fieldSavedAt() >= 0)
                age = static_cast<double>(g_engine->now_us() - f->fieldSavedAt()) / 1e6;
        }
    }
    int kept = -1;
    if (FieldStore* store = g_engine->field_store()) {
        // A look only: a read here must never set the record aside (load_field may).
        if (const std::optional<StoredField> f = store->peek_field()) {
            std::string why;
            if (const auto pieces = decode_field(*f, why)) kept = static_cast<int>(pieces->size());
        }
    }
    return nlohmann::json{{"coins", medal ? live : -1}, {"kept", kept}, {"keptAgo", age}}.dump();
}

}  // namespace

void attach_page_report(Engine& engine, WindowHost& host) {
    g_engine = &engine;
    g_host = &host;
    host.renderer().ui().keep_drawn_texts(true);
}

}  // namespace sufia::web

extern "C" {
EMSCRIPTEN_KEEPALIVE const char* sufia_ui_report() {
    // Static, so the returned pointer stays valid for the page until the next call replaces the
    // text.
    static std::string text;
    text = sufia::web::g_engine && sufia::web::g_host ? sufia::web::report() : "{}";
    return text.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* sufia_field_report() {
    static std::string text;
    text = sufia::web::g_engine ? sufia::web::field_report() : "{}";
    return text.c_str();
}
}
