#pragma once
// SideSet: the side pockets. A prize or the side-pocket item opens them for a number of
// seconds (the "Open" animation moves the walls so coins falling at the sides are caught);
// while open, more seconds can be added up to kPocketMaxSeconds. A counter shows the seconds left; at 0 the
// "Retuns" animation closes them again.

#include <cstdint>

#include "platform/Game.h"

namespace sufia {

class SideSet : public Behaviour<SideSet> {
public:
    using i32 = std::int32_t;

    Object SideDsp;      // = none; set by the scene: the counter (digit display), shown while open
    i32 times = 0;       // = 0; seconds left while open, never above kPocketMaxSeconds after an extension
    bool Opens = false;  // = false; set by OpenStarts and Closed: the pockets are open

    void start() override;
    // Opens the pockets for a seconds, or adds a seconds (up to kPocketMaxSeconds) while open.
    void OpenStarts(i32 a);
    void Closed();
    Routine SCORE_AFTER();

private:
    void fire(const char* trigger);
    Animator* anim = nullptr;  // = nullptr; found on this object at start
};

}  // namespace sufia
