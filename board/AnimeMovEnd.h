#pragma once
// AnimeMovEnd: turns the end of an animation into a call. Put on a flower pop-up (Movend), on
// any effect that only hides itself (MovendNomal), on the zombie-removal animation (ZonbiDel)
// and on the time-up board (TimeUp).

#include <cstdint>

#include "platform/Game.h"

namespace sufia {

class AnimeMovEnd : public Behaviour<AnimeMovEnd> {
public:
    Object mainObj;        // = none; set by the scene: the object whose component is called
    std::int32_t Ids = 0;  // = 0; set by the scene: the pop-up number for Movend

    void Movend();       // frees pop-up Ids of the Flower on mainObj
    void MovendNomal();  // hides this object
    void ZonbiDel();     // the board's ZonbiDelete, then hides this object
    void TimeUp();       // the board's timeUPGoal, then hides this object
};

}  // namespace sufia
