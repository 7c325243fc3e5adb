#include "server/Worker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <thread>

#include "runtime/online/OnlineApi.h"
#include "server/Log.h"
#include "server/Rerun.h"

namespace sufia::server {

namespace {

volatile std::sig_atomic_t stop_flag = 0;

void on_stop(int) { stop_flag = 1; }

std::int64_t unix_now() { return static_cast<std::int64_t>(std::time(nullptr)); }

double steady_s() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

struct ChildEnd {
    // NotStarted: the child could not be made or run (the worker's fault, not the replay's).
    enum class How { Done, Failed, NotStarted, Stopped, LeaseLost } how = How::Failed;
    std::string output;
    std::string why;  // what went wrong with a failed re-run, for the result's reason
};

// Starts `self rerun` with the limits, feeds it the replay and waits for its line, renewing
// the lease meanwhile.
ChildEnd run_child(Service& service, const Job& job, const WorkerOptions& opt) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return {ChildEnd::How::NotStarted, {}, {}};
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return {ChildEnd::How::NotStarted, {}, {}};
    }
    // Made before the fork: the child only execs.
    std::string claim = claim_argument({job.rules_version, job.score, job.state_hash});
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
        return {ChildEnd::How::NotStarted, {}, {}};
    }
    if (pid == 0) {
        // The child: dies with its worker, and cannot outgrow its limits.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        // The game's own notes (a missing settings file) would break the worker's JSON log lines.
        if (const int null = ::open("/dev/null", O_WRONLY); null >= 0) ::dup2(null, 2);
        rlimit cpu{static_cast<rlim_t>(opt.cpu_seconds), static_cast<rlim_t>(opt.cpu_seconds + 5)};
        ::setrlimit(RLIMIT_CPU, &cpu);
#if !defined(__SANITIZE_ADDRESS__)
        // The address sanitizer reserves terabytes of address space; elsewhere the cap holds.
        rlimit mem{static_cast<rlim_t>(opt.memory_mb) << 20, static_cast<rlim_t>(opt.memory_mb) << 20};
        ::setrlimit(RLIMIT_AS, &mem);
#endif
        rlimit core{0, 0};
        ::setrlimit(RLIMIT_CORE, &core);
        char* const argv[] = {const_cast<char*>("sufia-server"), const_cast<char*>("rerun"), claim.data(), nullptr};
        ::execv(opt.self.c_str(), argv);
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // The child reads the whole replay before it starts, so writing it all first cannot stall.
    std::size_t sent = 0;
    ::signal(SIGPIPE, SIG_IGN);
    while (sent < job.replay.size()) {
        const ssize_t n = ::write(in[1], job.replay.data() + sent, job.replay.size() - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    ::close(in[1]);

    ChildEnd end;
    end.why = "the re-run ended without an answer";
    const double started = steady_s();
    double renewed = started;
    bool eof = false;
    while (!eof) {
        if (stop_flag) {
            end.how = ChildEnd::How::Stopped;
            break;
        }
        const double now = steady_s();
        if (now - started > opt.wall_seconds) {
            end.how = ChildEnd::How::Failed;
            end.why = "the re-run went past its wall-clock limit";
            break;
        }
        if (now - renewed > static_cast<double>(opt.lease_seconds) / 3) {
            try {
                if (!service.renew(job, unix_now() + opt.lease_seconds)) {
                    end.how = ChildEnd::How::LeaseLost;
                    break;
                }
                renewed = now;
            } catch (const std::exception& e) {
                // The database is away for a moment; the lease has some time left.
                log_event("warn", "lease_renewal_failed", {{"result", job.result_id}, {"what", e.what()}});
                renewed = now - static_cast<double>(opt.lease_seconds) / 6;
            }
        }
        pollfd p{out[0], POLLIN, 0};
        const int r = ::poll(&p, 1, 200);
        if (r > 0) {
            char buf[4096];
            const ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n > 0 && end.output.size() < 64 * 1024) end.output.append(buf, static_cast<std::size_t>(n));
            else if (n == 0) eof = true;
            else if (n < 0 && errno != EINTR) eof = true;
        }
    }
    ::close(out[0]);
    if (!eof) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!eof) return end;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) end.how = ChildEnd::How::Done;
    else if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))
        end.why = "the re-run went past its CPU limit";
    else if (WIFEXITED(status) && WEXITSTATUS(status) == 3) end.why = "the re-run ran out of memory";
    else if (WIFEXITED(status) && WEXITSTATUS(status) == 127) end.how = ChildEnd::How::NotStarted;
    else if (WIFSIGNALED(status)) end.why = "the re-run crashed (signal " + std::to_string(WTERMSIG(status)) + ")";
    else end.why = "the re-run exited with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return end;
}

// The wait before a failed job may be leased again: doubling from the base with each attempt,
// at most ten minutes, so a job that keeps failing costs a worker less and less often.
std::int64_t retry_delay(const WorkerOptions& opt, int attempts) {
    const int doublings = std::clamp(attempts - 1, 0, 16);
    return std::min<std::int64_t>(600, static_cast<std::int64_t>(opt.retry_seconds) << doublings);
}

