#pragma once
// TimeActive: a scene author's timer. Times seconds after each activation of its object it
// activates ActivOnObj[1..OnCount], then deactivates ActivOnOff[1..OffCount], in index order
// (an object in both lists ends inactive). Deactivating the object ends a waiting run.

#include <cstdint>
#include <vector>

#include "platform/Game.h"

namespace sufia {

class TimeActive : public Behaviour<TimeActive> {
public:
    std::vector<Object> ActivOnObj;  // = {}; elements 1..OnCount activated, set by the scene
    std::int32_t OnCount = 0;        // = 0; set by the scene
    std::vector<Object> ActivOnOff;  // = {}; elements 1..OffCount deactivated, by the scene
    std::int32_t OffCount = 0;       // = 0; set by the scene
    std::int32_t Times = 0;          // = 0; delay in whole seconds, set by the scene

    void on_activate() override;
    Routine StartCount();
};

}  // namespace sufia
