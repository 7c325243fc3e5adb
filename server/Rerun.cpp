/*
 * Translates between the server's plain values and the game's replay code. read_header() parses a
 * replay without running it and looks at the timing of its inputs; judge() re-runs it against a
 * claim. Claim and verdict also have text forms, claim_argument() with read_claim() and
 * answer_line() with read_answer(), so the two halves of each pair must change together. Both
 * readers return nothing for text of the wrong shape.
 */
#include "server/Rerun.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <ctime>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/sim/Daily.h"
#include "app/sim/Replay.h"
#include "app/session/ReplayRun.h"
#include "runtime/config/Config.h"

namespace sufia::server {

namespace {
// No settings file takes part in a re-run: the server's own user's settings must not change it.
constexpr const char* kNoSettings = "/nonexistent/sufia-server-settings.toml";
constexpr std::int64_t kFramesPerSecond = 60;
constexpr std::int64_t kRateWindowFrames = 20 * kFramesPerSecond;
constexpr std::size_t kRateWindowInputs = 100;  // five a second, kept up for the whole window
constexpr int kRegularGaps = 20;

std::string inhuman_inputs(const std::vector<sim::Input>& inputs) {
    // Input 100 is compared with input 0, so a hit means 101 inputs in under 1200 frames. Exactly
    // 1200 frames passes, and so does a list of 100 inputs or fewer.
    for (std::size_t i = kRateWindowInputs; i < inputs.size(); ++i)
        if (inputs[i].frame - inputs[i - kRateWindowInputs].frame < kRateWindowFrames)
            return "more than 5 inputs a second for 20 seconds";
    int same = 0;
    for (std::size_t i = 2; i < inputs.size(); ++i) {
        const std::int64_t gap = inputs[i].frame - inputs[i - 1].frame,
                           before = inputs[i - 1].frame - inputs[i - 2].frame;
        // Counts equal neighbours, not gaps: 20 equal gaps make 19 matches, hence the + 1 below.
        // Inputs at frames 0, 30, 60, ... are reported at the 21st; one different gap starts the
        // count again.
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
    // On a parse error the other fields keep their defaults, so callers look at `error` first.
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

namespace {

Verdict plain(const sim::Judgement& j) {
    Verdict v;
    v.status = sim::verdict_text(j.verdict);
    v.why = j.why;
    // Without a score, answer_line() leaves out the state hash as well, so a run that did not
    // reach the report sends neither.
    if (j.reached) v.score = j.score;
    v.state_hash = j.state_hash;
    return v;
}

}  // namespace

Verdict judge(const Claim& claim, const std::string& replay_text) {
    // Tested before any parsing, against the game's own limit rather than the one in
    // server/Request.h.
    if (replay_text.size() > sim::kMaxReplayBytes) return too_large(sim::kMaxReplayBytes);
    // A daily result's day and seed were checked when the API took it; the claim names none.
    const sim::Claim c{claim.rules_version, claim.score, claim.state_hash, std::nullopt};
    return plain(sim::judge_replay(c, replay_text, load_config(kNoSettings)));
}

Verdict too_large(std::size_t limit) { return plain(sim::judge_too_large(limit)); }

Verdict rejected(std::string why) {
    sim::Judgement j;
    j.verdict = sim::Verdict::Rejected;
    j.why = std::move(why);
    return plain(j);
}

std::string answer_line(const Verdict& v) {
    nlohmann::json j = {{"status", v.status}, {"why", v.why}};
    if (v.score) {
        j["score"] = *v.score;
        j["state_hash"] = v.state_hash;
    }
    // An indent of -1 keeps the answer on one line, with line breaks in `why` escaped. Bytes that
    // are not UTF-8 are replaced, where the default handler would throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<Verdict> read_answer(const std::string& line) {
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    const auto status = j.find("status"), why = j.find("why");
    if (status == j.end() || !status->is_string() || why == j.end() || !why->is_string()) return std::nullopt;
    Verdict v;
    v.status = status->get<std::string>();
    // Only the game's own words are written as a verdict.
    const sim::Verdict words[] = {sim::Verdict::Verified, sim::Verdict::Rejected, sim::Verdict::OtherRules};
    if (std::none_of(std::begin(words), std::end(words), [&](sim::Verdict w) { return v.status == sim::verdict_text(w); }))
        return std::nullopt;
    v.why = why->get<std::string>();
    // A verdict without a score is complete. One with a score must bring its state hash too, or
    // the whole answer is refused.
    if (const auto score = j.find("score"); score != j.end()) {
        const auto hash = j.find("state_hash");
        if (!score->is_number_integer() || hash == j.end() || !hash->is_string()) return std::nullopt;
        v.score = score->get<std::int64_t>();
        v.state_hash = hash->get<std::string>();
    }
    return v;
}

std::string claim_argument(const Claim& claim) {
    return "--claim=" + std::to_string(claim.rules_version) + ":" + std::to_string(claim.score) + ":" + claim.state_hash;
}

std::optional<Claim> read_claim(const std::string& value) {
    // <rules version>:<score>:<state hash>; the hash is the rest, whatever it holds.
    const std::size_t a = value.find(':'), b = a == std::string::npos ? a : value.find(':', a + 1);
    // When the first colon is missing, b takes npos from a, so this one test covers both.
    if (b == std::string::npos) return std::nullopt;
    Claim c;
    const char* const text = value.data();
    const auto rules = std::from_chars(text, text + a, c.rules_version);
    const auto score = std::from_chars(text + a + 1, text + b, c.score);
    // Each number must end right at its colon: "3:1200:ab12" gives rules 3, score 1200 and hash
    // "ab12", while "3x:1200:ab12" and an empty number are refused.
    if (rules.ec != std::errc() || rules.ptr != text + a || score.ec != std::errc() || score.ptr != text + b)
        return std::nullopt;
    c.state_hash = value.substr(b + 1);
    return c;
}

}  // namespace sufia::server
