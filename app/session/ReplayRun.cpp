/*
 * Plays a recorded run again in a game session and compares how it ends with what the stored
 * result claims. judge_before_run() settles what needs no play and fills the Replay; a ReplayRun
 * then feeds the inputs in frame by frame, and judge() compares the outcome. The end is caught by
 * a hook on the session's services, which takes the state hash during the frame; the score is read
 * once that frame is done. An error makes the run over at once and becomes the reason judge()
 * gives.
 */
#include "app/session/ReplayRun.h"

#include <ctime>
#include <limits>
#include <sstream>
#include <utility>

#include "app/session/GameGlobals.h"
#include "app/session/Session.h"
#include "app/sim/Daily.h"
#include "app/sim/Stats.h"
#include "board/SufiaData.h"
#include "engine/Engine.h"
#include "field/CoinMain.h"
#include "runtime/services/LocalGameServices.h"
#include "runtime/store/SqliteStore.h"

namespace sufia::sim {

struct ReplayRun::Parts {
    bool beside = false;                        // keeps its own game-wide values, swapped in for each slice
    GameGlobals globals;                        // a game of its own: its flags start clear
    std::unique_ptr<Session> session;           // null when the run plays on a session it was given
    LocalGameServices::RunSource outer_source;  // the session's own report hook, back at the end
};

// Runs f with this run's globals and engine in place when it sits beside another game, and
// directly otherwise. While the constructor runs it, session_ is still null, so that swap starts
// with no engine.
template <class F>
void ReplayRun::own_game(F&& f) {
    if (!parts_->beside) return f();
    GlobalsSwap swap(parts_->globals, session_ ? &session_->engine() : nullptr);
    f();
}

ReplayRun::ReplayRun(Replay run, const Config& config, Beside beside)
    : run_(std::move(run)), parts_(std::make_unique<Parts>()) {
    parts_->beside = beside == Beside::AnotherGame;
    own_game([&] {
        SqliteStore store = SqliteStore::in_memory();
        for (const auto& [k, v] : run_.start) store.set(k, v);
        SessionSetup setup;
        setup.seed = run_.seed;
        // Leaderboard reports of a replayed play go to the run's own database too.
        setup.config = config;
        parts_->session = std::make_unique<Session>(std::move(store), std::move(setup));
        // Stored before start(), as the start values are, so that the scene opens on the recorded
        // state.
        if (run_.field) parts_->session->field_store().save_field(*run_.field);
        session_ = parts_->session.get();
        const std::string scene = Session::scene_of(run_.stage);
        if (!session_->start(scene)) {
            error_ = "the scene " + scene + " is missing";
            return;
        }
        attach();
    });
}

ReplayRun::ReplayRun(Session& session, Replay run)
    : run_(std::move(run)), parts_(std::make_unique<Parts>()), session_(&session) {
    attach();
}

void ReplayRun::attach() {
    // Seconds to the microseconds of now_us(): 90.5 gives 90500000.
    end_us_ = static_cast<std::int64_t>(run_.seconds * 1e6);
    board_ = session_->board();
    field_ = board_ ? board_->coinMain() : nullptr;
    if (!board_ || !field_) {
        error_ = "the stage has no board or field";
        return;
    }
    // The moment the game reports the time stage's score: what a stored result claims.
    LocalGameServices& services = session_->game_services();
    parts_->outer_source = services.run_source();
    services.set_run_source([this]() -> std::optional<RunRecord> {
        // Only the first report counts. The score is a 0 to be filled by take_score() after the
        // frame, but the hash is taken here, since the rest of the frame may still change the
        // state.
        if (!reported_) reported_ = ReportedEnd{0, hash_text(state_hash_of(engine(), *board_, *field_))};
        return std::nullopt;
    });
}

ReplayRun::~ReplayRun() {
    if (!session_) return;
    own_game([&] {
        // The hook captures this, so a session that outlives the run must get its own hook back.
        // Board and field are both set only if attach() went on to install it.
        if (board_ && field_) session_->game_services().set_run_source(std::move(parts_->outer_source));
        parts_->session.reset();
    });
}

Engine& ReplayRun::engine() { return session_->engine(); }

void ReplayRun::take_score() {
    // The score as the game's services took it (the time stage's result), read once.
    score_taken_ = true;
    LocalGameServices& services = session_->game_services();
    const auto rows = services.best(engine().service_settings().leaderboard_id, 1);
    reported_->score = rows.empty() ? board_->TimesScore : rows.front().score;
}

void ReplayRun::frame(std::optional<Input> given) {
    if (!error_.empty()) return;
    Engine& e = engine();
    // Inputs go in before the step: one stamped 120 is applied while frame() is 120, and several
    // for one frame keep their recorded order.
    while (next_ < run_.inputs.size() && run_.inputs[next_].frame <= e.frame())
        apply_input(e, *board_, run_.inputs[next_++], moves_);
    if (given) {
        // A live input is stamped with the current frame and recorded with the run. Moving next_
        // to the end keeps the loop above from applying it again on the next frame.
        given->frame = e.frame();
        run_.inputs.push_back(*given);
        next_ = run_.inputs.size();
        apply_input(e, *board_, *given, moves_);
    }
    e.step_frame();
    if (reported_ && !score_taken_) take_score();
}

bool ReplayRun::over() const { return !error_.empty() || reported_ || session_->engine().now_us() >= end_us_; }

bool ReplayRun::step(int frames) {
    if (over()) return true;
    own_game([&] {
        // The end is tested before each frame, so with step(2) a report in the first frame leaves
        // the second unplayed.
        for (int f = 0; f < frames && !over(); ++f) frame();
    });
    return over();
}

// The frame count is no practical limit: end_us_ stops a run that reports nothing.
void ReplayRun::run_to_end() { step(std::numeric_limits<int>::max()); }

// --- the verdict ---

Claim claim_of(const StoredReplay& stored) {
    Claim c;
    c.rules_version = stored.rules_version;
    c.score = stored.score;
    c.state_hash = stored.state_hash;
    // For other boards the day stays empty, and judge_before_run() then skips the seed check.
    if (stored.board == "daily") c.day = stored.day;
    return c;
}

const char* verdict_text(Verdict v) {
    switch (v) {
    case Verdict::Verified: return "verified";
    case Verdict::Rejected: return "rejected";
    case Verdict::OtherRules: return "other-rules";
    }
    return "rejected";
}

namespace {

std::optional<Judgement> other_rules(const Claim& claim) {
    if (claim.rules_version == kRulesVersion) return std::nullopt;
    Judgement j;
    j.verdict = Verdict::OtherRules;
    j.why = "played under rules version " + std::to_string(claim.rules_version) + ", this game has " +
            std::to_string(kRulesVersion);
    return j;
}

// Sets no verdict, so it relies on a new Judgement starting as Rejected; judge() does the same for
// its mismatches.
Judgement rejected(std::string why) {
    Judgement j;
    j.why = std::move(why);
    return j;
}

}  // namespace

std::optional<Judgement> judge_before_run(const Claim& claim, const std::string& replay_text, Replay& run) {
    // Rules come first, so a result of another version is marked as such even if its replay no
    // longer parses here. On an empty return, run holds the parsed replay, ready to play.
    if (auto other = other_rules(claim)) return other;
    std::istringstream text(replay_text);
    if (std::string err = parse_replay(text, run); !err.empty())
        return rejected("the replay is unreadable (" + err + ")");
    // A daily result claims its day's seed, on a day that has come.
    if (claim.day)
        if (std::string fault = daily_claim_fault(*claim.day, run.seed, utc_day(std::time(nullptr))); !fault.empty())
            return rejected("a daily result, but " + fault);
    if (run.stage != "time") return rejected("not a time-stage replay");
    return std::nullopt;
}

Judgement judge_too_large(std::size_t limit) {
    // The shift turns bytes into whole MiB, rounded down: 8388608 gives 8.
    return rejected("the replay is too large to re-run (over " + std::to_string(limit >> 20) + " MiB)");
}

Judgement ReplayRun::judge(const Claim& claim) const {
    if (auto other = other_rules(claim)) return *other;
    if (!reported_) return rejected(error_.empty() ? "the replay never reaches a result" : error_);
    Judgement j;
    j.reached = true;
    j.score = reported_->score;
    j.state_hash = reported_->state_hash;
    // The score is compared before the state, so when both differ the reason names the score.
    if (j.score != claim.score) {
        j.why = "the replay ends at " + std::to_string(j.score) + ", not " + std::to_string(claim.score);
    } else if (j.state_hash != claim.state_hash) {
        j.why = "the replay ends in state " + j.state_hash + ", not " + claim.state_hash;
    } else {
        j.verdict = Verdict::Verified;
        j.why = "score " + std::to_string(claim.score) + ", state " + claim.state_hash;
    }
    return j;
}

// The whole check in one blocking call; BackgroundChecks takes the same steps in slices.
Judgement judge_replay(const Claim& claim, const std::string& replay_text, const Config& config) {
    Replay run;
    if (auto early = judge_before_run(claim, replay_text, run)) return *early;
    ReplayRun rerun(std::move(run), config);
    rerun.run_to_end();
    return rerun.judge(claim);
}

}  // namespace sufia::sim
