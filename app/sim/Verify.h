#pragma once
// Scores proven by replay: each time-stage result in the saved-progress database carries the
// replay of its play. The verifier re-runs every stored replay on a fresh headless engine up
// to the moment the game reports its score, and marks the entry verified when it reaches the
// same score in the same state (hash), rejected otherwise. A replay that does not parse, or
// that was played under other rules, is never marked verified.

#include <cstdint>
#include <optional>
#include <string>

#include "app/session/Rerun.h"
#include "app/sim/Replay.h"

namespace sufia {
struct StoredReplay;
}

namespace sufia::sim {

// Plays a time-stage replay until its score is reported; nullopt when it never is (the
// replay ends first). `error` says why a run could not be made.
std::optional<ReportedEnd> rerun_to_report(const Replay& run, const std::string& config_path, std::string& error);

// sufia --verify: checks every stored replay of the player's database and prints one line
// each. Returns 0 when every one is verified, 1 when some are not, 2 when the database
// cannot be used.
int run_verify(const std::string& data_dir, const std::string& config_path);

}  // namespace sufia::sim
