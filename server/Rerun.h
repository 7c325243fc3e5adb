#pragma once
// The server's one link to the game: reading a replay's header, and re-running and judging it
// with the game's own ReplayRun and verdict (the code of `sufia --verify`). Everything else in
// server/ sees only these plain values.

#include <cstddef>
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

// What a result claims its replay reaches; the worker hands it to the re-run child.
struct Claim {
    int rules_version = 0;
    std::int64_t score = 0;
    std::string state_hash;
};

// The game's verdict on a result (sim::ReplayRun, app/session/ReplayRun.h), in plain values.
struct Verdict {
    std::string status;  // the game's word for it: "verified", "rejected" or "other-rules"
    std::string why;
    std::optional<std::int64_t> score;  // what the re-run reached at the report, when it reached it
    std::string state_hash;             // "" when it reached none
};

// The child's work: the replay re-run to the report and judged against the claim, as the
// game judges it (rules version, an unreadable or too large replay, score and state).
Verdict judge(const Claim& claim, const std::string& replay_text);
// The verdict on a replay over `limit` bytes, which the child does not read to its end.
Verdict too_large(std::size_t limit);
// A result whose re-runs could not come to an end (they crashed, hung or ran out of memory
// every time) is rejected, in the game's word.
Verdict rejected(std::string why);

// The child's answer on its one line, and the worker's reading of it (none when it is none).
std::string answer_line(const Verdict& v);
std::optional<Verdict> read_answer(const std::string& line);

// The claim as the child's one argument ("--claim=<rules version>:<score>:<state hash>"), and
// read back from its value (none when it is no claim).
std::string claim_argument(const Claim& claim);
std::optional<Claim> read_claim(const std::string& value);

}  // namespace sufia::server
