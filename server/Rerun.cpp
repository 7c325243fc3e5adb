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
