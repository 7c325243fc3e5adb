#pragma once
// The summary of a headless run: what the run loop gathered, written as the JSON object that
// --json prints, batches gather and the tests and benchmarks read. Add a figure by adding it
// to RunOutcome and writing it in summary_json, in the place it belongs.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/sim/Player.h"
#include "app/sim/Replay.h"
#include "app/sim/StepTimes.h"

namespace sufia::sim {

class Stats;

struct RunOutcome {
    double sim_seconds = 0, wall_seconds = 0;
    std::optional<std::int32_t> bank_start;  // after the stage's own start
    std::int32_t bank_end = 0;
    MoveCounts moves;
    StepTimes steps;  // empty when the physics does not time its steps
    long zombie_frames = 0, reach_frames = 0, fever_frames = 0;
    std::optional<double> first_reach_s, first_fever_s;  // simulated seconds
    std::optional<std::int64_t> time_score;              // the time stage's, once it has ended
    std::optional<std::string> reported_hash;            // the state when the score was reported
};

nlohmann::ordered_json summary_json(const Replay& run, const RunOutcome& out, const Stats& stats);

// The summary as the lines a person reads (without --json).
void print_summary(const nlohmann::ordered_json& j);

}  // namespace sufia::sim
