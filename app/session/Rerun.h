#pragma once
// A time-stage replay played again on a session of its own, a slice of frames at a time, up
// to the moment the game reports its score: the verifier runs it to the end at once, the
// game's background checks a few frames between its own. The slices may interleave with
// another running game on the same thread: the re-run's game state is its own engine's, and
// each slice puts that engine in charge and the one it found back when it returns.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/sim/Replay.h"
#include "runtime/config/Config.h"

namespace sufia {
struct StoredReplay;
}

namespace sufia::sim {

struct ReportedEnd {
    std::int64_t score = 0;
    std::string state_hash;
};

class Rerun {
public:
    Rerun(const Replay& run, const Config& config);
    ~Rerun();
    Rerun(const Rerun&) = delete;
    Rerun& operator=(const Rerun&) = delete;

    // Plays at most `frames` frames; true once the run is over: its score was reported, the
    // replay ended first, or it could not be made (error()).
    bool step(int frames);
    bool done() const { return done_; }
    // The score and state at the report; nothing when it never came.
    const std::optional<ReportedEnd>& end() const { return end_; }
    const std::string& error() const { return error_; }
    double progress() const;  // 0..1 of the replay's length

private:
    struct State;
    std::unique_ptr<State> s_;
    bool done_ = false;
    std::optional<ReportedEnd> end_;
    std::string error_;
};

enum class Verdict { Verified, Rejected, OtherRules };

// The text a verdict is stored as in the save ("verified", "rejected", "other-rules").
const char* verdict_text(Verdict v);

struct Judgement {
    Verdict verdict = Verdict::Rejected;
    std::string why;         // the reason, in a few words
    std::int64_t score = 0;  // the score the replay reached (0 when it reached none)
    std::string state_hash;  // the state it reached then ("" when none)
};

// What can be judged of a stored replay before it is played again (played under other rules,
// unreadable); nothing when it must be re-run, with the replay read into `run`.
std::optional<Judgement> judge_before_rerun(const StoredReplay& stored, Replay& run);
// The judgement on where a re-run ended.
Judgement judge_rerun(const StoredReplay& stored, const Rerun& rerun);

// Re-runs a stored replay and says whether it reaches the score and state it claims. A plain
// function on its own fresh session, so a service can call it from its worker processes.
Judgement judge_replay(const StoredReplay& stored, const std::string& config_path);

}  // namespace sufia::sim
