#pragma once
// The physics step's times over a run, in 10 us bins (the last bin: 50 ms or more), so a run
// of any length keeps a fixed-size histogram and reads its median, p99 and largest step.

#include <cstdint>
#include <vector>

namespace sufia::sim {

class StepTimes {
public:
    void add(std::int64_t ns);
    long count() const { return count_; }
    // The smallest bin bound (ms) at or under which `share` of the steps lie; 0 with no steps.
    double at_share(double share) const;

private:
    std::vector<long> bins_ = std::vector<long>(5001, 0);
    long count_ = 0;
};

}  // namespace sufia::sim
