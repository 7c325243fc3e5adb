#include "runtime/render/UiList.h"

#include <algorithm>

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
        if (img) items.push_back({layer, items.size(), {o, img, nullptr, place}});
        if (txt && !txt->text.empty()) items.push_back({layer, items.size(), {o, nullptr, txt, place}});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const Keyed& a, const Keyed& b) { return a.layer < b.layer; });
    std::vector<UiEntry> out;
    out.reserve(items.size());
    for (Keyed& k : items) out.push_back(k.entry);
    return out;
}

Object ui_hit(World& world, Vec2 canvas) { return ui_hit(ui_draw_list(world), canvas); }

Object ui_hit(const std::vector<UiEntry>& list, Vec2 canvas) {
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (!it->image || !it->image->blocks_pointer) continue;
        if (it->place.hits(it->image->rect, canvas)) return it->object;
    }
    return {};
}

Rect text_rect(const UiEntry& e) {
    if (e.text->rect.w != 0 || e.text->rect.h != 0) return e.text->rect;
    if (const UiImage* img = e.object.get<UiImage>()) return img->rect;
    return {};
}

}  // namespace sufia
