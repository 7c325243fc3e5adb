#pragma once
// The real parts the server's tests run on: a temporary folder, a PostgreSQL cluster of its
// own (initdb and pg_ctl from the Debian package, as `nobody` when the tests run as root),
// the sufia-server binary on a loopback port, and HTTP calls to it.

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/sim/Replay.h"

namespace sufia::server::test {

using json = nlohmann::json;

// The JSON log lines of a file that are of one event.
inline std::vector<json> log_events(const std::string& text, const std::string& event) {
    std::vector<json> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // With exceptions off, a line that is not JSON, such as one still being written, parses to
        // a discarded value and is_object() skips it.
        json j = json::parse(line, nullptr, false);
        if (j.is_object() && j.value("event", "") == event) out.push_back(std::move(j));
    }
    return out;
}

// A file that cannot be opened gives an empty string, so a log can be polled before it exists.
inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a program to its end; returns its exit code, its stdout in `out`.
inline int run(const std::vector<std::string>& argv, std::string* out = nullptr) {
    int pipefd[2];
    if (::pipe(pipefd) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipefd[1], 1);
        ::close(pipefd[0]);
        ::close(pipefd[1]);
        // exec wants an array of pointers ended by a null. The pointers refer to the strings in
        // argv, which stay alive until the exec replaces the process.
        std::vector<char*> a;
        for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        ::execvp(a[0], a.data());
        ::_exit(127);
    }
    ::close(pipefd[1]);
    std::string text;
    char buf[4096];
    // Reads to end-of-file before waiting, since a child with more output than the pipe holds
    // would block for ever. End-of-file comes only when every copy of the write end is closed, so
    // a background process that kept the child's stdout would hold this loop open.
    for (ssize_t n; (n = ::read(pipefd[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(pipefd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (out) *out = text;
    // 127 also stands for a program that could not be started; -1 covers a child ended by a
    // signal. Only stdout is captured, stderr goes to the test's own.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct TempDir {
    std::string path;
    // mkdtemp writes the chosen name over the X's, so the template must be a writable array. The
    // folder is open to its owner only, which is why PgCluster has to hand it over when it changes
    // user.
    TempDir() {
        char tmpl[] = "/tmp/sufia-server-test-XXXXXX";
        if (!::mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
        path = tmpl;
    }
    ~TempDir() {
        // The error code form keeps a failed removal from throwing out of a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// A PostgreSQL 15 cluster in a temporary folder, reached on a Unix socket in that folder
// only (no TCP port to collide with anything).
class PgCluster {
public:
    PgCluster() {
        const std::string bin = "/usr/lib/postgresql/15/bin/";
        if (::geteuid() == 0) {
            // PostgreSQL refuses to run as root: the cluster belongs to nobody.
            const passwd* pw = ::getpwnam("nobody");
            if (!pw) throw std::runtime_error("no user nobody to run PostgreSQL as");
            if (::chown(dir_.path.c_str(), pw->pw_uid, pw->pw_gid) != 0) throw std::runtime_error("chown failed");
            // Put in front of each PostgreSQL command; it stays empty when the tests are not run
            // as root.
            as_ = {"runuser", "-u", "nobody", "--"};
        }
        std::vector<std::string> init = as_;
        // "trust" lets connections in without a password, and skipping the sync is fine for data
        // that is thrown away. The C locale and UTF8 keep sorting and encoding independent of the
        // machine.
        for (std::string s : {bin + "initdb", std::string("-D"), data(), std::string("-U"), std::string("sufia"),
                              std::string("-A"), std::string("trust"), std::string("--no-sync"), std::string("-E"),
                              std::string("UTF8"), std::string("--locale=C")})
            init.push_back(s);
        std::string out;
        if (run(init, &out) != 0) throw std::runtime_error("initdb failed: " + out);
        start();
    }
    // The body runs before dir_ is destroyed, so the database has stopped by the time its folder
    // is removed. "immediate" skips the orderly shutdown.
    ~PgCluster() { stop("immediate"); }

    // Can be called again after stop(): the data folder is kept, so a test can restart the
    // database with its contents. -w waits until the server is up, for at most the 60 seconds of
    // -t. -k puts the socket in the temporary folder, and the empty listen_addresses turns TCP
    // off.
    void start() {
        std::vector<std::string> a = as_;
        for (std::string s :
             {std::string("/usr/lib/postgresql/15/bin/pg_ctl"), std::string("-D"), data(), std::string("-l"),
              dir_.path + "/log", std::string("-w"), std::string("-t"), std::string("60"), std::string("-o"),
              "-k " + dir_.path + " -c listen_addresses= -c fsync=off -c max_connections=300", std::string("start")})
            a.push_back(s);
        std::string out;
        if (run(a, &out) != 0) throw std::runtime_error("pg_ctl start failed: " + out + read_file(dir_.path + "/log"));
    }
    // The exit code is ignored, so the destructor may call this after a test has already stopped
    // the cluster.
    void stop(const std::string& mode) {
        std::vector<std::string> a = as_;
        for (std::string s : {std::string("/usr/lib/postgresql/15/bin/pg_ctl"), std::string("-D"), data(),
                              std::string("-m"), mode, std::string("-w"), std::string("stop")})
            a.push_back(s);
        std::string out;
        run(a, &out);
    }
    // The URL has no host part; the folder given as "host" makes the client library look for the
    // Unix socket there. The user is the one initdb created.
    std::string url() const { return "postgresql:///postgres?host=" + dir_.path + "&user=sufia"; }

private:
    std::string data() const { return dir_.path + "/data"; }
    TempDir dir_;
    std::vector<std::string> as_;
};

// sufia-server started on a free loopback port, its JSON log lines in a file.
class ServerProcess {
public:
    ServerProcess(const std::vector<std::string>& args, const std::string& log) : log_(log) {
        pid_ = ::fork();
        if (pid_ == 0) {
            // Appends, so servers started one after another can share a log file; port() tells
            // their lines apart by pid.
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            ::dup2(fd, 2);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            std::vector<char*> a;
            a.push_back(const_cast<char*>(SUFIA_SERVER_EXE));
            for (const auto& s : args) a.push_back(const_cast<char*>(s.c_str()));
            a.push_back(nullptr);
            ::execv(SUFIA_SERVER_EXE, a.data());
            ::_exit(127);
        }
    }
    ~ServerProcess() {
        // pid_ is -1 once the process has been reaped, so neither the signal nor the wait can hit
        // a process that later got the same number.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            wait();
        }
    }

    // The port from the "listening" line this process logged; 0 when it never came.
    int port(double timeout_s = 60) {
        if (port_) return port_;
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
        while (std::chrono::steady_clock::now() < until) {
            // Reads the whole log again on each round and takes only a line with this child's pid,
            // as an earlier server's "listening" line may still be in the file.
            for (const json& e : log_events(read_file(log_), "listening"))
                if (e.value("pid", -1) == pid_) return port_ = e.value("port", 0);
            int status = 0;
            // A server that died at start-up ends the wait at once instead of using up the
            // timeout. This call also reaps it, hence the reset of pid_.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }
    pid_t pid() const { return pid_; }
    void signal(int sig) { ::kill(pid_, sig); }
    // Blocks until the process ends and returns the raw waitpid status, to be read with WIFEXITED
    // and the like. A process already reaped gives 0.
    int wait() {
        int status = 0;
        if (pid_ > 0) ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }
    std::string log() const { return read_file(log_); }

private:
    std::string log_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// sufia-server on a loopback port on the backend a test is run on ("sqlite", or "postgresql" on
// the cluster in pg, made at the first need), its data and log in dir, with the extra options.
inline std::unique_ptr<ServerProcess> start_on_backend(const std::string& backend, const TempDir& dir,
                                                       std::unique_ptr<PgCluster>& pg,
                                                       const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--data-dir", dir.path + "/data"};
    if (backend == "postgresql") {
        if (!pg) pg = std::make_unique<PgCluster>();
        args.insert(args.end(), {"--database", pg->url()});
    }
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<ServerProcess>(args, dir.path + "/server.log");
}

// Status 0 means no HTTP answer came at all. A body that is not JSON is a discarded value, so
// check the status before reading fields.
struct Reply {
    int status = 0;
    json body;
    httplib::Headers headers;
};

class Http {
public:
    explicit Http(int port) : cli_("127.0.0.1", port) {
        cli_.set_connection_timeout(5);
        cli_.set_tcp_nodelay(true);
        cli_.set_read_timeout(30);
    }
    Reply get(const std::string& path, const httplib::Headers& h = {}) { return wrap(cli_.Get(path.c_str(), h)); }
    Reply post(const std::string& path, const std::string& body, const std::string& token = "",
               const httplib::Headers& extra = {}) {
        httplib::Headers h = extra;
        // Without a token the header is left out altogether, not sent empty.
        if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
        return wrap(cli_.Post(path.c_str(), h, body, "application/json"));
    }
    Reply options(const std::string& path, const httplib::Headers& h) { return wrap(cli_.Options(path.c_str(), h)); }

private:
    static Reply wrap(const httplib::Result& r) {
        Reply out;
        // A failed call has no response behind r, so it must not be dereferenced.
        if (!r) return out;
        out.status = r->status;
        out.headers = r->headers;
        out.body = json::parse(r->body, nullptr, false);
        return out;
    }
    httplib::Client cli_;
};

struct Player {
    std::string id, token;
};

inline Player new_player(Http& http) {
    const Reply r = http.post("/v1/players", "{}");
    if (r.status != 201) throw std::runtime_error("cannot create a player: " + std::to_string(r.status));
    return {r.body["player"].get<std::string>(), r.body["token"].get<std::string>()};
}

struct Play {
    std::string id;
    std::uint64_t seed = 0;
};

inline Play new_play(Http& http, const Player& p) {
    const Reply r = http.post("/v1/plays", R"({"board":"time"})", p.token);
    if (r.status != 201) throw std::runtime_error("cannot get a play: " + std::to_string(r.status));
    // The seed travels as a decimal string, which keeps all 64 bits where many JSON readers would
    // round a large number.
    return {r.body["play"].get<std::string>(), std::stoull(r.body["seed"].get<std::string>())};
}

inline std::string result_body(const std::string& board, const std::string& play, long long score,
                               const std::string& hash, const std::string& replay, int rules = sim::kRulesVersion) {
    json j = {{"board", board}, {"rules_version", rules}, {"score", score}, {"state_hash", hash}, {"replay", replay}};
    // An empty play leaves the key out, so a test can send a result tied to no play.
    if (!play.empty()) j["play"] = play;
    return j.dump();
}

// A replay that never reaches the time stage's result: a few seconds of sim, then rejected.
inline std::string short_replay(std::uint64_t seed, int seconds = 3) {
    // The inputs at frames 30 and 50 must fall within the given seconds, since the parser refuses
    // inputs after the end.
    return "sufia-replay 1\nstage time\nseed " + std::to_string(seed) + "\nseconds " + std::to_string(seconds) +
           "\ninput 30 tap 7\ninput 50 tap 8\nend\n";
}

// Waits until a result has a verdict; returns its final state (or the last seen).
inline json await_verdict(Http& http, const std::string& id, double timeout_s) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
    json last;
    while (std::chrono::steady_clock::now() < until) {
        // Any status but 200 is simply tried again. The deadline is checked between requests, so a
        // slow answer can carry the wait past timeout_s.
        const Reply r = http.get("/v1/results/" + id);
        if (r.status == 200) {
            last = r.body;
            if (last["status"] != "pending") return last;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // Still "pending" when time ran out, or a null value if no request was answered with 200.
    return last;
}

}  // namespace sufia::server::test
