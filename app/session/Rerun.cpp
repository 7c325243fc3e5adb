/*
 * Replays a stored time-stage result on an in-memory session and compares where it ends with the
 * score and state hash it claims. judge_replay lets judge_before_rerun settle what needs no play,
 * then makes a Rerun, calls step until it returns true and passes it to judge_rerun. The run
 * source set on the session's services fills end_ in the middle of a frame; step notices it, stops
 * and adds the score.
 */
#include "app/session/Rerun.h"

#include <algorithm>
#include <ctime>
#include <sstream>

#include "app/session/Session.h"
#include "app/sim/Daily.h"
#include "app/sim/Player.h"
#include "app/sim/Stats.h"
#include "board/SufiaData.h"
#include "engine/Engine.h"
#include "field/CoinMain.h"
#include "runtime/services/LocalGameServices.h"
#include "runtime/store/SqliteStore.h"

namespace sufia::sim {

// board and field point into the session's loaded stage and are good only while it lives. next is
// the first input not yet applied, so a slice resumes where the last one stopped.
struct Rerun::State {
    Replay run;
    std::unique_ptr<Session> session;
    SufiaData* board = nullptr;
    CoinMain* field = nullptr;
    MoveCounts moves;
    std::size_t next = 0;
    std::int64_t end_us = 0;
};

Rerun::Rerun(const Replay& run, const Config& config) : s_(std::make_unique<State>()) {
    s_->run = run;
    s_->end_us = static_cast<std::int64_t>(run.seconds * 1e6);
    // A run refused here has no session, so step, progress and the destructor must all cope with a
    // null one.
    if (run.stage != "time") {
        error_ = "not a time-stage replay";
        done_ = true;
        return;
    }
    CurrentEngine made_beside(nullptr);  // the session's engine is in charge while it is made
    SqliteStore store = SqliteStore::in_memory();
    // The starting values go in before the session takes the store, so the stage loads with them.
    for (const auto& [k, v] : run.start) store.set(k, v);
    SessionSetup setup;
    setup.seed = run.seed;
    setup.config = config;
    s_->session = std::make_unique<Session>(std::move(store), std::move(setup));
    if (!s_->session->start("TimeGame")) {
        error_ = "the time stage is missing";
        done_ = true;
        return;
    }
    s_->board = s_->session->board();
    s_->field = s_->board ? s_->board->coinMain() : nullptr;
    if (!s_->board || !s_->field) {
        error_ = "the stage has no board or field";
        done_ = true;
        return;
    }
    // The moment the game reports the score: what a stored result claims.
    State* s = s_.get();
    // The hash is taken inside the callback because the rest of the frame could still change the
    // state; only the first call counts. The score stays 0 until step fills it in.
    s_->session->game_services().set_run_source([this, s]() -> std::optional<RunRecord> {
        if (!end_) end_ = ReportedEnd{0, hash_text(state_hash_of(s->session->engine(), *s->board, *s->field))};
        return std::nullopt;
    });
}

Rerun::~Rerun() {
    if (!s_->session) return;
    CurrentEngine in_charge(&s_->session->engine());
    // The callback holds this and the state, so it is removed before the session goes.
    s_->session->game_services().set_run_source({});
    s_->session.reset();
}

bool Rerun::step(int frames) {
    if (done_) return true;
    Engine& engine = s_->session->engine();
    CurrentEngine in_charge(&engine);
    const auto& inputs = s_->run.inputs;
    for (int f = 0; f < frames && !end_ && engine.now_us() < s_->end_us; ++f) {
        // Inputs must be in frame order: with frames 10, 10 and 12, frame 10 applies two and
        // leaves the third waiting.
        while (s_->next < inputs.size() && inputs[s_->next].frame <= engine.frame())
            apply_input(engine, *s_->board, inputs[s_->next++], s_->moves);
        engine.step_frame();
    }
    if (end_) {
        LocalGameServices& services = s_->session->game_services();
        const auto rows = services.best(engine.service_settings().leaderboard_id, 1);
        // With no leaderboard row, the board's own score stands in.
        end_->score = rows.empty() ? s_->board->TimesScore : rows.front().score;
        done_ = true;
    } else if (engine.now_us() >= s_->end_us) {
        done_ = true;
    }
    return done_;
}

double Rerun::progress() const {
    // The early return also prevents a division by zero; 30 s played of 120 s gives 0.25.
    if (done_ || !s_->session || s_->end_us <= 0) return 1.0;
    return std::clamp(static_cast<double>(s_->session->engine().now_us()) / static_cast<double>(s_->end_us), 0.0, 1.0);
}

const char* verdict_text(Verdict v) {
    switch (v) {
    case Verdict::Verified: return "verified";
    case Verdict::Rejected: return "rejected";
    case Verdict::OtherRules: return "other-rules";
    }
    return "rejected";
}

std::optional<Judgement> judge_before_rerun(const StoredReplay& stored, Replay& run) {
    Judgement j;
    // Checked before parsing, so a replay from other rules is never called unreadable.
    if (stored.rules_version != kRulesVersion) {
        j.verdict = Verdict::OtherRules;
        j.why = "played under rules version " + std::to_string(stored.rules_version) + ", this game has " +
                std::to_string(kRulesVersion);
        return j;
    }
    std::istringstream text(stored.replay);
    if (std::string err = parse_replay(text, run); !err.empty()) {
        j.why = "the replay is unreadable (" + err + ")";
        return j;
    }
    // A daily result claims its day's seed, on a day that has come.
    if (stored.board == "daily")
        if (std::string fault = daily_claim_fault(stored.day, run.seed, utc_day(std::time(nullptr))); !fault.empty()) {
            j.why = "a daily result, but " + fault;
            return j;
        }
    return std::nullopt;
}

Judgement judge_rerun(const StoredReplay& stored, const Rerun& rerun) {
    Judgement j;
    const auto& end = rerun.end();
    if (!end) {
        j.why = rerun.error().empty() ? "the replay never reaches a result" : rerun.error();
        return j;
    }
    j.score = end->score;
    j.state_hash = end->state_hash;
    // When both differ, the reason names the score.
    if (end->score != stored.score) {
        j.why = "the replay ends at " + std::to_string(end->score) + ", not " + std::to_string(stored.score);
    } else if (end->state_hash != stored.state_hash) {
        j.why = "the replay ends in state " + end->state_hash + ", not " + stored.state_hash;
    } else {
        j.verdict = Verdict::Verified;
        j.why = "score " + std::to_string(stored.score) + ", state " + stored.state_hash;
    }
    return j;
}

Judgement judge_replay(const StoredReplay& stored, const std::string& config_path) {
    Replay run;
    if (auto early = judge_before_rerun(stored, run)) return *early;
    Rerun rerun(run, load_config(config_path));
    // The slice size doesn't alter the outcome, since step tests for the end before every frame.
    while (!rerun.step(600)) {
    }
    return judge_rerun(stored, rerun);
}

}  // namespace sufia::sim
