#include "app/sim/MoveChoice.h"

#include "board/BoardRules.h"

namespace sufia::sim {

using namespace board_rules;

namespace {
// A swap must earn clearly more than it costs: a prize chance, the end of the zombie mode or
// a colour leaving the pool, not a plain three.
constexpr double kSwapMargin = 1.5;
}

double judge(const BoardView& v, const Colors& after) {
    const CellMask mask = line_mask(after);
    int count[kGold + 1] = {}, cleared[kGold + 1] = {}, cells = 0;
    for (int i = 1; i <= kCells; ++i) {
        const int c = after[i];
        if (c < 0 || c > kGold) continue;
        ++count[c];
        if (mask[i]) ++cleared[c], ++cells;
    }
    if (cells < kLineMin) return 0;
    // What the chain pays: 1 a sphere, 2 a gold one, nothing for zombies; in fever 1 each;
    // in zombie mode outside fever nothing at all.
    double coins = 0;
    if (v.fever) coins = kPoints * cells;
    else if (!v.zombie_mode)
        coins = kPoints * (cells - cleared[kZombie] - cleared[kGold]) + kGoldPoints * cleared[kGold];
    double value = coins + 0.05 * cells;  // a line that pays nothing still turns the board over
    // Four points or more earn a prize draw (1 in 4, 1 in 6 in fever); prizes bring reach.
    if (coins >= kPrizeScore) value += v.fever ? 1.0 : 1.5;
    // The zombie mode earns nothing until its last zombie sphere is gone.
    if (v.zombie_mode && !v.fever && count[kZombie] > 0) {
        value += 2.0 * cleared[kZombie];
        if (cleared[kZombie] == count[kZombie]) value += 25;
    }
    // A colour gone from the board leaves the pool while it holds more than three, or three
    // under reach, where that starts the fever. Clearing the rarest colour leads there.
    const bool to_fever = v.pool == kThreeColours && v.reach && !v.fever;
    if (!v.zombie_mode && !v.fever && (v.pool > kThreeColours || to_fever)) {
        for (int c = 1; c <= kGold; ++c) {
            if (c == kZombie || count[c] == 0) continue;
            if (cleared[c] == count[c]) value += to_fever ? 40 : 8;
            else value += (to_fever ? 4.0 : 1.5) * cleared[c] / count[c];
        }
    }
    return value;
}

std::vector<std::pair<Move, Colors>> free_moves(const Colors& c) {
    std::vector<std::pair<Move, Colors>> out;
    out.reserve(11);
    for (int r = 1; r <= kSide; ++r) {
        out.push_back({{InputKind::SlideLeft, r, 0}, slide_left(c, r)});
        out.push_back({{InputKind::SlideRight, r, 0}, slide_right(c, r)});
    }
    out.push_back({{InputKind::Rotate, 0, 0}, rotate(c)});
    return out;
}

namespace {
void keep_best(std::optional<Judged>& best, const Move& m, const Colors& after, const BoardView& v) {
    const double value = judge(v, after);
    if (value <= 0) return;
    if (!best || value > best->value) best = Judged{m, value, line_cells(after)};
}

bool swappable(const Colors& c, int a, int b) { return c[a] != 0 && c[b] != 0 && c[a] != c[b]; }
}  // namespace

std::optional<Judged> best_free(const BoardView& v) {
    std::optional<Judged> best;
    for (const auto& [m, after] : free_moves(v.colors)) keep_best(best, m, after, v);
    return best;
}

std::optional<Judged> best_swap(const BoardView& v) {
    std::optional<Judged> best;
    for (int a = 1; a <= kCells; ++a)
        for (int b = a + 1; b <= kCells; ++b)
            if (swappable(v.colors, a, b)) keep_best(best, {InputKind::Tap, a, b}, swap(v.colors, a, b), v);
    return best;
}

int best_partner(const BoardView& v, int first) {
    std::optional<Judged> best;
    int fallback = 0;
    for (int b = 1; b <= kCells; ++b) {
        if (b == first || !swappable(v.colors, first, b)) continue;
        if (!fallback) fallback = b;
        keep_best(best, {InputKind::Tap, first, b}, swap(v.colors, first, b), v);
    }
    if (best) return best->move.b;
    return fallback ? fallback : (first == 1 ? 2 : 1);
}

std::optional<Move> choose(const BoardView& v) {
    const auto free = best_free(v);
    if (!v.time_up && v.bank >= kSwapCost) {
        const auto paid = best_swap(v);
        const double free_value = free ? free->value : 0;
        if (paid && paid->value - kSwapCost > free_value + kSwapMargin) return paid->move;
    }
    if (free) return free->move;
    return std::nullopt;
}

std::optional<Move> prepare(const BoardView& v) {
    std::optional<Move> best;
    double best_value = 0;
    BoardView next = v;
    for (const auto& [m, after] : free_moves(v.colors)) {
        next.colors = after;
        if (auto follow = best_free(next); follow && follow->value > best_value) {
            best_value = follow->value;
            best = m;
        }
    }
    return best;
}

int item_to_use(const BoardView& v) {
    if (v.time_up || v.busy) return 0;
    if (v.items[kZombieItem] > 0 && v.zombies_on_field && !v.zombie_removal_playing) return kZombieItem;
    if (v.items[kFeverItem] > 0 && v.pool == kThreeColours && !v.time_stage && !v.fever && !v.zombie_mode &&
        !v.zombie_request)
        return kFeverItem;
    if (v.items[kPocketItem] > 0 && v.side_pocket_seconds == 0) return kPocketItem;
    return 0;
}

}  // namespace sufia::sim
