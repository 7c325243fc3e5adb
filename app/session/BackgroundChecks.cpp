/*
 * Checks stored results again in slices of wall time: work() steps one replay until it is over,
 * writes its verdict, then asks next_job() for another. Results that can be judged without playing
 * get their verdict inside next_job() and never become a job. job_ and rerun_ are set and cleared
 * together, so rerun_ alone tells whether a check is under way.
 */
#include "app/session/BackgroundChecks.h"

#include "app/session/ReplayRun.h"
#include "runtime/services/LocalGameServices.h"

namespace sufia {

struct BackgroundChecks::Job {
    std::int64_t id = 0;
    sim::Claim claim;
};

BackgroundChecks::BackgroundChecks(LocalGameServices& services, Config config)
    : services_(services), config_(std::move(config)) {}

BackgroundChecks::~BackgroundChecks() = default;

void BackgroundChecks::next_job() {
    // A new report brings a new row: look again only when the services took one.
    const std::int64_t reports = services_.reports_taken();
    // idle_ starts false and is cleared when a job is found, so the first look and the one after a
    // finished job need no new report.
    if (idle_ && reports == looked_at_changes_) return;
    looked_at_changes_ = reports;
    idle_ = true;
    while (auto stored = services_.next_unchecked(sim::kMaxReplayBytes)) {
        const sim::Claim claim = sim::claim_of(*stored);
        sim::Replay run;
        if (auto early = sim::judge_before_run(claim, stored->replay, run)) {
            services_.set_verdict(stored->id, sim::verdict_text(early->verdict));
            ++checked_;
            continue;
        }
        job_ = std::make_unique<Job>(Job{stored->id, claim});
        rerun_ = std::make_unique<sim::ReplayRun>(std::move(run), config_, sim::ReplayRun::Beside::AnotherGame);
        idle_ = false;
        return;
    }
}

void BackgroundChecks::work(std::chrono::microseconds budget) {
    if (budget.count() <= 0) return;
    const auto until = std::chrono::steady_clock::now() + budget;
    // The clock is read only between steps, so a slice can overrun by one step or one look.
    while (std::chrono::steady_clock::now() < until) {
        if (!rerun_) {
            next_job();
            if (!rerun_) return;
        }
        // A few frames at a time, so one slice stays well inside the budget.
        if (!rerun_->step(2)) continue;
        services_.set_verdict(job_->id, sim::verdict_text(rerun_->judge(job_->claim).verdict));
        ++checked_;
        rerun_.reset();
        job_.reset();
    }
}

}  // namespace sufia
