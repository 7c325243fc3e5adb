/*
 * Thins samples to at most one CSV row per simulated second. The header is separate and static, so
 * runs sharing a file can write it once; its columns must match the order in sample.
 */
#include "app/sim/Trace.h"

namespace sufia::sim {

void Trace::header(std::ostream& out) {
    out << "stage,bot,seed,time,bank,coins_on_field,coins_owed,pool,reach,fever,zombie,side_pocket_seconds,"
           "side_gap_coins,cleared_coins\n";
}

void Trace::sample(std::int64_t now_us, const TraceRow& r) {
    if (now_us < next_us_) return;
    // A call at 2'500'000 us writes second 2 and waits for 3'000'000; seconds jumped over get no
    // row.
    next_us_ = (now_us / 1'000'000 + 1) * 1'000'000;
    out_ << stage_ << ',' << bot_ << ',' << seed_ << ',' << static_cast<long long>(now_us / 1'000'000) << ',' << r.bank
         << ',' << r.coins_on_field << ',' << r.coins_owed << ',' << r.pool << ',' << r.reach << ',' << r.fever << ','
         << r.zombie << ',' << r.side_pocket_seconds << ',' << r.side_gap_coins << ',' << r.cleared_coins << '\n';
}

}  // namespace sufia::sim
