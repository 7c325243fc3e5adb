/*
 * Flattens the active objects' images and texts into one list, lowest layer first, and answers
 * pointer queries by walking that list from its end, so what is drawn on top is hit first. Entries
 * point into the objects' own components and carry the placement worked out when the list was
 * made. A list is therefore good only until the world changes.
 */
#include "runtime/render/UiList.h"

#include <algorithm>
#include <cmath>

namespace sufia {

std::vector<UiEntry> ui_draw_list(World& world) {
    struct Keyed {
        int layer;
        std::size_t order;
        UiEntry entry;
    };
    std::vector<Keyed> items;
    for (Object o : world.objects()) {
        if (!o.active()) continue;
        const UiImage* img = o.get<UiImage>();
        const UiText* txt = o.get<UiText>();
        if (!img && !txt) continue;
        const UiPlacement place = UiPlacement::of(o);
        const int layer = img ? img->layer : txt->layer;
        // The image goes in before the text and both use the image's layer, so an object's text
        // lands on its own picture.
        if (img) items.push_back({layer, items.size(), {o, img, nullptr, place}});
        if (txt && !txt->text.empty()) items.push_back({layer, items.size(), {o, nullptr, txt, place}});
    }
    // Must be stable: equal layers keep the world's object order, and a text stays after its
    // image.
    std::stable_sort(items.begin(), items.end(), [](const Keyed& a, const Keyed& b) { return a.layer < b.layer; });
    std::vector<UiEntry> out;
    out.reserve(items.size());
    for (Keyed& k : items) out.push_back(k.entry);
    return out;
}

Object ui_hit(World& world, Vec2 canvas, float min_target) { return ui_hit(ui_draw_list(world), canvas, min_target); }

bool takes_presses(Object o) {
    for (; o; o = o.parent())
        if (o.get<UiButton>() || o.get<PointerArea>()) return true;
    return false;
}

Rect grown_rect(Rect r, float min_w, float min_h) {
    // A mirrored rect (negative size) keeps its sign.
    const auto grow = [](float& at, float& size, float min) {
        // With min 60, at 10 and size 20 give centre 20, so at -10 and size 60; mirrored, 30 and
        // -20 become 50 and -60.
        const float mag = std::fabs(size);
        if (mag >= min) return;
        const float centre = at + size / 2;
        size = size < 0 ? -min : min;
        at = centre - size / 2;
    };
    grow(r.x, r.w, min_w);
    grow(r.y, r.h, min_h);
    return r;
}

Object ui_hit(const std::vector<UiEntry>& list, Vec2 canvas, float min_target) {
    // rend() stands for no hit, so the second loop then searches the whole list, and otherwise
    // just the entries above the hit.
    auto top = list.rend();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (!it->image || !it->image->blocks_pointer) continue;
        if (it->place.hits(it->image->rect, canvas)) {
            top = it;
            break;
        }
    }
    if (min_target <= 0 || (top != list.rend() && takes_presses(top->object))) {
        return top != list.rend() ? top->object : Object{};
    }
    // Nothing that takes a press right there: a small target drawn above may be near.
    for (auto it = list.rbegin(); it != top; ++it) {
        if (!it->image || !it->image->blocks_pointer || !it->object || !takes_presses(it->object)) continue;
        const Rect r = it->image->rect;
        if (std::fabs(r.w * it->place.scale.x) >= min_target && std::fabs(r.h * it->place.scale.y) >= min_target)
            continue;  // big enough as it is
        // The rect is in local units: at scale 0.5 a min_target of 60 needs 120. The floor avoids
        // dividing by zero.
        const float sx = std::max(std::fabs(it->place.scale.x), 1e-6f),
                    sy = std::max(std::fabs(it->place.scale.y), 1e-6f);
        if (it->place.hits(grown_rect(r, min_target / sx, min_target / sy), canvas)) return it->object;
    }
    return top != list.rend() ? top->object : Object{};
}

Rect text_rect(const UiEntry& e) {
    if (e.text->rect.w != 0 || e.text->rect.h != 0) return e.text->rect;
    if (const UiImage* img = e.object.get<UiImage>()) return img->rect;
    return {};
}

}  // namespace sufia
