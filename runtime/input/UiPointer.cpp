/*
 * Turns pointer positions, presses and releases into calls on areas and buttons. Move, press,
 * release and the rest all go through update_hover, which hit-tests at the last point; press and
 * release then walk up from the hit object to their targets. A press with a time depends on frame
 * having run, since it drops targets that have no recorded sighting. Handlers run in the middle of
 * these steps, so the hover set and the held press are updated before they are called.
 */
#include "runtime/input/UiPointer.h"

#include <algorithm>

#include "runtime/render/UiList.h"

namespace sufia {

namespace {
template <class C>
Object nearest_with(Object o) {
    for (; o; o = o.parent())
        if (o.get<C>()) return o;
    return {};
}

template <class C, class F>
void call(Object o, F field) {
    if (!o || !o.active()) return;
    if (C* c = o.get<C>()) {
        auto fn = c->*field;  // a copy: the handler may replace or destroy its own binding
        if (fn) fn();
    }
}
}  // namespace

void UiPointer::update_hover(std::optional<Vec2> at, const std::vector<UiEntry>* list) {
    at_ = at;
    hit_ = !at ? Object{} : list ? ui_hit(*list, *at, min_target_) : ui_hit(*world_, *at, min_target_);
    std::vector<Object> now;
    for (Object o = hit_; o; o = o.parent())
        if (o.get<PointerArea>() && o.active()) now.push_back(o);
    const std::vector<Object> before = std::move(hovered_areas_);
    // Stored before the handlers run, so one that causes another hit test compares against the new
    // set and gets no repeated enter or exit.
    hovered_areas_ = now;
    for (Object o : before)
        if (std::find(now.begin(), now.end(), o) == now.end()) call<PointerArea>(o, &PointerArea::on_exit);
    for (Object o : now)
        if (std::find(before.begin(), before.end(), o) == before.end()) call<PointerArea>(o, &PointerArea::on_enter);
}

void UiPointer::move(Vec2 canvas) { update_hover(canvas); }
void UiPointer::refresh() { update_hover(at_); }
void UiPointer::leave() { update_hover(std::nullopt); }

void UiPointer::cancel() {
    const Object area = down_area_;
    down_area_ = down_button_ = {};
    call<PointerArea>(area, &PointerArea::on_up);
    leave();
}

void UiPointer::frame(std::uint32_t now_ms) {
    const std::vector<UiEntry> list = ui_draw_list(*world_);
    update_hover(at_, &list);
    std::vector<Sighting> now;
    auto note = [&](Object o) {
        for (const Sighting& s : now)
            if (s.object == o) return;
        std::uint32_t since = now_ms;
        // A target seen last frame keeps its first time; one missing for a single frame starts
        // again at now_ms.
        for (const Sighting& s : in_sight_)
            if (s.object == o) since = s.since_ms;
        now.push_back({o, since});
    };
    for (const UiEntry& e : list) {
        if (!e.image || !e.image->blocks_pointer) continue;
        if (Object b = nearest_with<UiButton>(e.object)) note(b);
        if (Object a = nearest_with<PointerArea>(e.object)) note(a);
    }
    in_sight_ = std::move(now);
}

bool UiPointer::in_sight_before(Object o, std::uint32_t at_ms) const {
    // The signed difference survives the clock's wrap and makes a press stamped before the
    // sighting negative, so refused. Seen at 1000, a press at 1349 is refused and one at 1350
    // passes.
    for (const Sighting& s : in_sight_)
        if (s.object == o) return static_cast<std::int32_t>(at_ms - s.since_ms) >= static_cast<std::int32_t>(kSettleMs);
    return false;  // not yet drawn
}

void UiPointer::press(std::optional<std::uint32_t> at_ms) {
    refresh();
    down_area_ = nearest_with<PointerArea>(hit_);
    down_button_ = nearest_with<UiButton>(hit_);
    if (at_ms) {
        // Area and button are judged separately, so one may be dropped while the other keeps the
        // press.
        if (down_area_ && !in_sight_before(down_area_, *at_ms)) down_area_ = {};
        if (down_button_ && !in_sight_before(down_button_, *at_ms)) down_button_ = {};
    }
    call<PointerArea>(down_area_, &PointerArea::on_down);
}

void UiPointer::release() {
    const Object area = down_area_, button = down_button_;
    down_area_ = down_button_ = {};
    call<PointerArea>(area, &PointerArea::on_up);
    // on_up may have changed the UI, so the click is decided on a new hit.
    refresh();
    if (button && nearest_with<UiButton>(hit_) == button && button.active())
        if (const UiButton* b = button.get<UiButton>()) {
            auto fn = b->on_click;  // a copy: the handler may destroy the button's object
            if (b->interactable && fn) fn();
        }
}

}  // namespace sufia
