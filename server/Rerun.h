#pragma once
// The server's one link to the game: reading a replay's header and re-running it with the
// code of `sufia --verify`. Everything else in server/ sees only these plain values.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace sufia::server {

// The rules version this build re-runs; results of other versions are refused up front.
int rules_version();

// The daily stage's seed of a UTC day (YYYY-MM-DD) and the UTC day of a moment.
std::uint64_t daily_seed(std::string_view day);
std::string utc_day(std::int64_t unix_seconds);

// What the API checks before it accepts a replay: it parses, and what it starts from.
struct ReplayHeader {
    std::string error;  // "" when the replay reads
    std::string stage;
    std::uint64_t seed = 0;
    double seconds = 0;
    std::map<std::string, std::int32_t> start;
    bool has_field = false;
    std::size_t inputs = 0;
    // Why the inputs look as though no person gave them ("" when they do not): more than
    // five a second over twenty seconds, or twenty gaps in a row of the very same length.
    std::string inhuman;
};
ReplayHeader read_header(const std::string& replay_text);

// A re-run to the moment the score is reported: the score and state hash it reached, or why
// it reached none.
struct RerunEnd {
    bool reported = false;
    std::int64_t score = 0;
    std::string state_hash;
    std::string why;
};
RerunEnd rerun(const std::string& replay_text);

}  // namespace sufia::server
