#pragma once
// TakarabakoBn: a treasure box that, once told where (takarabakoDt), runs a 4.2-second show:
// fireworks and its second look at 1.5 s, one prize piece at 2.0 s, the second look gone at
// 3.2 s, and the whole box (with everything under it) removed at 4.2 s.

#include <cstdint>
#include <vector>

#include "platform/Game.h"

namespace sufia {

class TakarabakoBn : public Behaviour<TakarabakoBn> {
public:
    using i32 = std::int32_t;

    std::vector<Object> takara;  // = none; set by the scene: prize templates, counted from 0
    Object point1;               // = none; where fireworks and prize appear; set by takarabakoDt
    Object takara_kara;          // = none; set by the scene: the box's look while it waits
    Object takara_buturi;        // = none; set by the scene: its second look
    Object hanabi;               // = none; set by the scene: the fireworks template
    i32 chois = 0;               // = 0; set by the scene: element of takara to release

    void takarabakoDt(Object p);
    Routine timmers();
};

}  // namespace sufia
