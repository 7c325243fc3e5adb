#pragma once
// A newcomer's judgement of the board: lines pay, longer lines pay more, and a swap is worth
// its coins when nothing else makes a line. Nothing about the pool, reach or zombies, unless
// the coach on the hint line names a colour to clear: then lines that take that colour's
// spheres off the board come first, and a swap may be paid for them.

#include <optional>

#include "app/sim/MoveChoice.h"
#include "scenes/Advice.h"

namespace sufia::sim {

// What the hint line reads of the board the bot sees.
Situation situation_of(const BoardView& v);
// The coach's advice for the board, from the advisor that has followed the play so far (the
// coached bot keeps one, as the stage's coach does).
Advice coach_advice(Advisor& advisor, const BoardView& v);
// The colour a fresh coach would name for this board (the rarest colour, the last of it under
// reach, the zombies in zombie mode), or 0 when it names none.
int coach_target(const BoardView& v);

// The worth of the board `after` a move to a newcomer who clears `target` (0: none): the
// spheres in lines, and for the target's spheres in them a bonus that is largest when they
// are its last. 0 when no line forms.
double newcomer_judge(const Colors& after, int target);

// The hint line's "swap them into one row or column": with 3 to 5 spheres of `target` on the
// board, the swap that brings one more of them into the row or column window that needs the
// fewest swaps to hold them all, never making a line on the way, and on the last swap clearing
// all of them at once. nullopt when there are fewer than 3 or more than 5, or no such swap.
std::optional<Move> gather_swap(const Colors& c, int target);
// Whether `m` leaves every sphere of `target` in a line, so that one clear takes them all.
bool clears_all(const Colors& c, const Move& m, int target);

// The move to make now: the best free line, a swap when no free line is there (or when it
// clears the target better than the free line by more than its price), a set-up move, else
// nullopt.
std::optional<Move> newcomer_choose(const BoardView& v, int target);
// The cell to exchange with `first` once it has been chosen.
int newcomer_partner(const BoardView& v, int first, int target);

}  // namespace sufia::sim
