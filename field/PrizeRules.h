#pragma once
// The prize table, named once: every prize id, its name, what it starts when its piece falls
// over the front edge (DelCoin) and how often the board's prize drop gives it
// (SufiaData::itemBorm). A prize piece carries its id in ItemID::TiemIDs; the stage lists its
// piece templates by id, so element k of SufiaData::items and of DelCoin::items is the piece
// of prize k.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sufia::prize_rules {

using i32 = std::int32_t;

enum class Prize : i32 {
    Blank = 1,       // a piece that pays nothing
    ModeFollowUp,    // a stored item's piece under reach or fever, else a reach piece
    PocketFollowUp,  // a side pockets' piece
    SlideFollowUp,   // a slide's piece
    Slide,
    SidePockets,
    StoredItem,
    Zombie,
    Reach,
    Gold,
};

inline constexpr i32 id(Prize p) { return static_cast<i32>(p); }

// What a prize piece starts at a front volume (the piece is removed in every case).
enum class Starts {
    Nothing,
    FollowUp,     // spawns another piece at the front (the row's follow_up / follow_up_in_mode)
    SlideEvent,   // CoinMain::suberiEventS
    SidePockets,  // SideSet::OpenStarts(field_rules::kPocketPrizeSeconds)
    StoredItem,   // one more stored item, drawn by front_rules::stored_item_for
    ZombieAsk,    // SufiaData::ColorP, outside reach and fever only
    ReachStart,   // CoinMain::ReachStart, outside reach and fever only
    GoldAsk,      // SufiaData::GOLDpoint, or field_rules::kGoldPrizeCoins owed while gold runs
};

// --- the board's prize drop -------------------------------------------------------------------
// itemBorm walks these steps in order, each a fresh draw: a step is taken with odds 1 in `odds`
// (draw(1, odds + 1) gives 1), else the drop passes on to the next step; past the last step
// nothing drops. A taken step drops one of the prizes whose row names it, picked evenly by
// `drop_pick` when it has several, or nothing when it has none or its `confirm` draw (1 in
// `confirm`, 0 for none) fails. A `calm_only` step ends the drop while reach, fever or zombie
// mode runs.
struct DropStep {
    i32 odds;
    i32 confirm;
    bool calm_only;
};
inline constexpr std::array<DropStep, 5> kDropSteps = {{
    {2, 0, false},    // 1: a half: a follow-up piece or gold
    {249, 0, false},  // 2: 1 in 249: nothing at all
    {5, 0, false},    // 3: 1 in 5: the mode follow-up
    {2, 2, false},    // 4: a half, then a half again: a stored item
    {2, 0, true},     // 5: in calm play only, a half: a zombie
}};

struct PrizeRow {
    Prize id;
    std::string_view name;
    Starts starts;
    Prize follow_up;          // FollowUp: the piece spawned outside reach and fever
    Prize follow_up_in_mode;  // FollowUp: the piece spawned while reach or fever runs
    i32 drop_step;            // the kDropSteps step (1-based) that drops it; 0: never dropped
    i32 drop_pick;            // its pick (1-based) among that step's prizes
};

// clang-format off
inline constexpr std::array<PrizeRow, 10> kPrizes = {{
    // id                   name                       starts               follow-up            in reach/fever     drop
    {Prize::Blank,          "blank",                   Starts::Nothing,     Prize::Blank,        Prize::Blank,      0, 0},
    {Prize::ModeFollowUp,   "follow-up by mode",       Starts::FollowUp,    Prize::Reach,        Prize::StoredItem, 3, 1},
    {Prize::PocketFollowUp, "side pockets' follow-up", Starts::FollowUp,    Prize::SidePockets,  Prize::SidePockets, 1, 2},
    {Prize::SlideFollowUp,  "slide's follow-up",       Starts::FollowUp,    Prize::Slide,        Prize::Slide,      1, 1},
    {Prize::Slide,          "slide",                   Starts::SlideEvent,  Prize::Blank,        Prize::Blank,      0, 0},
    {Prize::SidePockets,    "side pockets",            Starts::SidePockets, Prize::Blank,        Prize::Blank,      0, 0},
    {Prize::StoredItem,     "stored item",             Starts::StoredItem,  Prize::Blank,        Prize::Blank,      4, 1},
    {Prize::Zombie,         "zombie",                  Starts::ZombieAsk,   Prize::Blank,        Prize::Blank,      5, 1},
    {Prize::Reach,          "reach",                   Starts::ReachStart,  Prize::Blank,        Prize::Blank,      0, 0},
    {Prize::Gold,           "gold",                    Starts::GoldAsk,     Prize::Blank,        Prize::Blank,      1, 3},
}};
// clang-format on

inline constexpr i32 kPrizeCount = static_cast<i32>(kPrizes.size());  // ids 1..kPrizeCount

// Row k - 1 is prize k: prize_row looks ids up by position.
static_assert([] {
    for (std::size_t k = 0; k < kPrizes.size(); ++k)
        if (id(kPrizes[k].id) != static_cast<i32>(k) + 1) return false;
    return true;
}());

// The row of prize id `n`, or nullptr for an id outside the table (such a piece pays nothing).
constexpr const PrizeRow* prize_row(i32 n) {
    return n >= 1 && n <= kPrizeCount ? &kPrizes[static_cast<std::size_t>(n - 1)] : nullptr;
}

// How many prizes drop step `step` picks among.
constexpr i32 drop_picks(i32 step) {
    i32 n = 0;
    for (const PrizeRow& r : kPrizes) n += r.drop_step == step;
    return n;
}

// The prize of pick `pick` at drop step `step`, or nullptr.
constexpr const PrizeRow* dropped_by(i32 step, i32 pick) {
    for (const PrizeRow& r : kPrizes)
        if (r.drop_step == step && r.drop_pick == pick) return &r;
    return nullptr;
}

// The chance that one prize drop gives prize `p`, in calm play (no reach, fever or zombie
// mode) or not: what the steps above add up to; the tests hold it to the rules' stated odds.
constexpr double drop_chance(Prize p, bool calm) {
    double walk = 1;  // the chance the walk gets to the current step
    for (i32 step = 1; step <= static_cast<i32>(kDropSteps.size()); ++step) {
        const DropStep& d = kDropSteps[static_cast<std::size_t>(step - 1)];
        if (d.calm_only && !calm) return 0;
        const double taken = walk / d.odds;
        const PrizeRow& row = kPrizes[static_cast<std::size_t>(id(p) - 1)];
        if (row.drop_step == step) return taken / drop_picks(step) / (d.confirm ? d.confirm : 1);
        walk -= taken;
    }
    return 0;
}

}  // namespace sufia::prize_rules
