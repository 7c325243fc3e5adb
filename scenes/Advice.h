#pragma once
// What the hint line advises, worked out from what a player sees: the board's colours, the
// pool, the modes, the stored items and the pieces on the field. The advisor keeps a little
// memory so that its advice holds still: the colour it names is kept until that colour is
// out of play or plainly no longer the one to clear, and a count it has shown never rises
// without the words saying why. Both the stage's coach and the coached bot use it, so the bot
// does exactly what the line says.

#include <array>
#include <string>

#include "board/BoardRules.h"

namespace sufia {

class SufiaData;

// What the hint line reads of the stage.
struct Situation {
    std::array<int, board_rules::kCellSlots> cells{};  // colours of cells 1..25
    std::array<int, 10> pool{};                        // the pool's colours, elements 1..colours
    int colours = 0;
    bool reach = false, fever = false, zombie_mode = false, time_stage = false, time_up = false;
    bool zombie_request = false;    // a zombie piece has gone over: the zombies come at the next settle
    bool busy = false;              // a chain or a refill runs: the counts are on their way
    double seconds = 0;             // the play's clock
    std::array<int, 4> items{};     // stored counts of items 1..3
    bool zombies_on_field = false;  // zombie pieces lie on the field
    bool zombie_removal_playing = false;
    int side_pocket_seconds = 0;  // 0: the side pockets are closed
};

// The board's part of a situation (the cells, the pool and the zombie flags).
Situation situation_of(const SufiaData& b);

// What the coach says; `kind` orders them from the least to the most pressing.
struct Advice {
    enum class Kind { Basics, RareColour, ThreeColours, Item, Chance, ChanceColour, Zombie, Fever };
    Kind kind = Kind::Basics;
    std::string text;
    int target = 0;       // the colour whose spheres to clear first (6: the zombies), 0 none
    int item = 0;         // the stored item to tap now, 0 none
    bool gather = false;  // the words say to swap the target's 3 to 5 spheres into one row or column
};

// Spheres of `colour` on the board's 25 cells.
int spheres_of(const Situation& s, int colour);
// The pool colour with the fewest spheres on the board (ties: the first in pool order),
// leaving the zombie colour out; 0 when the pool holds none.
int rarest_colour(const Situation& s);
// The colour's name as the hint line writes it ("red", ..., "zombie", "gold").
const char* colour_name(int colour);

class Advisor {
public:
    // The advice for this frame's situation; called every frame, it moves its target only as
    // the rules of the class comment say.
    Advice next(const Situation& s);
    int target() const { return target_; }

    // A named colour is given up for another only when the other has more than this many
    // spheres fewer.
    static constexpr int kSwitchMargin = 2;

private:
    int pick_target(const Situation& s);
    // The target's count, and whether it has just risen: a board at rest with more of the
    // target than the line last counted (the refill brought them) says so for a few seconds.
    int counted(const Situation& s, int colour, bool& rose);

    int target_ = 0;
    int shown_ = -1;            // the target's count the line last went by (-1: none yet)
    double explain_until_ = 0;  // the line says the refill brought more until then
    int phase_ = -1;            // reach, pool size and zombie mode: a new phase counts afresh

public:
    static constexpr double kExplainSeconds = 4;
};

}  // namespace sufia
