#pragma once
// FVevents: the relay between the field's event animations and CoinMain. The fever event
// animation (on CoinMain.EventObj) and the treasure-box animation (on CoinMain.Takarabako)
// call AnimeEND with their end code at a marked frame; the relay hands the code on to
// CoinMain.MoveReturn. CoinMain fires its triggers ("Starts", "Open", "Close", "Returns") on
// the relay's animation controller.

#include <cstdint>

#include "platform/Game.h"

namespace sufia {

class FVevents : public Behaviour<FVevents> {
public:
    using i32 = std::int32_t;

    Object MainObj;            // = none; set by the scene: carries CoinMain
    Animator* anim = nullptr;  // = nullptr; the controller on this object, found at start
    i32 Ids = 0;               // = 0; set by the scene, a label only

    void start() override;
    void AnimeEND(i32 a);

    // Fires a trigger on the controller of this relay's object.
    void fire(const char* trigger);
};

}  // namespace sufia
