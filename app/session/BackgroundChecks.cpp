/*
 * Each call of work() steps the re-run held in rerun_ until the budget is spent, asking next_job()
 * for one when there is none. Results that can be judged without playing get their verdict inside
 * next_job(). A finished re-run is judged against the row kept in job_, and both are dropped
 * before the next fetch.
 */
#include "app/session/BackgroundChecks.h"

#include "app/session/Rerun.h"
#include "runtime/services/LocalGameServices.h"

namespace sufia {

struct BackgroundChecks::Job {
    StoredReplay stored;
};

BackgroundChecks::BackgroundChecks(LocalGameServices& services, Config config)
    : services_(services), config_(std::move(config)) {}

BackgroundChecks::~BackgroundChecks() = default;

void BackgroundChecks::next_job() {
    // A new report brings a new row: look again only when the services took one.
    const std::int64_t reports = services_.reports_taken();
    if (idle_ && reports == looked_at_changes_) return;
    looked_at_changes_ = reports;
    idle_ = true;
    // Relies on set_verdict() taking the row out of what next_unchecked() returns; otherwise this
    // loop would judge the same row again without end.
    while (auto stored = services_.next_unchecked()) {
        sim::Replay run;
        if (auto early = sim::judge_before_rerun(*stored, run)) {
            services_.set_verdict(stored->id, sim::verdict_text(early->verdict));
            ++checked_;
            continue;
        }
        job_ = std::make_unique<Job>(Job{std::move(*stored)});
        rerun_ = std::make_unique<sim::Rerun>(run, config_);
        idle_ = false;
        return;
    }
}

void BackgroundChecks::work(std::chrono::microseconds budget) {
    if (budget.count() <= 0) return;
    const auto until = std::chrono::steady_clock::now() + budget;
    while (std::chrono::steady_clock::now() < until) {
        if (!rerun_) {
            next_job();
            if (!rerun_) return;
        }
        // A few frames at a time, so one slice stays well inside the budget.
        if (!rerun_->step(2)) continue;
        const sim::Judgement j = sim::judge_rerun(job_->stored, *rerun_);
        services_.set_verdict(job_->stored.id, sim::verdict_text(j.verdict));
        ++checked_;
        rerun_.reset();
        job_.reset();
    }
}

}  // namespace sufia
