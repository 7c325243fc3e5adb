#include "server/Rerun.h"

#include <ctime>
#include <sstream>

#include "app/sim/Daily.h"
#include "app/sim/Replay.h"
#include "app/sim/Verify.h"

namespace sufia::server {

namespace {
// No settings file takes part in a re-run: the server's own user's settings must not change it.
constexpr const char* kNoSettings = "/nonexistent/sufia-server-settings.toml";
constexpr std::int64_t kFramesPerSecond = 60;
constexpr std::int64_t kRateWindowFrames = 20 * kFramesPerSecond;
constexpr std::size_t kRateWindowInputs = 100;  // five a second, kept up for the whole window
constexpr int kRegularGaps = 20;

std::string inhuman_inputs(const std::vector<sim::Input>& inputs) {
    for (std::size_t i = kRateWindowInputs; i < inputs.size(); ++i)
        if (inputs[i].frame - inputs[i - kRateWindowInputs].frame < kRateWindowFrames)
            return "more than 5 inputs a second for 20 seconds";
    int same = 0;
    for (std::size_t i = 2; i < inputs.size(); ++i) {
        const std::int64_t gap = inputs[i].frame - inputs[i - 1].frame,
                           before = inputs[i - 1].frame - inputs[i - 2].frame;
        same = gap == before ? same + 1 : 0;
        if (same + 1 >= kRegularGaps) return std::to_string(kRegularGaps) + " gaps in a row of exactly the same length";
    }
    return "";
}

}  // namespace

int rules_version() { return sim::kRulesVersion; }

std::uint64_t daily_seed(std::string_view day) { return sim::daily_seed(day); }

std::string utc_day(std::int64_t unix_seconds) { return sim::utc_day(static_cast<std::time_t>(unix_seconds)); }

ReplayHeader read_header(const std::string& replay_text) {
    ReplayHeader h;
    sim::Replay run;
    std::istringstream in(replay_text);
    h.error = sim::parse_replay(in, run);
    if (!h.error.empty()) return h;
    h.stage = run.stage;
    h.seed = run.seed;
    h.seconds = run.seconds;
    h.start = run.start;
    h.has_field = run.field.has_value();
    h.inputs = run.inputs.size();
    h.inhuman = inhuman_inputs(run.inputs);
    return h;
}

RerunEnd rerun(const std::string& replay_text) {
    RerunEnd out;
    sim::Replay run;
    std::istringstream in(replay_text);
    if (std::string err = sim::parse_replay(in, run); !err.empty()) {
        out.why = "the replay is unreadable (" + err + ")";
        return out;
    }
    std::string err;
    const auto end = sim::rerun_to_report(run, kNoSettings, err);
    if (!end) {
        out.why = err.empty() ? "the replay never reaches a result" : err;
        return out;
    }
    out.reported = true;
    out.score = end->score;
    out.state_hash = end->state_hash;
    return out;
}

}  // namespace sufia::server
