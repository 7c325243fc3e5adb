#include "app/sim/NewcomerChoice.h"

#include "board/BoardRules.h"
#include "board/SufiaData.h"
#include "scenes/Coach.h"

namespace sufia::sim {

namespace {
constexpr int kZombie = 6;
// Per target sphere in a line, and for the last of them: worth more than any plain line.
constexpr double kTargetSphere = 2, kTargetGone = 15;

bool swappable(const Colors& c, int a, int b) { return c[a] != 0 && c[b] != 0 && c[a] != c[b]; }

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

int coach_target(const BoardView& v) {
    // The coach reads the board's own data: the same fields, from what the player sees.
    SufiaData b;
    for (int i = 0; i < 30; ++i) b.sufiaColor[static_cast<std::size_t>(i)] = v.colors[static_cast<std::size_t>(i)];
    b.colorSoat = v.pool_order;
    b.colorCount = v.pool;
    b.ZONMI_MODE = v.zombie_mode;
    using K = Advice::Kind;
    switch (advise(b, v.reach, v.fever).kind) {
    case K::Zombie: return spheres_of(b, kZombie) > 0 ? kZombie : 0;
    case K::RareColour:
    case K::Chance:
    case K::ChanceColour: return rarest_colour(b);
    default: return 0;
    }
}

double newcomer_judge(const Colors& after, int target) {
    const CellMask mask = line_mask(after);
    int cells = 0, hit = 0, left = 0;
    for (int i = 1; i <= 25; ++i) {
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
        for (int a = 1; a <= 25; ++a)
            for (int b = a + 1; b <= 25; ++b)
                if (swappable(v.colors, a, b))
                    paid.keep({InputKind::Tap, a, b}, newcomer_judge(swap(v.colors, a, b), target));
        // With no free line any line is worth its coins; past a free line, only the coach's
        // colour is worth paying for.
        if (paid.move && (!free.move || (target && paid.value - board_rules::kSwapCost > free.value))) return paid.move;
    }
    if (free.move) return free.move;
    // No line now: the free move after which a free line is best.
    Best setup;
    for (const auto& [m, after] : free_moves(v.colors)) setup.keep(m, best_free_for(after, target).value);
    return setup.move;
}

int newcomer_partner(const BoardView& v, int first, int target) {
    Best best;
    int fallback = 0;
    for (int b = 1; b <= 25; ++b) {
        if (b == first || !swappable(v.colors, first, b)) continue;
        if (!fallback) fallback = b;
        best.keep({InputKind::Tap, first, b}, newcomer_judge(swap(v.colors, first, b), target));
    }
    if (best.move) return best.move->b;
    return fallback ? fallback : (first == 1 ? 2 : 1);
}

}  // namespace sufia::sim
