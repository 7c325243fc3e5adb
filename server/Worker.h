#pragma once
// A verification worker: leases one pending result at a time from the database, has its replay
// re-run and judged by the game (server/Rerun.h) in a child process of its own (the field's
// game-wide flags are process-wide, and a child can be held to limits of CPU time, memory and
// wall time whatever the replay says), and writes the child's verdict once. SIGTERM ends it
// after it has released its job.

#include <cstdint>
#include <string>

#include "server/Service.h"

namespace sufia::server {

struct WorkerOptions {
    std::int64_t lease_seconds = 60;  // renewed every third of it while a re-run goes on
    int cpu_seconds = 600;            // a re-run's CPU time (a time stage takes 15-30 s)
    int wall_seconds = 900;
    int memory_mb = 2048;
    int poll_ms = 500;       // how often an idle worker looks for work
    int max_attempts = 5;    // leases of one job (each failed re-run uses one); then it is rejected
    int retry_seconds = 30;  // the wait after a failed re-run, doubled with each attempt
    std::string self;        // this program, to start the re-run children
};

// Runs until SIGTERM or SIGINT; returns the exit code.
int run_worker(Service& service, const WorkerOptions& opt);

// The child's side (`sufia-server rerun --claim=...`): a replay on stdin, re-run and judged
// against the claim by the game; its verdict on one JSON line on stdout.
int run_rerun_child(const std::string& claim);

// Asks a running worker or API process to stop (set by the signal handlers).
bool stop_requested();
void install_stop_handlers();

}  // namespace sufia::server
