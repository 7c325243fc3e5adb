/*
 * Sorts step times into fixed bins, then finds a percentile by adding up bin counts from the
 * fastest.
 */
#include "app/sim/StepTimes.h"

#include <algorithm>

namespace sufia::sim {

void StepTimes::add(std::int64_t ns) {
    // 25'000 ns lands in bin 2; the clamp keeps any time inside the vector.
    ++bins_[static_cast<std::size_t>(std::clamp<std::int64_t>(ns / 10'000, 0, 5000))];
    ++count_;
}

double StepTimes::at_share(double share) const {
    long seen = 0;
    for (std::size_t b = 0; b < bins_.size(); ++b)
        if ((seen += bins_[b]) > 0 && seen >= share * static_cast<double>(count_))
            return static_cast<double>(b) / 100.0;
    return 0.0;
}

}  // namespace sufia::sim
