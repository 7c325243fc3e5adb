/*
 * Joins the device's own score keeping to the online outbox. A report goes to the local services,
 * which call the result sink set in the constructor; the sink puts the run's record in the outbox
 * and keeps its row id. on_frame moves the network work on, and last_standing looks that row up
 * again to add a world rank and note to the local standing.
 */
#include "runtime/services/OnlineGameServices.h"

namespace sufia {

OnlineGameServices::OnlineGameServices(LocalGameServices& local, std::unique_ptr<OnlineScores> scores)
    : local_(local), scores_(std::move(scores)) {
    // The local services take each report's record once; the outbox gets that same record.
    local_.set_result_sink([this](std::int64_t score, const RunRecord& run) {
        if (const std::int64_t id = scores_->add_result(board_of(run), run.play, run.rules_version, score,
                                                        run.state_hash, run.replay))
            last_result_ = id;
    });
}

// The sink captures this object, and local_ is only referenced, so it can live on; without the
// reset a later report would call into a destroyed object.
OnlineGameServices::~OnlineGameServices() { local_.set_result_sink({}); }

std::string OnlineGameServices::board_of(const RunRecord& run) {
    return run.daily_day.empty() ? "time" : "daily-" + run.daily_day;
}

void OnlineGameServices::report_score(std::int64_t score, std::string_view leaderboard_id, ServiceCallback done) {
    local_.report_score(score, leaderboard_id, std::move(done));
}

void OnlineGameServices::show_leaderboard() {
    local_.show_leaderboard();
    scores_->refresh_board("time");
}

Standing OnlineGameServices::last_standing() const {
    Standing s = local_.last_standing();
    if (!last_result_) return s;
    for (const OutboxEntry& e : scores_->outbox()) {
        if (e.id != last_result_) continue;
        if (e.status == "verified") {
            s.world_rank = e.rank;
            // Rank 0 means there is none to show: the row's note then gives the reason, and the
            // last text is used when the note is empty too.
            s.world_note = e.rank            ? "\u2713 verified online, world rank " + std::to_string(e.rank)
                           : !e.note.empty() ? "\u2713 verified online, " + e.note
                                             : "\u2713 verified online (your best stands)";
        } else if (e.status == "pending") {
            s.world_note = "sent: the server is re-running it";
        } else if (e.status == "waiting") {
            s.world_note = scores_->reachable() ? "waiting to be sent" : "offline: kept here, sent later";
        } else if (e.status == "local") {
            s.world_note = "played offline: ranked on this device only";
        } else if (e.status == "other-rules") {
            s.world_note = "\u2717 not ranked online: played under other rules";
        } else {
            s.world_note = "\u2717 not ranked online: " + e.note;
        }
    }
    return s;
}

void OnlineGameServices::on_frame(std::int64_t /*now_us*/) { scores_->poll(); }

}  // namespace sufia
