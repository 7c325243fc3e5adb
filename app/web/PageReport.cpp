/*
 * Builds the JSON strings the page reads: one for what is tappable and legible in the running
 * scene, one for the medal field and its kept copy. attach_page_report must run first; until then
 * the exported readers answer "{}". The UI reader walks the draw list, works in canvas units and
 * converts to CSS pixels at the end, while the field reader scans the world's objects and then
 * decodes what the field store holds.
 */
#include "app/web/PageReport.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "board/SufiaData.h"
#include "field/CoinMain.h"
#include "field/FieldSnapshot.h"
#include "runtime/render/Layout.h"
#include "runtime/render/UiList.h"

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

std::string report() {
    nlohmann::json out = {{"scene", g_engine->scene_name()},
                          {"targets", nlohmann::json::array()},
                          {"texts", nlohmann::json::array()}};
    const Size win = g_host->window().size();
    const PixelRect box = letterbox(win);
    // A letterbox without width would make css_per_unit zero and the division below meaningless,
    // so the lists stay empty.
    if (box.w <= 0) return out.dump();
    const float css_per_unit = static_cast<float>(box.w) / kCanvasWidth;
    const float min_target = WindowHost::kMinTargetUnits / css_per_unit;
    const Rect canvas{0, 0, kCanvasWidth, kCanvasHeight};
    for (const UiEntry& e : ui_draw_list(g_engine->world())) {
        const float scale = std::max(std::fabs(e.place.scale.x), std::fabs(e.place.scale.y));
        if (e.image) {
            const Object owner = press_owner(e.object);
            if (!e.image->blocks_pointer || !owner) continue;  // seen-through tap areas count too
            // The smallest target is divided by the entry's scale because the rect grows in local
            // units. At 0.5 CSS pixels per unit and scale 2, a minimum of M becomes M / 0.5 / 2 =
            // M local, drawn as M * 2 * 0.5 = M pixels. The 1e-6 floor avoids dividing by zero.
            const float sx = std::max(std::fabs(e.place.scale.x), 1e-6f),
                        sy = std::max(std::fabs(e.place.scale.y), 1e-6f);
            const Rect r = grown_rect(e.image->rect, min_target / sx, min_target / sy);
            const auto c = e.place.corners(r);
            // The corners may be rotated or mirrored, so the reported box is the upright one
            // around all of them.
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
            for (Vec2 p : c) {
                x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
            }
            // Off the canvas (a panel slid away): not on offer.
            if (x1 <= canvas.x || x0 >= canvas.w || y1 <= canvas.y || y0 >= canvas.h) continue;
            // Canvas y grows upwards: (x0, y1) is the top left corner, and win.h - a.y below turns
            // it into a distance from the page's top.
            const Vec2 a = from_canvas(win, {x0, y1}), b = from_canvas(win, {x1, y0});
            out["targets"].push_back({{"name", owner.name()},
                                      {"x", a.x},
                                      {"y", static_cast<float>(win.h) - a.y},
                                      {"w", b.x - a.x},
                                      {"h", a.y - b.y},
                                      {"interactable", !owner.get<UiButton>() || owner.get<UiButton>()->interactable}});
        } else if (e.text && scale >= 0.95f && e.text->color.a > 0) {
            const Vec2 at{e.place.pivot.x, e.place.pivot.y};
            if (at.x < 0 || at.x > kCanvasWidth || at.y < 0 || at.y > kCanvasHeight) continue;
            // The size never reports below kMinTextUnits, however small the page makes the text.
            const float px = std::max(e.text->size * scale * css_per_unit, WindowHost::kMinTextUnits);
            out["texts"].push_back({{"text", e.text->text}, {"px", px}});
        }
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
    // -1 stands for no store, no kept field or one that does not decode; 0 is a kept field without
    // pieces.
    int kept = -1;
    if (FieldStore* store = g_engine->field_store()) {
        if (const std::optional<StoredField> f = store->load_field()) {
            std::string why;
            if (const auto pieces = decode_field(*f, why)) kept = static_cast<int>(pieces->size());
        }
    }
    return nlohmann::json{{"coins", medal ? live : -1}, {"kept", kept}, {"keptAgo", age}}.dump();
}

}  // namespace

void attach_page_report(Engine& engine, WindowHost& host) {
    // Borrowed pointers: engine and host must outlive later calls to the readers.
    g_engine = &engine;
    g_host = &host;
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
