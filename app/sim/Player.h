#pragma once
// The player's hands: turns an input into the calls that the board's buttons, row strips and
// item buttons make in the window, including the pointer position a drag reads.

#include "app/sim/Bot.h"

namespace sufia {
class Engine;
class SufiaData;
}

namespace sufia::sim {

struct MoveCounts {
    int swaps = 0, slides = 0, rotations = 0, items = 0;
};

// Applies one input; counts it when the board took it.
void apply_input(Engine& engine, SufiaData& board, const Input& in, MoveCounts& counts);

// What the board shows the player right now.
BoardView view_of(Engine& engine, SufiaData& board);

}  // namespace sufia::sim
