#pragma once
// A good player's judgement of the board: what a move is worth in coins and in what it does
// to the modes, which move to make, and which stored item to spend. Pure functions of what
// the player sees, so that every bot's choices can be checked on a drawn board.

#include <optional>
#include <vector>

#include "app/sim/Bot.h"

namespace sufia::sim {

struct Move {
    InputKind kind = InputKind::Rotate;
    int a = 0;  // the row of a slide, the first cell of a swap
    int b = 0;  // the partner cell of a swap, else 0
    friend bool operator==(const Move&, const Move&) = default;
};

struct Judged {
    Move move;
    double value = 0;  // 0: the move makes no line
    int cells = 0;     // spheres in lines
};

// The worth of the board `after` a move, seen from `v`: the coins its lines pay, the chance
// of a prize that a long line earns, the end of the zombie mode, and a colour that leaves the
// pool (toward three colours, and from three under reach to the fever). 0 when no line forms.
double judge(const BoardView& v, const Colors& after);

// The slides of each row both ways and the rotation, with the boards they leave.
std::vector<std::pair<Move, Colors>> free_moves(const Colors& c);

// The best free move and the best paid swap (never two spheres of one colour, never a hole);
// nullopt when none makes a line.
std::optional<Judged> best_free(const BoardView& v);
std::optional<Judged> best_swap(const BoardView& v);
// The cell to exchange with `first` once it has been chosen: the best line, else any other colour.
int best_partner(const BoardView& v, int first);

// The move to make now: a free line, or a swap when it earns more than its cost over the
// best free line. nullopt when nothing makes a line.
std::optional<Move> choose(const BoardView& v);
// With no line to make: the free move that sets up the best line next, or nullopt when no
// single free move does.
std::optional<Move> prepare(const BoardView& v);

// The stored item to spend now (1 zombie removal, 2 side pockets, 3 fever), or 0.
int item_to_use(const BoardView& v);

}  // namespace sufia::sim
