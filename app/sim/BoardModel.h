#pragma once
// A bot's model of the board: the 25 colours and what each player move does to them, so that
// candidate moves can be tried without touching the game. Same geometry and line rule as the
// board itself: runs of three or more equal non-empty colours in a row or a column, no wrap.

#include <array>
#include <cstdint>

#include "board/BoardRules.h"

namespace sufia::sim {

using Colors = std::array<std::int32_t, board_rules::kCellSlots>;  // cells 1..25, [0] unused

using CellMask = std::array<bool, board_rules::kCellSlots>;  // cells 1..25

// Which cells lie in a line, and how many.
CellMask line_mask(const Colors& c);
int line_cells(const Colors& c);
Colors slide_left(Colors c, int row);
Colors slide_right(Colors c, int row);
Colors rotate(Colors c);  // the ring around cell 13, one step clockwise
Colors swap(Colors c, int a, int b);

}  // namespace sufia::sim
