#pragma once
// What a fever paid: the coins the bank took in while it ran, against what the bank took in
// over the same length of time just before it started. The stage's coach says it on the hint
// line when a fever ends; the headless summary lists it per fever. Fed once a frame with the
// bank's takings so far (coins banked, never lowered by a swap's price).

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>

namespace sufia {

struct FeverHaul {
    double start_s = 0;  // when the fever started, seconds of play
    double seconds = 0;  // how long it ran
    long earned = 0;     // coins banked while it ran
    long before = 0;     // coins banked in the time before it (before_seconds of it)
    double before_seconds = 0;
    long spurt = 0;  // coins the chest spurted while it ran (0 where nobody counts them)

    // The time before, scaled to the fever's length: what the same time would have paid
    // without it. Only when at least a quarter of that time lay before the fever.
    std::optional<long> baseline() const;
};

// The hint line's words for a haul: "FEVER paid 212 coins in 48 s" and, where there is a
// baseline, how that compares with the time before.
std::string haul_words(const FeverHaul& h);

class FeverLedger {
public:
    // One frame: the time, the bank's takings so far, whether a fever runs and the chest's
    // coins so far. Returns the haul in the frame a fever ends.
    std::optional<FeverHaul> step(std::int64_t now_us, long earned_total, bool fever, long spurt_total = 0);
    // A fever that still runs when the play ends, as far as it went (nullopt: none runs).
    std::optional<FeverHaul> running(std::int64_t now_us, long earned_total, long spurt_total = 0) const;

    // The takings are kept this far back, a sample a second.
    static constexpr std::int64_t kHistoryUs = 15 * 60 * 1'000'000LL;

private:
    FeverHaul close(std::int64_t now_us, long earned_total, long spurt_total) const;
    long earned_at(std::int64_t t_us, std::int64_t& found_us) const;

    std::deque<std::pair<std::int64_t, long>> history_;  // (time, takings), a second apart
    bool fever_ = false;
    std::int64_t start_us_ = 0;
    long start_earned_ = 0, start_spurt_ = 0;
};

}  // namespace sufia
