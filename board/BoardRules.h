#pragma once
// The board's rule values, each named once: SufiaData's operations, the refusal notes, the
// bots and the help pages all read them from here, so a change of rule is one line.

#include <array>
#include <cstdint>

#include "field/FieldRules.h"

namespace sufia::board_rules {

using i32 = std::int32_t;

// --- the board and its lines ----------------------------------------------------------------
inline constexpr i32 kSide = 5;                // rows and columns
inline constexpr i32 kCells = kSide * kSide;   // cells 1..25, row by row from the top left
inline constexpr i32 kCellSlots = kCells + 1;  // a per-cell list: element 0 is never a cell
inline constexpr i32 kLineMin = 3;             // equal colours in a row or column that clear
inline constexpr i32 kLineMax = kSide;         // a line never wraps to the next row or column
// The rotation's ring around the centre cell 13, in the order the rotation takes it: each
// cell takes the colour of the next, the last the first's.
inline constexpr std::array<i32, 8> kRing = {12, 17, 18, 19, 14, 9, 8, 7};

// --- colours and the pool -------------------------------------------------------------------
inline constexpr i32 kNormalColours = 5;  // colours 1..5 fill the pool at set-up and reset
inline constexpr i32 kZombie = 6;         // the zombie colour: pays nothing outside fever
inline constexpr i32 kGold = 7;           // the gold colour: pays double
inline constexpr i32 kThreeColours = 3;   // the pool where reach is waited for, the fever item's pool
inline constexpr i32 kFeverColours = 2;   // a pool down to this under reach starts the fever

// --- points of a clear sequence -------------------------------------------------------------
inline constexpr i32 kPoints = 1;      // a normal sphere, and every sphere in fever
inline constexpr i32 kGoldPoints = 2;  // a gold sphere outside fever
inline constexpr i32 kChainScoreMax = 9999;
inline constexpr i32 kPrizeScore = 4;      // a sequence of this many points or more may drop a prize
inline constexpr i32 kPrizeOdds = 4;       // 1 in 4 ...
inline constexpr i32 kFeverPrizeOdds = 6;  // ... and 1 in 6 in fever

// --- fever ----------------------------------------------------------------------------------
inline constexpr i32 kFeverSteps = 56;  // chained clear steps after which fever ends at a settle

// --- moves ----------------------------------------------------------------------------------
inline constexpr i32 kSwapCost = 3;               // coins, charged at the swap's second tap
inline constexpr double kMoveLockSeconds = 0.5;   // slides and rotation locked after each one
inline constexpr double kMoveCheckSeconds = 0.5;  // a slide or rotation checks the board this late

// --- the clear sequence's pace --------------------------------------------------------------
inline constexpr double kBurstSeconds = 0.1;      // between two bursts of a sequence
inline constexpr double kHandOverSeconds = 0.3;   // from the last burst to the pool step and refill
inline constexpr double kGoldCheckSeconds = 1.0;  // gold painted in, the board checks this late

// --- the time stage -------------------------------------------------------------------------
inline constexpr i32 kCountdownFrom = 3;       // 3-2-1, a second each, before play starts
inline constexpr i32 kTimeStageSeconds = 300;  // the clock after the countdown

// --- items ----------------------------------------------------------------------------------
inline constexpr i32 kZombieItem = 1;  // stored item numbers
inline constexpr i32 kPocketItem = 2;
inline constexpr i32 kFeverItem = 3;
inline constexpr i32 kPocketItemSeconds = 20;  // the pocket item opens the pockets or adds this
// The pocket item is turned down from this many seconds left: adding its seconds would reach
// the pockets' cap.
inline constexpr i32 kPocketItemRefusedFrom = field_rules::kPocketMaxSeconds - kPocketItemSeconds;

}  // namespace sufia::board_rules
