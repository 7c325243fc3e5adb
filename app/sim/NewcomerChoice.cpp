/*
 * Scores moves by the length of the lines they make, with a bonus for one target colour, and picks
 * among free moves and paid swaps on that score. situation_of turns the bot's view into what an
 * Advisor reads, and the target in its advice can be handed to the choosing functions, where 0
 * means no target. Each candidate is tried on a copy of the board, so nothing here changes the
 * game. The Advisor given to coach_advice is the one object that outlives a call.
 */
#include "app/sim/NewcomerChoice.h"

#include <algorithm>
#include <vector>

#include "board/BoardRules.h"

namespace sufia::sim {

namespace {
// Per target sphere in a line, and for the last of them: worth more than any plain line.
constexpr double kTargetSphere = 2, kTargetGone = 15;

bool swappable(const Colors& c, int a, int b) { return c[a] != 0 && c[b] != 0 && c[a] != c[b]; }

// The value starts at 0 and only a strictly higher one replaces it, so a move that makes no line
// is never kept and the first of equal moves wins.
struct Best {
    std::optional<Move> move;
    double value = 0;
    void keep(const Move& m, double v) {
        if (v > value) value = v, move = m;
    }
};

Best best_free_for(const Colors& c, int target) {
    Best best;
    for (const auto& [m, after] : free_moves(c)) best.keep(m, newcomer_judge(after, target));
    return best;
}
}  // namespace

Situation situation_of(const BoardView& v) {
    Situation s;
    for (int i = 1; i <= board_rules::kCells; ++i)
        s.cells[static_cast<std::size_t>(i)] = v.colors[static_cast<std::size_t>(i)];
    for (std::size_t i = 0; i < s.pool.size(); ++i) s.pool[i] = v.pool_order[i];
    s.colours = v.pool;
    s.reach = v.reach;
    s.fever = v.fever;
    s.zombie_mode = v.zombie_mode;
    s.zombie_request = v.zombie_request;
    s.time_stage = v.time_stage;
    s.time_up = v.time_up;
    s.busy = v.busy;
    // The cast comes before the division to keep fractions: frame 90 gives 1.5 seconds.
    s.seconds = static_cast<double>(v.frame) / 60;
    // view_of fills the items and zombies_on_field only while the board is free and no swap is
    // open; otherwise the view's defaults are copied here.
    for (int i = 1; i <= 3; ++i) s.items[static_cast<std::size_t>(i)] = v.items[i];
    s.zombies_on_field = v.zombies_on_field;
    s.zombie_removal_playing = v.zombie_removal_playing;
    s.side_pocket_seconds = v.side_pocket_seconds;
    return s;
}

Advice coach_advice(Advisor& advisor, const BoardView& v) { return advisor.next(situation_of(v)); }

int coach_target(const BoardView& v) {
    // A new advisor for each call makes the answer depend on this board alone, not on earlier
    // advice.
    Advisor fresh;
    return coach_advice(fresh, v).target;
}

// Three target spheres in a line of three score 3 + 2 * 3 = 9 while a fourth stays outside, but 3
// + 6 + 15 = 24 when they are the last.
double newcomer_judge(const Colors& after, int target) {
    const CellMask mask = line_mask(after);
    int cells = 0, hit = 0, left = 0;
    for (int i = 1; i <= board_rules::kCells; ++i) {
        cells += mask[i];
        if (target && after[i] == target) ++left, hit += mask[i];
    }
    if (cells < 3) return 0;
    double value = cells;
    if (hit > 0) value += kTargetSphere * hit + (hit == left ? kTargetGone : 0);
    return value;
}

std::optional<Move> newcomer_choose(const BoardView& v, int target) {
    const Best free = best_free_for(v.colors, target);
    if (!v.time_up && v.bank >= board_rules::kSwapCost) {
        Best paid;
        for (int a = 1; a <= board_rules::kCells; ++a)
            for (int b = a + 1; b <= board_rules::kCells; ++b)
                if (swappable(v.colors, a, b))
                    paid.keep({InputKind::Tap, a, b}, newcomer_judge(swap(v.colors, a, b), target));
        // With no free line any line is worth its coins; past a free line, only the coach's
        // colour is worth paying for.
        if (paid.move && (!free.move || (target && paid.value - board_rules::kSwapCost > free.value))) return paid.move;
    }
    if (free.move) return free.move;
    // No line now: the free move after which a free line is best.
    Best setup;
    // Looks two free moves ahead. A first move with no line to follow scores 0 and is dropped, so
    // the result is nullopt when none helps.
    for (const auto& [m, after] : free_moves(v.colors)) setup.keep(m, best_free_for(after, target).value);
    return setup.move;
}

std::optional<Move> gather_swap(const Colors& c, int target) {
    using board_rules::kSide;
    int count = 0;
    for (int i = 1; i <= board_rules::kCells; ++i) count += c[i] == target;
    if (target <= 0 || count < board_rules::kLineMin || count > kSide) return std::nullopt;
    // Every window of `count` cells in a row or a column, by how many of its cells want a swap.
    struct Window {
        std::array<int, kSide> cells{};
        int missing = 0;
    };
    std::vector<Window> windows;
    for (int line = 0; line < 2 * kSide; ++line)
        for (int from = 0; from + count <= kSide; ++from) {
            Window w;
            for (int k = 0; k < count; ++k) {
                const int at = from + k, fixed = line % kSide;
                const int cell = line < kSide ? fixed * kSide + at + 1 : at * kSide + fixed + 1;
                w.cells[static_cast<std::size_t>(k)] = cell;
                w.missing += c[cell] != target;
            }
            if (w.missing > 0) windows.push_back(w);
        }
    // A stable sort keeps rows ahead of columns among windows missing equally many, so the chosen
    // swap is the same with every standard library.
    std::stable_sort(windows.begin(), windows.end(),
                     [](const Window& a, const Window& b) { return a.missing < b.missing; });
    for (const Window& w : windows) {
        auto inside = [&](int cell) {
            return std::find(w.cells.begin(), w.cells.begin() + count, cell) != w.cells.begin() + count;
        };
        for (int from = 1; from <= board_rules::kCells; ++from) {
            // A window has as many cells as there are target spheres, so its missing cells equal
            // the spheres outside it. Moving only those never undoes a place already filled.
            if (c[from] != target || inside(from)) continue;
            for (int k = 0; k < count; ++k) {
                const int to = w.cells[static_cast<std::size_t>(k)];
                if (!swappable(c, from, to)) continue;
                const Colors after = swap(c, from, to);
                const CellMask mask = line_mask(after);
                bool any = false, all = true;
                for (int i = 1; i <= board_rules::kCells; ++i) {
                    any |= mask[i];
                    if (after[i] == target && !mask[i]) all = false;
                }
                // The last swap clears them all; one before it leaves the board as it is.
                if (w.missing == 1 ? all : !any) return Move{InputKind::Tap, std::min(from, to), std::max(from, to)};
            }
        }
    }
    return std::nullopt;
}

bool clears_all(const Colors& c, const Move& m, int target) {
    Colors after = c;
    switch (m.kind) {
    case InputKind::Tap: after = swap(c, m.a, m.b); break;
    case InputKind::SlideLeft: after = slide_left(c, m.a); break;
    case InputKind::SlideRight: after = slide_right(c, m.a); break;
    case InputKind::Rotate: after = rotate(c); break;
    default: return false;
    }
    const CellMask mask = line_mask(after);
    // Without this flag a board holding no target sphere would count as cleared.
    bool any = false;
    for (int i = 1; i <= board_rules::kCells; ++i)
        if (after[i] == target) {
            if (!mask[i]) return false;
            any = true;
        }
    return any;
}

int newcomer_partner(const BoardView& v, int first, int target) {
    Best best;
    int fallback = 0;
    for (int b = 1; b <= board_rules::kCells; ++b) {
        if (b == first || !swappable(v.colors, first, b)) continue;
        if (!fallback) fallback = b;
        best.keep({InputKind::Tap, first, b}, newcomer_judge(swap(v.colors, first, b), target));
    }
    if (best.move) return best.move->b;
    // With no line to make, any differently coloured cell serves. If `first` is a hole or no other
    // colour is left, the answer is still a cell other than `first`.
    return fallback ? fallback : (first == 1 ? 2 : 1);
}

}  // namespace sufia::sim