// One job from lease to verdict.
void work_on(Service& service, const Job& job, const WorkerOptions& opt) {
    const double t0 = steady_s();
    auto write = [&](const Verdict& v) {
        const bool written = service.finish(job, v.status, v.why, v.score, v.state_hash, unix_now());
        log_event("info", written ? "verdict" : "verdict_dropped",
                  {{"result", job.result_id}, {"verdict", v.status}, {"why", v.why}, {"seconds", steady_s() - t0}});
    };
    // Every lease is an attempt: a re-run that crashed, hung, ran out of memory or died with
    // its worker used one. Past the limit the result is rejected with the last failure.
    if (job.attempts > opt.max_attempts)
        return write(rejected("the re-run failed " + std::to_string(opt.max_attempts) + " times" +
                              (job.last_failure.empty() ? std::string() : " (last: " + job.last_failure + ")")));
    ChildEnd end = run_child(service, job, opt);
    if (end.how == ChildEnd::How::Stopped) {
        service.release(job);
        log_event("info", "job_released", {{"result", job.result_id}});
        return;
    }
    if (end.how == ChildEnd::How::NotStarted) {
        // A worker that cannot start its re-runs (a broken install) must not use up the
        // attempts of every result it leases: the job goes back as it was.
        service.release(job);
        log_event("error", "rerun_cannot_start", {{"result", job.result_id}, {"self", opt.self}});
        std::this_thread::sleep_for(std::chrono::seconds(5));
        return;
    }
    if (end.how == ChildEnd::How::LeaseLost) {
        log_event("warn", "lease_lost", {{"result", job.result_id}});
        return;
    }
    // The verdict is the game's, as the child judged it; the worker only writes it.
    std::optional<Verdict> judged;
    if (end.how == ChildEnd::How::Done) {
        judged = read_answer(end.output);
        if (!judged) {
            end.how = ChildEnd::How::Failed;
            end.why = "the re-run's answer could not be read";
        }
    }
    if (end.how == ChildEnd::How::Failed) {
        if (job.attempts >= opt.max_attempts)
            return write(rejected("the re-run failed " + std::to_string(job.attempts) + " times (last: " + end.why + ")"));
        // Tried again later, behind every job with fewer attempts, so it blocks no other.
        const std::int64_t delay = retry_delay(opt, job.attempts);
        service.retry_later(job, end.why, unix_now() + delay);
        log_event("error", "rerun_failed",
                  {{"result", job.result_id}, {"attempt", job.attempts}, {"why", end.why}, {"retry_in", delay}});
        return;
    }
    write(*judged);
}

}  // namespace

bool stop_requested() { return stop_flag != 0; }

void install_stop_handlers() {
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

int run_worker(Service& service, const WorkerOptions& opt) {
    install_stop_handlers();
    log_event("info", "worker_started");
    double last_error_log = 0;
    while (!stop_flag) {
        std::optional<Job> job;
        try {
            job = service.lease(unix_now(), opt.lease_seconds);
        } catch (const std::exception& e) {
            // The database is away: say so now and then, and keep trying.
            if (steady_s() - last_error_log > 10) {
                log_event("warn", "database_unavailable", {{"what", e.what()}});
                last_error_log = steady_s();
            }
            std::this_thread::sleep_for(std::chrono::seconds(1));
            continue;
        }
        if (!job) {
            for (int waited = 0; waited < opt.poll_ms && !stop_flag; waited += 50)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        try {
            work_on(service, *job, opt);
        } catch (const std::exception& e) {
            // The verdict could not be written (the database went away): the lease runs out
            // and the job is taken again.
            log_event("warn", "verdict_not_written", {{"result", job->result_id}, {"what", e.what()}});
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
    log_event("info", "worker_stopped");
    return 0;
}

int run_rerun_child(const std::string& claim_text) {
    const std::optional<Claim> claim = read_claim(claim_text);
    if (!claim) return 2;  // not started by a worker
    // At most the largest replay the API takes (and a byte more, to know it is over), read in
    // bounded memory.
    std::string text;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(0, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > online::kMaxReplayBytes) {
            std::printf("%s\n", answer_line(too_large(online::kMaxReplayBytes)).c_str());
            return 0;
        }
    }
    try {
#ifdef SUFIA_SERVER_TEST_HOOKS
        // Test builds only: a marker file named after the replay's seed makes this re-run
        // crash, hang or run out of memory (as the allocator says it), so the tests can show
        // what a poison job does to the queue.
        if (const char* dir = std::getenv("SUFIA_TEST_RERUN_FAULTS"); dir && *dir) {
            const std::string base = std::string(dir) + "/" + std::to_string(read_header(text).seed);
            if (::access((base + ".crash").c_str(), F_OK) == 0) ::raise(SIGSEGV);
            if (::access((base + ".oom").c_str(), F_OK) == 0) throw std::bad_alloc();
            if (::access((base + ".hang").c_str(), F_OK) == 0)
                for (;;) ::pause();
        }
#endif
        std::printf("%s\n", answer_line(judge(*claim, text)).c_str());
        std::fflush(stdout);
        return 0;
    } catch (const std::bad_alloc&) {
        return 3;
    }
}

}  // namespace sufia::server
