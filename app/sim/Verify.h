#pragma once
// Scores proven by replay: each time-stage result in the saved-progress database carries the
// replay of its play. The verifier re-runs every stored replay on a fresh headless engine up
// to the moment the game reports its score (sim::judge_replay, app/session/ReplayRun.h), and
// marks the entry verified when it reaches the same score in the same state (hash), rejected
// otherwise. A replay that does not parse, or that was played under other rules, is never
// marked verified.

#include <string>

namespace sufia::sim {

// sufia --verify: checks every stored replay of the player's database and prints one line
// each. Returns 0 when every one is verified, 1 when some are not, 2 when the database
// cannot be used.
int run_verify(const std::string& data_dir, const std::string& config_path);

}  // namespace sufia::sim
