#include "app/sim/Bot.h"

#include <algorithm>

#include "app/sim/MoveChoice.h"
#include "board/BoardRules.h"
#include "app/sim/NewcomerChoice.h"

namespace sufia::sim {

namespace {

// How fast a player's hands are. Frames at 60 per second.
struct Pace {
    int gap = 0;                     // frames from one move to the next, at the least
    int think_lo = 0, think_hi = 0;  // drawn: from the board coming to rest to the next move
    int tap_lo = 12, tap_hi = 13;    // drawn: from a swap's first tap to its second
    int miss_per_mille = 0;          // taps and drags that land beside their aim
};

// Whose judgement chooses the moves: a good player's, a newcomer's who only makes lines, or
// the newcomer's following the coach on the hint line.
enum class Mind { Good, Newcomer, Coached };

// Plays as a good player would (MoveChoice), at the pace given: a line when there is one, a
// swap when it earns more than it costs, items when they apply, and otherwise the free move
// that sets up a line.
class PlayerBot final : public Bot {
public:
    PlayerBot(std::uint64_t seed, Pace pace, Mind mind = Mind::Good) : rng_(seed), pace_(pace), mind_(mind) {}

    std::optional<Input> decide(const BoardView& v) override {
        // The coached player reads the hint line every frame, as it changes.
        if (mind_ == Mind::Coached) advice_ = coach_advice(advisor_, v);
        if (v.swap_open) {
            if (v.first_choice == 0 || v.second_choice != 0) return std::nullopt;  // the exchange is under way
            // A chosen cell cannot be let go: complete the swap, with the partner planned or,
            // after a miss-tap, the best one for the cell that was hit.
            if (!partner_) {
                partner_ = partner_for(v, v.first_choice);
                partner_at_ = v.frame + draw(pace_.tap_lo, pace_.tap_hi);
            }
            if (v.frame < partner_at_) return std::nullopt;
            const int b = aim_cell(partner_);
            partner_ = 0;
            return Input{v.frame, InputKind::Tap, b};
        }
        partner_ = 0;
        if (v.busy) {
            resting_ = false;
            return std::nullopt;
        }
        if (!resting_) {
            // The board has come to rest: a player looks before moving.
            resting_ = true;
            ready_at_ = std::max(v.frame + draw(pace_.think_lo, pace_.think_hi), last_ + pace_.gap);
        }
        if (v.frame < ready_at_) return std::nullopt;
        std::optional<Input> in = next_input(v);
        if (!in) {
            ready_at_ = v.frame + std::max(pace_.gap, 30);  // look again in a while
            return std::nullopt;
        }
        last_ = v.frame;
        resting_ = false;
        if (in->kind == InputKind::Tap) partner_at_ = v.frame + draw(pace_.tap_lo, pace_.tap_hi);
        return in;
    }

private:
    std::optional<Input> next_input(const BoardView& v) {
        // The coached player taps the item the hint line names; the others as a good player would.
        const int item = mind_ == Mind::Coached ? (v.time_up || v.busy ? 0 : advice_.item) : item_to_use(v);
        if (item) return Input{v.frame, InputKind::Item, item};
        std::optional<Move> m = pick(v);
        if (!m) {
            // No single move leads to a line: turn the board over at random.
            const auto moves = free_moves(v.colors);
            m = moves[static_cast<std::size_t>(rng_.draw(0, static_cast<int>(moves.size())))].first;
        }
        switch (m->kind) {
        case InputKind::Tap: partner_ = m->b; return Input{v.frame, InputKind::Tap, aim_cell(m->a)};
        case InputKind::SlideLeft:
        case InputKind::SlideRight: return Input{v.frame, m->kind, aim_row(m->a)};
        default: return Input{v.frame, m->kind, m->a};
        }
    }

    std::optional<Move> pick(const BoardView& v) {
        if (mind_ == Mind::Good) {
            const auto m = choose(v);
            return m ? m : prepare(v);
        }
        // "Swap them into one row": the coached player gathers the named colour's last spheres
        // with paid swaps, unless a free move clears them all at once already.
        if (mind_ == Mind::Coached && advice_.gather && !v.time_up && v.bank >= board_rules::kSwapCost) {
            const auto m = newcomer_choose(v, advice_.target);
            if (m && m->kind != InputKind::Tap && clears_all(v.colors, *m, advice_.target)) return m;
            if (const auto g = gather_swap(v.colors, advice_.target)) return g;
            return m;
        }
        return newcomer_choose(v, mind_ == Mind::Coached ? advice_.target : 0);
    }
    int partner_for(const BoardView& v, int first) {
        if (mind_ == Mind::Good) return best_partner(v, first);
        return newcomer_partner(v, first, mind_ == Mind::Coached ? advice_.target : 0);
    }

