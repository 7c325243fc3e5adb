#pragma once
// Letter shapes the procedural art draws with: stroke digits for the score displays and a
// 5 x 7 pixel font for the placeholder labels.

#include <array>
#include <cstdint>
#include <vector>

#include "scenes/art/Canvas.h"

namespace sufia::art {

// Strokes of a digit in a unit box (x right, y down), to be drawn with round ends.
std::vector<std::vector<P>> digit_strokes(int digit);
// Rows of a 5 x 7 glyph, top first, bit 4 the leftmost column; unknown characters give '?'.
std::array<std::uint8_t, 7> small_glyph(char c);

}  // namespace sufia::art
