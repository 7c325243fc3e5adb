#pragma once
// The stage's teachers, dressing the board's panels: they read the game's public fields and
// decide nothing of the rules.
//
//   Coach      the hint line over the board: what would help now (the Advisor's advice: the
//              colour to clear and why, how a chance comes, which stored item to tap), first
//              said while the board stands still (a chance and zombies at once), then kept
//              while the player works on it, and quiet in a fever; eager until the player has
//              reached fevers through a chance unaided, patient after, and off when switched
//              off (a stored integer). When a fever ends it says what the fever paid.
//   PoolView   the colours in play with how many spheres of each are on the board, the one
//              the coach names (else the one closest to leaving) marked
//   ZombieMarks a ring on every zombie sphere while zombie mode lasts

#include <array>
#include <optional>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Game.h"
#include "scenes/Advice.h"
#include "scenes/FeverHaul.h"

namespace sufia {

class SufiaData;

class Coach : public Behaviour<Coach> {
public:
    Object board;                             // = none; set by the scene: carries SufiaData
    Object words;                             // = none; set by the scene: carries the hint's UiText
    std::string fevers_key = "coach_fevers";  // = "coach_fevers"; stored: fevers reached through a chance
    std::string off_key = "coach_off";        // = "coach_off"; stored: 1 when switched off
    int eager_fevers = 3;                     // = 3; until this many such fevers the coach speaks at once
    double eager_still = 1;                   // = 1; seconds of a still board before it speaks
    double patient_still = 9;                 // = 9; the same for a player who has shown the way (a
                                              //   chance and zombies are said at once)
    double haul_seconds = 10;                 // = 10; how long the fever's haul stays on the line

    void start() override;
    void update() override;

    bool speaking() const { return speaking_; }
    const Advice& advice() const { return advice_; }
    // What the last fever paid, once one has ended in this play.
    const std::optional<FeverHaul>& last_haul() const { return haul_; }
    // Turns the coach off or on for this and later plays.
    void toggle();
    bool on() const;

private:
    Situation look(const SufiaData& b) const;
    void book_fever(const SufiaData& b, std::int64_t now);

    Advisor advisor_;
    bool eager_ = true;
    bool speaking_ = false;
    Advice advice_;
    std::array<int, board_rules::kCellSlots> last_cells_{};
    std::int64_t still_since_ = 0;
    std::string idle_text_;
    // The bank's takings, for the fever's haul.
    FeverLedger ledger_;
    std::int32_t last_bank_ = -1;
    long earned_ = 0;
    int fever_items_ = -1;
    bool fever_ = false, item_fever_ = false;
    std::optional<FeverHaul> haul_;
    std::int64_t haul_until_ = 0;
};

class PoolView : public Behaviour<PoolView> {
public:
    Object board;                  // = none; set by the scene: carries SufiaData
    std::vector<Object> balls;     // = none; set by the scene: a sphere image per place
    std::vector<Object> counts;    // = none; set by the scene: a UiText per place
    Object mark;                   // = none; set by the scene: the ring on the colour to clear
    Object coach;                  // = none; set by the scene: carries Coach, whose colour is marked
    std::vector<Texture> spheres;  // = none; set by the scene: sphere pictures 0..7

    void update() override;
};

class ZombieMarks : public Behaviour<ZombieMarks> {
public:
    Object board;               // = none; set by the scene: carries SufiaData
    std::vector<Object> rings;  // = none; set by the scene: elements 1..25, one per cell

    void update() override;
};

// The exit window's switch for the coach: its words say whether the coach is on.
class CoachSwitch : public Behaviour<CoachSwitch> {
public:
    Object coach;  // = none; set by the scene: carries Coach

    void update() override;
};

// A button on `window` that turns the coach on the hint line `hint` off and on.
void coach_switch(Object window, Object hint, Rect rect, int layer);

// Builds the coach on the hint line (rect on the canvas, the default words shown until it
// speaks), the pool view in `pool_rect` and the zombie rings over the cells, whose centres are
// given by `cell_centre`.
void coach_the_stage(Object board, Object hint, const std::vector<Texture>& spheres, Rect pool_rect,
                     Vec2 (*cell_centre)(int cell), float cell_size);

}  // namespace sufia
