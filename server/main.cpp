// sufia-server: the online leaderboard. With no options it serves 127.0.0.1:8080 from an
// SQLite database in its data folder and runs its own verification workers; with
// --database postgresql://... the same service runs on PostgreSQL; `sufia-server worker`
// runs workers only.

#include <CLI/CLI.hpp>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include "server/Api.h"
#include "server/BoardReads.h"
#include "server/Log.h"
#include "server/Worker.h"

using namespace sufia::server;

namespace {

// The first variable that is set and not empty wins, so an empty one counts as unset.
// SUFIA_SERVER_DATA_DIR is used as it stands, while XDG_DATA_HOME=/srv/data gives
// /srv/data/sufia-server. The last fallback is a relative path and so depends on the directory the
// server is started in.
std::string default_data_dir() {
    if (const char* d = std::getenv("SUFIA_SERVER_DATA_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/sufia-server";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/sufia-server";
    return "sufia-server-data";
}

// Resolves the running binary, so that workers execute the same program without a PATH lookup. If
// the link cannot be read, the /proc path itself is returned, which execv can still follow in a
// forked child.
std::string self_path() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("/proc/self/exe") : p.string();
}

bool make_data_dir(const std::string& dir) {
    std::error_code ec;
    // The error code only keeps this call from throwing; the stat below decides, so a folder that
    // already exists is fine.
    std::filesystem::create_directories(dir, ec);
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // Runs at each start, so wider permissions set by hand on a folder of this user are narrowed
    // to the owner again. A folder owned by someone else keeps its mode and is still accepted.
    if (st.st_uid == ::getuid()) ::chmod(dir.c_str(), 0700);
    return true;
}

// Starts this binary again as `sufia-server worker` and returns the pid to the caller. The
// argument array is built before the fork because main also calls this while the HTTP thread runs:
// after such a fork the child may only make async-signal-safe calls until execv. It leaves through
// _exit, so that it neither runs the server's exit handlers nor flushes its copied buffers. The
// child inherits the environment, so main must have finished editing that before the first call.
pid_t spawn_worker(const std::string& self, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("sufia-server"));
    argv.push_back(const_cast<char*>("worker"));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A worker whose server is gone (even by kill -9) releases its job and leaves.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The death signal covers only a parent that dies after prctl. If the server went away
        // between the fork and that call, the child already has another parent, and this
        // comparison catches it.
        if (::getppid() != parent) ::_exit(0);
        ::execv(self.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

// Options understood both by the server and by its worker subcommand. main holds one instance for
// each parser and then works with just one of them.
struct Common {
    std::string data_dir = default_data_dir();
    // Empty means not given on the command line; main then tries SUFIA_DATABASE_URL.
    std::string database;
    WorkerOptions worker;
};

// The parser keeps references to the fields of c and writes them during parse, so c must outlive
// the app and stay where it is. An option added here must also go into the argument list main
// builds for its workers, or those run with the default.
void add_worker_options(CLI::App& app, Common& c) {
    app.add_option("--data-dir", c.data_dir,
                   "Folder of the embedded database (default: $SUFIA_SERVER_DATA_DIR, "
                   "else $XDG_DATA_HOME/sufia-server)");
    app.add_option("--database", c.database,
                   "postgresql://... or sqlite:PATH (default: $SUFIA_DATABASE_URL, else SQLite in the data folder)");
    app.add_option("--lease-seconds", c.worker.lease_seconds, "How long a worker holds a job without renewing it")
        ->check(CLI::Range(2, 3600));
    app.add_option("--rerun-cpu-seconds", c.worker.cpu_seconds, "CPU time of one re-run")->check(CLI::Range(1, 7200));
    app.add_option("--rerun-wall-seconds", c.worker.wall_seconds, "Wall time of one re-run")->check(CLI::Range(1, 7200));
    app.add_option("--rerun-memory-mb", c.worker.memory_mb, "Memory of one re-run")->check(CLI::Range(64, 65536));
    app.add_option("--rerun-attempts", c.worker.max_attempts,
                   "Re-runs of one result (a crash, a time-out or running out of memory uses one); then it is rejected")
        ->check(CLI::Range(1, 100));
    app.add_option("--rerun-retry-seconds", c.worker.retry_seconds,
                   "Wait after a failed re-run before it is tried again, doubled each time (at most 600)")
        ->check(CLI::Range(1, 600));
    app.add_option("--poll-ms", c.worker.poll_ms, "How often an idle worker looks for work")->check(CLI::Range(10, 60000));
}

}  // namespace

// Runs in a fixed order: parse, settle the database, migrate, then either become a worker or check
// the serving options, bind, start the workers and serve until a stop is asked for. Wrong options
// or settings end with 2, a database that stays away or a failed bind with 1.
int main(int argc, char** argv) {
    CLI::App app{"sufia-server: the online leaderboard, re-running every replay"};
    app.set_version_flag("--version", "sufia-server " SUFIA_VERSION);
    Common common;
    std::string listen = "127.0.0.1:8080", metrics_listen;
    std::string admin_secret_file;
    std::string read_database;
    double read_max_lag = 2.0;
    // -1 stands for "not given" and cannot be typed, since the range check starts at 0. 0 is a
    // real choice: this server then starts no workers of its own.
    int workers = -1;
    int db_connections = 32;
    ApiOptions api;
    add_worker_options(app, common);
    app.add_option("--listen", listen, "HOST:PORT to serve on (port 0: any free port, logged)");
    app.add_option("--metrics-listen", metrics_listen,
                   "HOST:PORT to serve /metrics and /healthz on, apart from the API (then /metrics is not on --listen)");
    app.add_option("--admin-secret-file", admin_secret_file,
                   "File holding the secret of the review listing (/v1/admin/...; default: $SUFIA_ADMIN_SECRET; "
                   "neither: closed)");
    app.add_option("--read-database", read_database,
                   "postgresql://... of a read replica for result and board reads (default: $SUFIA_READ_DATABASE_URL; "
                   "neither: the primary)");
    app.add_option("--read-max-lag-seconds", read_max_lag,
                   "Reads go to the primary while the replica is further behind than this")
        ->capture_default_str()
        ->check(CLI::Range(0.25, 3600.0));
    app.add_option("--daily-pace", api.daily_pace,
                   "Share of a daily's length that must pass between its ticket (or the account's creation) and its "
                   "post (0: no check)")
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--workers", workers, "Verification worker processes (default: a quarter of the cores, 1 to 4)")
        ->check(CLI::Range(0, 256));
    app.add_option("--threads", api.threads, "Requests served at once (idle connections hold no thread)")
        ->check(CLI::Range(1, 4096));
    app.add_option("--db-connections", db_connections, "Database connections the request threads share")
        ->check(CLI::Range(1, 1000));
    app.add_option("--cors-origin", api.cors_origins, "A page origin allowed to call from a browser (repeatable)");
    app.add_flag("--trust-proxy", api.trust_proxy,
                 "Take the client address from the last hop of X-Forwarded-For (only behind a proxy that sets it)");
    app.add_option("--idle-seconds", api.idle_seconds, "A kept-alive connection left idle this long is closed")
        ->capture_default_str()
        ->check(CLI::Range(1, 3600));
    app.add_option("--request-seconds", api.request_seconds,
                   "A request's headers and body must arrive within this, from its first byte (else 408)")
        ->capture_default_str()
        ->check(CLI::Range(1, 3600));
    app.add_option("--connections-per-address", api.connections_per_address,
                   "Open connections from one address at once (behind a proxy: from the proxy)")
        ->capture_default_str()
        ->check(CLI::Range(1, 1'000'000));
    app.add_option("--play-seconds", api.play_seconds, "How long a handed-out seed may be played")
        ->check(CLI::Range(1, 86400));
    app.add_option("--queue-max", api.queue_max, "Pending results beyond which new ones are asked to wait")
        ->check(CLI::Range(1, 1'000'000'000));
    app.add_option("--rate-per-address", api.address_rate, "Requests a second per address")->check(CLI::Range(0.01, 1e6));
    app.add_option("--burst-per-address", api.address_burst, "Requests at once per address")->check(CLI::Range(1.0, 1e6));
    app.add_option("--rate-per-player", api.player_rate, "Plays and results a second per player")
        ->check(CLI::Range(0.01, 1e6));
    app.add_option("--burst-per-player", api.player_burst, "Plays and results at once per player")
        ->check(CLI::Range(1.0, 1e6));
    app.add_option("--signups-per-address", api.signup_rate, "New players a second per address")
        ->check(CLI::Range(0.001, 1e6));
    app.add_option("--signup-burst", api.signup_burst, "New players at once per address")->check(CLI::Range(1.0, 1e6));

    CLI::App* worker = app.add_subcommand("worker", "Run verification workers only");
    Common worker_common;
    add_worker_options(*worker, worker_common);
    CLI::App* rerun = app.add_subcommand("rerun", "Re-run one replay from stdin (used by the workers)");
    rerun->group("");  // not for people
    std::string claim;
    rerun->add_option("--claim", claim, "What the result claims: rules version, score and state hash")->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit prints the help, the version or the error. It returns 0 for --help and --version;
        // every other parser code is folded into 2.
        return app.exit(e) == 0 ? 0 : 2;
    }

    // A re-run child leaves here, before this function opens a database or writes a log line.
    if (*rerun) return run_rerun_child(claim);
    const bool worker_only = static_cast<bool>(*worker);
    // Options typed before the word `worker` land in common and are not read in worker mode; those
    // after it land in worker_common.
    Common& c = worker_only ? worker_common : common;
    c.worker.self = self_path();
    if (c.database.empty())
        if (const char* env = std::getenv("SUFIA_DATABASE_URL")) c.database = env;
    set_log_role(worker_only ? "worker" : "api");

    DbTarget target;
    try {
        target = parse_db_target(c.database, c.data_dir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sufia-server: %s\n", e.what());
        return 2;
    }
    if (target.dialect == Dialect::Sqlite) {
        // The data folder is made when it is missing; a database named with sqlite:PATH
        // elsewhere must lie in a folder that exists (a mistyped path makes no folders).
        const std::string folder = std::filesystem::path(target.where).parent_path().string();
        // True for a sqlite:PATH whose folder is not the data folder. The comparison is on the
        // text of the paths, without following links: with a data folder of /srv/s, a database
        // folder of /srv/x/../s counts as the same.
        const bool named = c.database.rfind("sqlite:", 0) == 0 && c.database != "sqlite:" &&
                           std::filesystem::path(folder).lexically_normal() !=
                               std::filesystem::path(c.data_dir).lexically_normal();
        struct stat st {};
        // A bare file name has an empty parent path, on which stat would fail, so the current
        // directory is checked instead.
        if (named ? (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                  : !make_data_dir(folder)) {
            std::fprintf(stderr, "sufia-server: the folder of the database %s does not exist or is not a folder\n",
                         target.where.c_str());
            return 2;
        }
    }
    // Locals are destroyed in reverse order, so the pool outlives the service, the board reads and
    // the server built on it below.
    Pool pool(target, worker_only ? 2 : static_cast<std::size_t>(db_connections));
    Service service(pool);
    // The database may still be starting (a service manager starts both at once).
    Migrated schema;
    // Attempts 0 to 30 make 31 tries with a one-second wait between them, so the start gives up
    // after about 30 s plus the time the tries take. Only the first failure is logged as a
    // warning.
    for (int attempt = 0;; ++attempt) {
        try {
            schema = service.migrate();
            break;
        } catch (const DbMisconfigured& e) {
            // No wait helps a database that does not exist: one line, at once.
            std::fprintf(stderr, "sufia-server: %s\n", e.what());
            return 2;
        } catch (const std::exception& e) {
            if (attempt == 30 || stop_requested()) {
                log_event("error", "database_unavailable", {{"what", e.what()}});
                return 1;
            }
            if (attempt == 0) log_event("warn", "waiting_for_database", {{"what", e.what()}});
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
    log_event("info", "database",
              {{"kind", target.dialect == Dialect::Postgres ? "postgresql" : "sqlite"},
               {"where", redact_url(target.where)},
               {"schema_version", schema.to}});
    if (schema.from != schema.to) log_event("info", "schema_migrated", {{"from", schema.from}, {"to", schema.to}});
    // Worker mode ends here; none of the serving options below are looked at.
    if (worker_only) return run_worker(service, c.worker);

    // Splits at the last colon, so an IPv6 host keeps its own: [::1]:8080 gives the host [::1],
    // brackets included, and port 8080. A port that is missing, not a number or too large for an
    // int makes stoi throw, which becomes false.
    auto host_port = [](const std::string& text, std::string& host, int& port) {
        const auto colon = text.rfind(':');
        if (colon == std::string::npos) return false;
        host = text.substr(0, colon);
        try {
            port = std::stoi(text.substr(colon + 1));
        } catch (...) {
            return false;
        }
        return port >= 0 && port <= 65535;
    };
    if (!host_port(listen, api.host, api.port)) {
        std::fprintf(stderr, "sufia-server: --listen must be HOST:PORT\n");
        return 2;
    }
    if (!metrics_listen.empty() && !host_port(metrics_listen, api.metrics_host, api.metrics_port)) {
        std::fprintf(stderr, "sufia-server: --metrics-listen must be HOST:PORT\n");
        return 2;
    }
    // The file wins over the environment variable, and only its first line is read. A completely
    // empty file makes getline fail and stops the start, rather than leaving the listing closed
    // unnoticed.
    if (!admin_secret_file.empty()) {
        std::ifstream in(admin_secret_file);
        if (!in || !std::getline(in, api.admin_secret)) {
            std::fprintf(stderr, "sufia-server: cannot read the secret in %s\n", admin_secret_file.c_str());
            return 2;
        }
    } else if (const char* env = std::getenv("SUFIA_ADMIN_SECRET")) {
        api.admin_secret = env;
    }
    // Drops trailing blanks such as the carriage return of a CRLF file. The cast matters: isspace
    // is undefined for a negative char.
    while (!api.admin_secret.empty() && std::isspace(static_cast<unsigned char>(api.admin_secret.back())))
        api.admin_secret.pop_back();
    // The length counts after trimming. An empty secret passes, as it means none was set.
    if (!api.admin_secret.empty() && api.admin_secret.size() < 16) {
        std::fprintf(stderr, "sufia-server: the review secret must be at least 16 characters\n");
        return 2;
    }
    // The workers need no secret: it stays out of their environment.
    ::unsetenv("SUFIA_ADMIN_SECRET");
    // Integer division, then the limits: 2 cores give 0 and so 1 worker, 12 give 3, 64 give 16 and
    // so 4. An unknown core count is reported as 0 and also gives 1.
    if (workers < 0) workers = static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 4, 1u, 4u));

    // The workers get the database through the environment, so a password in the URL never
    // shows in the process list.
    ::setenv("SUFIA_DATABASE_URL", c.database.empty() ? ("sqlite:" + target.where).c_str() : c.database.c_str(), 1);
    // Read back by add_worker_options in each worker, and reused when a dead one is replaced. The
    // database is left out on purpose, since it travels in the environment.
    std::vector<std::string> wargs = {"--data-dir",
                                      c.data_dir,
                                      "--lease-seconds",
                                      std::to_string(c.worker.lease_seconds),
                                      "--rerun-cpu-seconds",
                                      std::to_string(c.worker.cpu_seconds),
                                      "--rerun-wall-seconds",
                                      std::to_string(c.worker.wall_seconds),
                                      "--rerun-memory-mb",
                                      std::to_string(c.worker.memory_mb),
                                      "--rerun-attempts",
                                      std::to_string(c.worker.max_attempts),
                                      "--rerun-retry-seconds",
                                      std::to_string(c.worker.retry_seconds),
                                      "--poll-ms",
                                      std::to_string(c.worker.poll_ms)};
    if (read_database.empty())
        if (const char* env = std::getenv("SUFIA_READ_DATABASE_URL")) read_database = env;
    ::unsetenv("SUFIA_READ_DATABASE_URL");  // the workers never read from the replica
    std::unique_ptr<BoardReads> boards;
    if (!read_database.empty()) {
        DbTarget replica;
        try {
            replica = parse_db_target(read_database, c.data_dir);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "sufia-server: %s\n", e.what());
            return 2;
        }
        // Both sides must be PostgreSQL: a replica given beside an SQLite database stops the start
        // instead of being ignored.
        if (replica.dialect != Dialect::Postgres || target.dialect != Dialect::Postgres) {
            std::fprintf(stderr, "sufia-server: --read-database is a PostgreSQL replica of a PostgreSQL --database\n");
            return 2;
        }
        boards = std::make_unique<BoardReads>(service, pool, target, replica, static_cast<std::size_t>(db_connections),
                                              read_max_lag);
        // A plain pointer; boards keeps the ownership and is declared before the server, so it is
        // destroyed after it. While this is null, a result is read through the service.
        api.boards = boards.get();
        log_event("info", "read_database", {{"where", redact_url(replica.where)}, {"max_lag_seconds", read_max_lag}});
    }
    install_stop_handlers();
    Api server(service, api);
    // Binding comes before the first fork, so a port already in use ends the start without leaving
    // workers behind.
    if (!server.bind()) return 1;
    std::map<pid_t, int> children;
    for (int i = 0; i < workers; ++i) children[spawn_worker(c.worker.self, wargs)] = i;
    // Serving gets its own thread, which leaves this one free to watch the workers and the stop
    // request.
    std::thread http([&] { server.serve(); });
    log_event("info", "serving", {{"workers", workers}});
    while (!stop_requested()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        int status = 0;
        // WNOHANG gives 0 when no child has ended and -1 when there are none; both end the loop.
        // Workers that died together are thus all handled in one pass.
        for (pid_t pid; (pid = ::waitpid(-1, &status, WNOHANG)) > 0;) {
            if (!children.count(pid)) continue;
            children.erase(pid);
            // A Ctrl-C in a terminal reaches the workers as well, so one that ends during a stop
            // is neither reported as dead nor replaced.
            if (stop_requested()) break;
            // The status is the raw wait word, not the exit code: a failed execv (exit 127) shows
            // as 32512, a SIGKILL as 9.
            log_event("warn", "worker_died", {{"worker_pid", pid}, {"status", status}});
            // Keeps a worker that fails at once from being restarted in a tight loop: at most
            // about two restarts a second.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            children[spawn_worker(c.worker.self, wargs)] = 0;
        }
    }
    log_event("info", "stopping");
    // Requests end first: stop lets serve return, join waits for that, and only then are the
    // workers told to leave.
    server.stop();
    http.join();
    for (const auto& [pid, n] : children) ::kill(pid, SIGTERM);
    // Workers release their jobs and leave; one that hangs is ended after 30 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Ends early once every worker is collected. It sleeps only when nothing was there to collect,
    // so workers already gone cost no wait.
    while (!children.empty() && std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t pid = ::waitpid(-1, &status, WNOHANG);
        if (pid > 0) children.erase(pid);
        else std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Only workers not yet collected are still in the map. The system keeps their pids reserved
    // until then, so no unrelated process can be hit.
    for (const auto& [pid, n] : children) ::kill(pid, SIGKILL);
    log_event("info", "stopped");
    return 0;
}
