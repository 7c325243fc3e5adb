#include "scenes/Decor.h"

#include <cmath>

#include "board/SufiaData.h"

namespace sufia {

void ChoiceMarker::update() {
    const SufiaData* b = board.get<SufiaData>();
    const int c = b ? b->choisNum1 : 0;
    const bool show = b && c >= 1 && c <= board_rules::kCells && b->choisNum2 == 0 &&
                      static_cast<std::size_t>(c) < cells.size();
    if (ring.active_self() != show) ring.set_active(show);
    if (!show) return;
    // A slow pulse, so the chosen cell reads as waiting for the second tap.
    const double t = static_cast<double>(now_micros()) / 1e6;
    const float s = 1.f + 0.06f * static_cast<float>(std::sin(t * 7.0));
    ring.set_position({cells[static_cast<std::size_t>(c)].x, cells[static_cast<std::size_t>(c)].y, 0});
    ring.set_local_scale({s, s, 1});
}

void PageCaption::update() {
    const UiImage* img = page.get<UiImage>();
    if (!img) return;
    for (const auto& [tex, words] : pages) {
        if (tex != img->texture) continue;
        if (auto* h = heading.get<UiText>()) h->text = words.first;
        if (auto* t = body.get<UiText>()) t->text = words.second;
        return;
    }
}

void CoinFall::start() {
    // Each coin starts somewhere along the top and drifts a little sideways as it falls.
    const Vec3 p = object().position();
    const float dx = static_cast<float>(draw_decoration(-1000, 1001)) / 1000.f * spread;
    object().set_position({p.x + dx, p.y + static_cast<float>(draw_decoration(0, 120)), p.z});
    velocity_ = {static_cast<float>(draw_decoration(-60, 61)), -static_cast<float>(draw_decoration(80, 260))};
    spin_ = static_cast<float>(draw_decoration(4, 12));
    phase_ = static_cast<float>(draw_decoration(0, 628)) / 100.f;
}

void CoinFall::update() {
    const float dt = frame_time();
    velocity_.y -= gravity * dt;
    const Vec3 p = object().position();
    object().set_position({p.x + velocity_.x * dt, p.y + velocity_.y * dt, p.z});
    // A coin turning over: its width follows the cosine of its turn.
    phase_ += spin_ * dt;
    const Vec3 s = object().local_scale();
    object().set_local_scale({std::fabs(s.y) * std::max(0.08f, std::fabs(std::cos(phase_))), s.y, s.z});
}

}  // namespace sufia
