#pragma once
// BuhinProgram: the locator of the board. It sits on the object named "mainProject"; per-cell
// animation objects find the board through it, so they work whenever they were made.

#include "platform/Game.h"

namespace sufia {

class BuhinProgram : public Behaviour<BuhinProgram> {
public:
    Object MainPrograms;  // = none; set by the scene: the object carrying SufiaData

    // The board the object named "mainProject" points at, or nullptr.
    static class SufiaData* findBoard();
};

}  // namespace sufia
