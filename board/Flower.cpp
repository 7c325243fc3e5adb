/*
 * Hands out four pop-ups: StartMov takes the lowest free flag and MoveReturn clears it, so a
 * pop-up stays busy until its own number comes back.
 */
#include "board/Flower.h"

#include "board/Slots.h"
#include "frontend/SUJI_APP.h"

namespace sufia {

void Flower::start() {
    for (int k = 1; k <= 4; ++k) {
        ObjOn[k] = false;
        slots::at(FlowerObj, k).set_active(false);
    }
}

void Flower::StartMov(std::int32_t a) {
    for (int k = 1; k <= 4; ++k) {
        if (ObjOn[k]) continue;
        ObjOn[k] = true;
        slots::replay(slots::at(FlowerObj, k));
        if (auto* digits = slots::at(FlowerScore, k).get<SUJI_APP>()) digits->OnPlays(a);
        return;
    }
}

void Flower::MoveReturn(std::int32_t a) {
    // Guards the index; an Ids left at its default 0 frees nothing.
    if (a < 1 || a > 4) return;
    ObjOn[a] = false;
    slots::at(FlowerObj, a).set_active(false);
}

}  // namespace sufia
