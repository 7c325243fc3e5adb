#include "scenes/StripFollow.h"

#include <algorithm>
#include <cmath>

namespace sufia {

void StripFollow::press() {
    held_ = true;
    anchor_ = pointer().position.x;
    place(0);
}

void StripFollow::release() {
    held_ = false;
    place(0);
}

void StripFollow::update() {
    if (!held_) return;
    // A press that ended without reaching the strip's release (the pointer left the window).
    if (!pointer().held) {
        release();
        return;
    }
    place(std::clamp(pointer().position.x - anchor_, -reach, reach));
}

void StripFollow::place(float dx) {
    offset_ = dx;
    const Vec3 p = object().local_position();
    object().set_local_position({dx, p.y, p.z});
    // Lit while held, brightest at the end of its reach.
    if (auto* img = object().get<UiImage>()) {
        const float lit = held_ ? 1.15f + 0.25f * std::abs(dx) / reach : 1.f;
        img->tint = {lit, lit, lit, 1};
    }
}

}  // namespace sufia
