#pragma once
// Headless plays for the tests: a run of a stage and seed, played by a bot from no settings
// file, as the simulator does.

#include <cstdint>
#include <string>

#include "app/sim/Bot.h"
#include "app/sim/Headless.h"

namespace sufia::sim {

inline Replay new_run(const std::string& stage, std::uint64_t seed, double seconds) {
    Replay r;
    r.stage = stage;
    r.seed = seed;
    r.seconds = seconds;
    return r;
}

// Plays r with the named bot (none for ""), recording its inputs into r; "" or what failed.
inline PlayError play_by_bot(Replay& r, const std::string& bot_name, nlohmann::ordered_json& summary) {
    auto bot = bot_name.empty() ? nullptr : make_bot(bot_name, r.seed);
    return play(r, bot.get(), "/nonexistent-settings-file-for-tests", summary);
}

}  // namespace sufia::sim
