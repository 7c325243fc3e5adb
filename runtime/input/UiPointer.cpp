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

void UiPointer::update_hover(std::optional<Vec2> at) {
    at_ = at;
    hit_ = at ? ui_hit(*world_, *at) : Object{};
    std::vector<Object> now;
    for (Object o = hit_; o; o = o.parent())
        if (o.get<PointerArea>() && o.active()) now.push_back(o);
    const std::vector<Object> before = std::move(hovered_areas_);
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

void UiPointer::press() {
    refresh();
    down_area_ = nearest_with<PointerArea>(hit_);
    down_button_ = nearest_with<UiButton>(hit_);
    call<PointerArea>(down_area_, &PointerArea::on_down);
}

void UiPointer::release() {
    const Object area = down_area_, button = down_button_;
    down_area_ = down_button_ = {};
    call<PointerArea>(area, &PointerArea::on_up);
    refresh();
    if (button && nearest_with<UiButton>(hit_) == button && button.active())
        if (const UiButton* b = button.get<UiButton>()) {
            auto fn = b->on_click;  // a copy: the handler may destroy the button's object
            if (b->interactable && fn) fn();
        }
}

}  // namespace sufia
