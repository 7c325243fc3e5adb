#pragma once
// test: a small UI mover. From the scene's start it slides gui2, set at gui1's place, towards
// TG at a fixed speed per axis; an axis that has reached the target stops.

#include <cstdint>

#include "platform/Game.h"

namespace sufia {

class test : public Behaviour<test> {
public:
    Object gui1, gui2, TG;            // = none; set by the scene: start place, mover, target
    bool Xpos = false, Ypos = false;  // the target lay towards larger x (y) at the start
    bool Moves = false;               // = false; set at start, never cleared
    std::int32_t speeds = 0;          // = 1800 at start; units per second

    void start() override;
    void update() override;
};

}  // namespace sufia
