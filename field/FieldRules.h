#pragma once
// The medal field's rule values, each named once: the field's components, the board's side of
// the field, the bots and the help pages all read them from here.

#include <cstdint>

namespace sufia::field_rules {

using i32 = std::int32_t;

// --- the bank ---------------------------------------------------------------------------------
inline constexpr i32 kTimeStageBank = 100;  // the time stage's bank at its start

// --- the payout -------------------------------------------------------------------------------
inline constexpr double kPayoutSeconds = 0.2;  // one payout step every 0.2 s while coins are owed
inline constexpr i32 kPayoutBatch = 3;         // coins of a batch (two markers while the top one rests)
inline constexpr i32 kPayoutBatchFrom = 5;     // owed coins from which a step drops a batch, not one

// --- the fever event's treasure box -----------------------------------------------------------
inline constexpr i32 kSpurtBatches = 100;        // batches of the box's spurt, one coin per marker
inline constexpr double kSpurtSeconds = 0.1;     // between two batches
inline constexpr double kBoxCloseSeconds = 2.0;  // after the last batch, until the box closes
inline constexpr double kClearSeconds = 1.0;     // the clearing volume's sweep after it closes

// --- the slide event --------------------------------------------------------------------------
inline constexpr double kSlideSeconds = 5.0;  // the slide stands this long
inline constexpr i32 kSlidePay = 100;         // then this many coins are owed (set, not added)

// --- reach and the side pockets ---------------------------------------------------------------
inline constexpr i32 kChanceSeconds = 30;       // the chance time of a reach
inline constexpr i32 kPocketMaxSeconds = 60;    // an extension never takes the pockets above this
inline constexpr i32 kPocketPrizeSeconds = 20;  // seconds a side-pocket prize opens or adds

// --- prizes -----------------------------------------------------------------------------------
inline constexpr i32 kGoldPrizeCoins = 50;  // a gold prize while gold runs is owed as coins

}  // namespace sufia::field_rules
