#include "field/FVevents.h"

#include "field/CoinMain.h"

namespace sufia {

void FVevents::start() { anim = object().get<Animator>(); }

void FVevents::AnimeEND(i32 a) {
    if (auto* main = MainObj.get<CoinMain>()) main->MoveReturn(a);
}

void FVevents::fire(const char* trigger) {
    // Looked up afresh: a copied relay must not fire on the controller of its original.
    anim = object().get<Animator>();
    if (anim) anim->set_trigger(trigger);
}

}  // namespace sufia
