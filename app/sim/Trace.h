#pragma once
// The run second by second: the bank, the coins on the field and those still owed to it, the
// colours in the pool and the modes, and the coins removed so far down the side gaps and by
// the fever's clearing, one CSV row per simulated second. Many runs may share
// one file: every row names its stage, bot and seed.

#include <cstdint>
#include <ostream>
#include <string>

#include "app/sim/Bot.h"

namespace sufia::sim {

struct TraceRow {
    double time = 0;
    int bank = 0, coins_on_field = 0, coins_owed = 0, pool = 0;
    bool reach = false, fever = false, zombie = false;
    int side_pocket_seconds = 0;
    long side_gap_coins = 0, cleared_coins = 0;  // removed since the start
};

class Trace {
public:
    Trace(std::ostream& out, std::string stage, std::string bot, std::uint64_t seed)
        : out_(out), stage_(std::move(stage)), bot_(std::move(bot)), seed_(seed) {}
    static void header(std::ostream& out);
    // Writes a row when the clock has passed the next whole second.
    void sample(std::int64_t now_us, const TraceRow& row);

private:
    std::ostream& out_;
    std::string stage_, bot_;
    std::uint64_t seed_;
    std::int64_t next_us_ = 0;
};

}  // namespace sufia::sim
