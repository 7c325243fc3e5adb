#pragma once
// One replay played again, and the one verdict on what a result claims of it. Every path that
// plays a replay goes through ReplayRun: the headless game (a bot's run or a replay file,
// app/sim/Headless.cpp), the verifier (app/sim/Verify.cpp), the device's background checks
// (BackgroundChecks.cpp) and the server's re-run child (server/Rerun.cpp).
//
// A run makes the session for its replay (an in-memory store holding the replay's saved
// values and field, the replay's seed; a simulation never changes a player's progress) or
// plays on a session whose stage was just loaded as a fresh run; it feeds the replay's inputs
// on their frames, takes the state hash at the moment the game reports the time stage's
// score, and plays to the end at once or a slice of frames at a time.
//
// Beside another game on the same thread (the background checks, between the frames of the
// game being played) the run keeps its own game-wide values: each slice, and the run's making
// and end, swap them in and hand the other game's back (own_game, the one place that does).
//
// The verdict: judge_before_run says what can be said of a replay before it is played (other
// rules, unreadable, a daily claim that cannot hold, not a time stage), judge what the run
// reached against the claim; judge_replay does both on a run of its own.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/sim/Player.h"
#include "app/sim/Replay.h"
#include "runtime/config/Config.h"

namespace sufia {
class CoinMain;
class Engine;
class Session;
class SufiaData;
struct StoredReplay;
}  // namespace sufia

namespace sufia::sim {

// What a result claims of its replay.
struct Claim {
    int rules_version = 0;
    std::int64_t score = 0;
    std::string state_hash;
    std::optional<std::string> day;  // a daily result's UTC day (YYYY-MM-DD); none for the time board
};

// The claim of a result in the saved-progress database.
Claim claim_of(const StoredReplay& stored);

enum class Verdict { Verified, Rejected, OtherRules };

// The text a verdict is stored as, in the save and on the server ("verified", "rejected",
// "other-rules").
const char* verdict_text(Verdict v);

struct Judgement {
    Verdict verdict = Verdict::Rejected;
    std::string why;         // the reason, in a few words
    std::int64_t score = 0;  // the score the replay reached (0 when it reached none)
    std::string state_hash;  // the state it reached then ("" when none)
    bool reached = false;    // the replay reached the report (score and state_hash are its)
};

// The score and state at the moment the game reported the score.
struct ReportedEnd {
    std::int64_t score = 0;
    std::string state_hash;
};

class ReplayRun {
public:
    enum class Beside { Nothing, AnotherGame };

    // On a session of its own, the replay's stage loaded.
    ReplayRun(Replay run, const Config& config, Beside beside = Beside::Nothing);
    // On `session`, whose stage scene has just been loaded as a fresh run (frame 0, the streams
    // from the run's seed, the run's saved values in its store); the session's own report hook
    // comes back at the end.
    ReplayRun(Session& session, Replay run);
    ~ReplayRun();
    ReplayRun(const ReplayRun&) = delete;
    ReplayRun& operator=(const ReplayRun&) = delete;

    // Why the run could not be made ("" when it plays); such a run is over at once.
    const std::string& error() const { return error_; }
    Engine& engine();
    SufiaData& board() { return *board_; }
    CoinMain& field() { return *field_; }
    // The replay as played so far: a bot's inputs are added to it.
    const Replay& replay() const { return run_; }
    const MoveCounts& moves() const { return moves_; }

    // One frame on the thread's current game values: the replay's inputs due by this frame, then
    // `given` (a bot's, stamped with this frame and added to the replay), then the step.
    void frame(std::optional<Input> given = std::nullopt);
    // At most `frames` frames, stopping at the report or the replay's length; true once over.
    bool step(int frames);
    void run_to_end();
    bool over() const;
    // The score and state at the report; none while it has not come.
    const std::optional<ReportedEnd>& reported() const { return reported_; }

    // What the run reached, judged against `claim`.
    Judgement judge(const Claim& claim) const;

private:
    struct Parts;
    template <class F>
    void own_game(F&& f);
    void attach();
    void take_score();

    Replay run_;
    std::unique_ptr<Parts> parts_;  // its own session and game-wide values, the session's report hook
    Session* session_ = nullptr;
    SufiaData* board_ = nullptr;
    CoinMain* field_ = nullptr;
    MoveCounts moves_;
    std::size_t next_ = 0;
    std::int64_t end_us_ = 0;
    std::optional<ReportedEnd> reported_;
    bool score_taken_ = false;
    std::string error_;
};

// What can be judged of a replay before it is played: played under other rules, unreadable,
// a daily claim that cannot hold, not a time stage. None when it must be played: `run` then
// holds it.
std::optional<Judgement> judge_before_run(const Claim& claim, const std::string& replay_text, Replay& run);

// The judgement on a replay too large to be read at all (over `limit` bytes).
Judgement judge_too_large(std::size_t limit = kMaxReplayBytes);

// Judges a replay at once, on a run of its own.
Judgement judge_replay(const Claim& claim, const std::string& replay_text, const Config& config);

}  // namespace sufia::sim
