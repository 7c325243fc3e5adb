#pragma once
// Many seeds of one stage and one bot. Each seed's run is its own process of this program,
// since the field's game-wide flags are process-wide; the same seed gives the same run as
// when it is played alone. Prints one JSON line per run in seed order, or with --json one
// object holding the runs and the p10, median and p90 of every figure.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/sim/Headless.h"

namespace sufia::sim {

constexpr std::uint64_t kMaxBatchRuns = 100'000;

// "A-B" (A <= B) or "A"; nullopt for anything else or a range of more than kMaxBatchRuns.
std::optional<std::pair<std::uint64_t, std::uint64_t>> parse_seed_range(const std::string& text);

// p10, median and p90 of each numeric figure of the runs, interpolated between ranks.
nlohmann::ordered_json percentiles(const std::vector<nlohmann::ordered_json>& runs);

// Returns the process exit code: 0; 1 when a run failed (each said on stderr); 2 for bad input.
int run_batch(const HeadlessOptions& opt);

}  // namespace sufia::sim