    int draw(int lo, int hi) { return lo + 1 >= hi ? lo : rng_.draw(lo, hi); }
    bool misses() { return pace_.miss_per_mille > 0 && rng_.draw(0, 1000) < pace_.miss_per_mille; }
    // A miss-tap lands on a neighbouring cell.
    int aim_cell(int cell) {
        if (!misses()) return cell;
        using board_rules::kSide;
        const int r = (cell - 1) / kSide, c = (cell - 1) % kSide;
        int options[4], n = 0;
        if (r > 0) options[n++] = cell - kSide;
        if (r < kSide - 1) options[n++] = cell + kSide;
        if (c > 0) options[n++] = cell - 1;
        if (c < kSide - 1) options[n++] = cell + 1;
        return options[rng_.draw(0, n)];
    }
    // A missed drag takes the strip of a neighbouring row.
    int aim_row(int row) {
        if (!misses()) return row;
        if (row == 1) return 2;
        if (row == board_rules::kSide) return board_rules::kSide - 1;
        return rng_.draw(0, 2) ? row + 1 : row - 1;
    }

    RandomStream rng_;
    Pace pace_;
    Mind mind_;
    Advisor advisor_;
    Advice advice_;
    bool resting_ = false;
    std::int64_t ready_at_ = 0, last_ = -1'000'000, partner_at_ = 0;
    int partner_ = 0;
};

// Machine-fast: a move every 40 frames at most, a swap's second tap 12 frames after its first.
constexpr Pace kSensiblePace{40, 0, 1, 12, 13, 0};
// A person: 0.6 to 1.6 s to look at a board at rest, 0.25 to 0.6 s between a swap's taps,
// and one tap or drag in 40 beside its aim.
constexpr Pace kPersonPace{20, 36, 96, 15, 36, 25};
// Random moves wait this long between them.
constexpr std::int64_t kMoveGap = 40;

// Random legal-looking moves, swaps included: a player who does not look.
class RandomBot final : public Bot {
public:
    explicit RandomBot(std::uint64_t seed) : rng_(seed) {}
    std::optional<Input> decide(const BoardView& v) override {
        if (v.busy || v.frame < next_) return std::nullopt;
        next_ = v.frame + kMoveGap;
        switch (rng_.draw(0, 4)) {
        case 0: return Input{v.frame, InputKind::SlideLeft, rng_.draw(1, board_rules::kSide + 1)};
        case 1: return Input{v.frame, InputKind::SlideRight, rng_.draw(1, board_rules::kSide + 1)};
        case 2: return Input{v.frame, InputKind::Rotate, 0};
        default: return Input{v.frame, InputKind::Tap, rng_.draw(1, board_rules::kCells + 1)};
        }
    }

private:
    RandomStream rng_;
    std::int64_t next_ = 0;
};

// Touches nothing: the field and the opening chains run on their own.
class IdleBot final : public Bot {
public:
    std::optional<Input> decide(const BoardView&) override { return std::nullopt; }
};

}  // namespace

std::vector<std::string> bot_names() { return {"sensible", "person", "newcomer", "coached", "random", "idle"}; }

const char* bot_summary(const std::string& name) {
    if (name == "sensible")
        return "plays as a good player would, machine-fast: lines, paying swaps, items, zombie clearing (default)";
    if (name == "person") return "the same choices at a person's pace (a move every 1-2 s), with the odd miss-tap";
    if (name == "newcomer")
        return "a newcomer at a person's pace: the longest line, a swap only when no slide makes one, no pool play";
    if (name == "coached")
        return "the newcomer doing what the hint line says: clears the colour it names first, swaps its last "
               "spheres into one row, taps the items it names";
    if (name == "random") return "random slides, rotations and taps";
    if (name == "idle") return "gives no input";
    return "";
}

std::unique_ptr<Bot> make_bot(const std::string& name, std::uint64_t seed) {
    if (name == "sensible") return std::make_unique<PlayerBot>(seed, kSensiblePace);
    if (name == "person") return std::make_unique<PlayerBot>(seed, kPersonPace);
    if (name == "newcomer") return std::make_unique<PlayerBot>(seed, kPersonPace, Mind::Newcomer);
    if (name == "coached") return std::make_unique<PlayerBot>(seed, kPersonPace, Mind::Coached);
    if (name == "random") return std::make_unique<RandomBot>(seed);
    if (name == "idle") return std::make_unique<IdleBot>();
    return nullptr;
}

}  // namespace sufia::sim
