#include "app/sim/Bot.h"

namespace sufia::sim {

namespace {

// A move candidate and the board it leaves.
struct Candidate {
    InputKind kind;
    int arg;
    int second;  // the partner cell of a swap, else 0
    int lines;
};

std::vector<Candidate> free_moves(const Colors& c) {
    std::vector<Candidate> out;
    for (int r = 1; r <= 5; ++r) {
        out.push_back({InputKind::SlideLeft, r, 0, line_cells(slide_left(c, r))});
        out.push_back({InputKind::SlideRight, r, 0, line_cells(slide_right(c, r))});
    }
    out.push_back({InputKind::Rotate, 0, 0, line_cells(rotate(c))});
    return out;
}

// Waits between moves as a player does; a slide's own check comes 0.5 s after it.
constexpr std::int64_t kMoveGap = 40;  // frames

// Plays like a sensible player: free moves that make lines first, a paid swap when it makes
// a line and the bank can pay, items when they apply, and a free shuffle when stuck.
class SensibleBot final : public Bot {
public:
    explicit SensibleBot(std::uint64_t seed) : rng_(seed) {}

    std::optional<Input> decide(const BoardView& v) override {
        if (v.swap_open) {
            // Complete the swap we began (a tap with a human's pause).
            if (partner_ && v.frame >= partner_at_) {
                const int b = partner_;
                partner_ = 0;
                return Input{v.frame, InputKind::Tap, b};
            }
            return std::nullopt;
        }
        partner_ = 0;
        if (v.busy || v.frame < next_) return std::nullopt;
        if (auto item = use_item(v)) {
            next_ = v.frame + kMoveGap;
            return item;
        }
        const Candidate* best = nullptr;
        auto moves = free_moves(v.colors);
        for (const Candidate& m : moves)
            if (m.lines >= 3 && (!best || m.lines > best->lines)) best = &m;
        if (best) return take(v, *best);

        if (!v.time_up && v.bank >= 3) {
            Candidate swap{InputKind::Tap, 0, 0, 0};
            for (int a = 1; a <= 25; ++a)
                for (int b = a + 1; b <= 25; ++b) {
                    if (v.colors[a] == v.colors[b] || !v.colors[a] || !v.colors[b]) continue;
                    const int n = line_cells(sufia::sim::swap(v.colors, a, b));
                    if (n > swap.lines) swap = {InputKind::Tap, a, b, n};
                }
            if (swap.lines >= 3) {
                partner_ = swap.second;
                partner_at_ = v.frame + 12;
                next_ = v.frame + kMoveGap;
                return Input{v.frame, InputKind::Tap, swap.arg};
            }
        }
        // Nothing makes a line: shuffle with a free move now and then.
        if (v.frame >= next_shuffle_) {
            next_shuffle_ = v.frame + 90;
            return take(v, moves[static_cast<std::size_t>(rng_.draw(0, static_cast<int>(moves.size())))]);
        }
        return std::nullopt;
    }

private:
    std::optional<Input> take(const BoardView& v, const Candidate& c) {
        next_ = v.frame + kMoveGap;
        return Input{v.frame, c.kind, c.arg};
    }
    std::optional<Input> use_item(const BoardView& v) {
        if (v.time_up) return std::nullopt;
        if (v.items[1] > 0 && v.zombies_on_field && !v.zombie_removal_playing)
            return Input{v.frame, InputKind::Item, 1};
        if (v.items[3] > 0 && v.pool == 3 && !v.time_stage && !v.fever && !v.zombie_mode && !v.zombie_request)
            return Input{v.frame, InputKind::Item, 3};
        if (v.items[2] > 0 && v.side_pocket_seconds == 0) return Input{v.frame, InputKind::Item, 2};
        return std::nullopt;
    }

    RandomStream rng_;
    std::int64_t next_ = 0, next_shuffle_ = 0, partner_at_ = 0;
    int partner_ = 0;
};

// Random legal-looking moves, swaps included: a player who does not look.
class RandomBot final : public Bot {
public:
    explicit RandomBot(std::uint64_t seed) : rng_(seed) {}
    std::optional<Input> decide(const BoardView& v) override {
        if (v.busy || v.frame < next_) return std::nullopt;
        next_ = v.frame + kMoveGap;
        switch (rng_.draw(0, 4)) {
            case 0: return Input{v.frame, InputKind::SlideLeft, rng_.draw(1, 6)};
            case 1: return Input{v.frame, InputKind::SlideRight, rng_.draw(1, 6)};
            case 2: return Input{v.frame, InputKind::Rotate, 0};
            default: return Input{v.frame, InputKind::Tap, rng_.draw(1, 26)};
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

std::vector<std::string> bot_names() { return {"sensible", "random", "idle"}; }

const char* bot_summary(const std::string& name) {
    if (name == "sensible") return "makes lines with free moves, swaps when it pays, uses items (default)";
    if (name == "random") return "random slides, rotations and taps";
    if (name == "idle") return "gives no input";
    return "";
}

std::unique_ptr<Bot> make_bot(const std::string& name, std::uint64_t seed) {
    if (name == "sensible") return std::make_unique<SensibleBot>(seed);
    if (name == "random") return std::make_unique<RandomBot>(seed);
    if (name == "idle") return std::make_unique<IdleBot>();
    return nullptr;
}

}  // namespace sufia::sim
