#pragma once
// The two stage scenes, "MedalGame" and "TimeGame", built by one builder: the sphere board in
// the lower half of the 720 x 1280 canvas with every per-cell object and animation, the
// flights and flowers, fireworks, item buttons and counts, mode panels, the time stage's
// countdown, clock and time-up boards, the exit window and the loading screen; the medal
// field in the upper half comes from build_stage_field (scenes/StageField.h).
//
// Board UI objects stand at their centre on the canvas (world position in canvas pixels) and
// their image rects are relative to that position, so that moving an object (a flight, an
// arriving sphere) moves its picture. Images of panels stand at the origin with canvas rects.

#include "board/BoardRules.h"
#include "platform/Math.h"

namespace sufia {

class Engine;

void build_stage(bool time_stage);
void register_stage_scenes(Engine& engine);

// Layout of the lower half, for the scene and for tests that press on it. From the bottom: a
// band kept clear for the advert banner, a row with the menu button and the clock, the board
// with its row strips and the column of buttons beside it, and a band for the mode panels.
namespace stage_layout {
inline constexpr float kBannerH = 44;                            // bottom band the advert banner may cover
inline constexpr float kCell = 88;                               // cell size in canvas pixels
inline constexpr float kBoardSize = kCell * board_rules::kSide;  // the board's width and height
inline constexpr float kLeft = 20;                               // left edge of column 1
inline constexpr float kTop = 546;                               // top edge of row 1
inline constexpr float kStripX = 470;                            // row strips: x from here, kStripW wide
inline constexpr float kStripW = 80;
inline constexpr float kColumnX = 562;  // the button column: x from here, kColumnW wide
inline constexpr float kColumnW = 140;
inline constexpr float kRowY = 50;  // the bottom row: y from here, kRowH tall
inline constexpr float kRowH = 48;
// The centre of cell 1..25 on the canvas.
inline Vec2 cell_centre(int cell) {
    const int r = (cell - 1) / board_rules::kSide, c = (cell - 1) % board_rules::kSide;
    return {kLeft + kCell * (static_cast<float>(c) + 0.5f), kTop - kCell * (static_cast<float>(r) + 0.5f)};
}
}  // namespace stage_layout

}  // namespace sufia
