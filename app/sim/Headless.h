#pragma once
// The headless game: a stage run with no window and no audio on the virtual clock, as fast
// as the machine allows, played by a bot or a replay, ending with a summary.

#include <cstdint>
#include <functional>
#include <optional>
#include <nlohmann/json.hpp>

#include <string>

#include "app/sim/Replay.h"

namespace sufia {
class Engine;
class Session;
}

namespace sufia::sim {

struct HeadlessOptions {
    std::string stage = "medal";  // medal | time
    double seconds = 600;         // simulated; the time stage also ends at its result
    std::uint64_t seed = 1;
    std::string bot = "sensible";
    std::string record, replay;  // files; "" = none
    std::string data_dir;        // start from this player's saved progress (read only)
    std::string config;          // settings file; "" = the default place
    bool json = false;
    bool until_fever = false;  // end each run at its first fever (the run's length becomes that)
    std::string trace;         // per-second CSV; "" = none
    std::string seeds;         // "A-B": one run per seed, in parallel processes
    int jobs = 0;              // parallel runs of --seeds; 0 = as many as the machine has cores
    // Which of the above the command line gave (a replay brings its own).
    bool stage_given = false, seconds_given = false, seed_given = false, bot_given = false;
};

// Called after every frame of a run, for tools that record what the stage did (the field
// benchmark takes the coins the stage drops from it).
using FrameObserver = std::function<void(Engine&)>;

// What kept a run from being played; none when it played.
using PlayError = std::optional<std::string>;

// What keeps `data_dir` (as --data-dir gives it) from holding a save to start from: a path
// through a file or to one; none for a folder or a missing one (a new player).
PlayError data_folder_error(const std::string& data_dir);

// Plays one run on a session of its own (sim::ReplayRun: a store in memory holding the run's
// saved values and field, so a simulation never changes a player's progress; the settings from
// config_path): the stage, seed, length and saved values of `run`, with inputs from `bot`
// (appended to run.inputs) or, without a bot, from run.inputs. Fills the summary.
// With `until_fever` the run ends at its first fever and run.seconds becomes its length.
PlayError play(Replay& run, class Bot* bot, const std::string& config_path, nlohmann::ordered_json& summary,
               class Trace* trace = nullptr, const FrameObserver& observe = {}, bool until_fever = false);

// The same on a session whose stage scene has just been loaded as a fresh run (frame 0, the
// streams from the run's seed, the run's saved values in its store).
PlayError play_loaded(Session& session, Replay& run, class Bot* bot, nlohmann::ordered_json& summary,
                      class Trace* trace = nullptr, const FrameObserver& observe = {}, bool until_fever = false);

// Returns the process exit code: 0, or 2 for bad input (with one line on stderr).
int run_headless(const HeadlessOptions& opt);

}  // namespace sufia::sim
