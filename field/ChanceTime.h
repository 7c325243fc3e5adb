#pragma once
// ChanceTime: the chance-time counter of reach. Every activation of its object counts
// kChanceSeconds down on the object's own digit display; at 0 reach is over (REACHS cleared,
// the board's PankFv puts the music back) and the counter hides its own object. Deactivating the
// object from outside (fever start) ends the countdown where it is, clearing nothing.

#include <cstdint>

#include "field/FieldRules.h"
#include "platform/Game.h"

namespace sufia {

class ChanceTime : public Behaviour<ChanceTime> {
public:
    using i32 = std::int32_t;

    i32 TImes = 0;       // = 0; seconds left, kChanceSeconds at every activation
    Object sufiaMain;    // = none; set by the scene: the board (SufiaData)
    SoundClip SE1;       // = none; set by the scene: played at every tick
    bool stops = false;  // = false at every activation; true halts the countdown after a tick

    void on_activate() override;
    Routine SCORE_AFTER();

private:
    void show() const;
};

}  // namespace sufia
