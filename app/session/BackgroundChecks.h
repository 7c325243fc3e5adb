#pragma once
// The device's own check of its results, without a terminal: the newest stored result whose
// replay has not been re-run is played again a slice at a time, between the frames of the game
// being played (in the window and in the page alike: no thread), and its verdict written as
// `sufia --verify` would write it, so the result board's tick appears by itself. A host gives
// it a share of each frame's time; results of other rules are marked so at once.

#include <chrono>
#include <cstdint>
#include <memory>

#include "runtime/config/Config.h"

namespace sufia {

class LocalGameServices;
namespace sim {
class ReplayRun;
}

class BackgroundChecks {
public:
    BackgroundChecks(LocalGameServices& services, Config config);
    ~BackgroundChecks();

    // Plays the running check on for at most `budget` of wall time (0: not at all).
    void work(std::chrono::microseconds budget);
    bool busy() const { return rerun_ != nullptr; }
    int checked() const { return checked_; }  // verdicts written so far

private:
    void next_job();
    LocalGameServices& services_;
    Config config_;
    std::unique_ptr<sim::ReplayRun> rerun_;
    struct Job;
    std::unique_ptr<Job> job_;
    int checked_ = 0;
    bool idle_ = false;  // nothing was left to check at the last look
    std::int64_t looked_at_changes_ = -1;
};

}  // namespace sufia
