// Load on a running sufia-server over loopback, and the data for its rank reads:
//   sufia_server_load accept --port P [--clients 1000] [--seconds 20] [--think-ms 0]
//       every client signs up, then takes a play and posts its result, again and again
//       (waiting about think-ms after each result, the clients' starts spread over it: 0 is
//       as fast as the server answers);
//       prints results accepted per second and the latency of each kind of request
//   sufia_server_load seed --database URL [--entries 1000000]
//       fills the time board with that many verified entries (scores 1200-3199)
//   sufia_server_load ranks --port P [--clients 100] [--seconds 20] [--entries 1000000]
//       reads the top ten and the five around a random seeded player, again and again
//   sufia_server_load crowd --port P [--idle 10000] [--slow 1000] [--seconds 20]
//       holds that many idle connections and that many sending a request a byte a second
//       (from addresses 127.1.x.y, 50 each), and meanwhile times a normal client's
//       GET /healthz, ten a second, on a new connection each and on one kept alive
// Run the server with limits raised for one address (all clients are 127.0.0.1) and, for
// accept, without workers, so the figures are the API's own; see README.md.

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "runtime/db/Sql.h"
#include "runtime/online/OnlineApi.h"
#include "server/Rerun.h"
#include "server/Service.h"
#include "tests/server/Crowd.h"

using namespace sufia::server;
namespace online = sufia::online;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

struct Args {
    std::string mode, database;
    int port = 8080, clients = 1000, seconds = 20, think_ms = 0;
    long entries = 1'000'000;
    int idle = 10000, slow = 1000;
};

std::map<std::string, std::vector<double>> merged;
std::mutex merge_mutex;

// Failed requests by what came back, so a refusal (a wrong body, a limit) shows as itself
// rather than as a low rate; the first answer of each kind is kept to be printed.
std::map<std::string, std::pair<int, std::string>> failed;

void note_failure(const char* what, const httplib::Result& r) {
    std::string key = what;
    key += r ? " " + std::to_string(r->status) : " " + httplib::to_string(r.error());
    std::lock_guard lock(merge_mutex);
    auto& f = failed[key];
    if (f.first++ == 0 && r) f.second = r->body.substr(0, 200);
}

void print_failures() {
    for (const auto& [key, f] : failed) std::printf("  failed: %s x%d %s\n", key.c_str(), f.first, f.second.c_str());
}

void report(const std::string& name, std::vector<double>& ms, double seconds) {
    if (ms.empty()) {
        std::printf("%-22s no requests\n", name.c_str());
        return;
    }
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) {
        return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * static_cast<double>(ms.size())))];
    };
    std::printf("%-22s %8zu requests %9.1f/s  p50 %7.2f ms  p99 %7.2f ms  max %7.2f ms\n", name.c_str(), ms.size(),
                static_cast<double>(ms.size()) / seconds, at(0.5), at(0.99), ms.back());
}

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

int accept_load(const Args& a) {
    std::atomic<int> ready{0}, failures{0};
    std::atomic<bool> go{false};
    const auto until = [&] { return Clock::now() + std::chrono::seconds(a.seconds); };
    Clock::time_point end;
    std::vector<std::thread> threads;
    for (int c = 0; c < a.clients; ++c)
        threads.emplace_back([&, c] {
            httplib::Client cli("127.0.0.1", a.port);
            cli.set_connection_timeout(10);
            cli.set_read_timeout(30);
            cli.set_keep_alive(true);
            cli.set_tcp_nodelay(true);
            auto signup = cli.Post(std::string(online::kPlayersPath), "{}", "application/json");
            if (!signup || signup->status != 201) {
                ++failures;
                ++ready;
                return;
            }
            const auto account = online::from_json<online::SignUp>(signup->body);
            if (!std::holds_alternative<online::SignUp>(account)) {
                ++failures;
                ++ready;
                return;
            }
            const std::string token = std::get<online::SignUp>(account).token;
            const httplib::Headers auth = {{"Authorization", "Bearer " + token}};
            ++ready;
            while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // Clients with a think time start spread over it and think a little more or less
            // each time, as independent players do; started together they would stay in step
            // and every second would be one burst of all of them at once.
            std::mt19937 rng(static_cast<unsigned>(c) + 1);
            std::uniform_real_distribution<double> jitter(0.8, 1.2);
            if (a.think_ms > 0)
                std::this_thread::sleep_for(
                    std::chrono::microseconds(static_cast<std::int64_t>(c) * a.think_ms * 1000 / a.clients));
            std::vector<double> plays, results;
            for (int i = 0; Clock::now() < end; ++i) {
                auto t0 = Clock::now();
                auto p = cli.Post(std::string(online::kPlaysPath), auth, online::to_json(online::PlayAsk{"time"}),
                                  "application/json");
                plays.push_back(ms_since(t0));
                // A failed request still waits its think time: a refusal must not turn the
                // client into a tight loop that measures something else.
                const auto think = [&] {
                    if (a.think_ms > 0)
                        std::this_thread::sleep_for(
                            std::chrono::microseconds(static_cast<std::int64_t>(a.think_ms * 1000 * jitter(rng))));
                };
                const auto ticket = p && p->status == 201 ? online::from_json<online::Ticket>(p->body)
                                                          : online::Parsed<online::Ticket>(std::string("refused"));
                if (!std::holds_alternative<online::Ticket>(ticket)) {
                    ++failures;
                    note_failure("POST /v1/plays", p);
                    think();
                    continue;
                }
                const online::Ticket& t = std::get<online::Ticket>(ticket);
                online::ResultPost post;
                post.board = "time";
                post.play = online::parse_id(t.play);
                post.rules_version = rules_version();
                post.score = 2000 + c;
                post.state_hash = "0123456789abcdef";
                post.replay = "sufia-replay 1\nstage time\nseed " + std::to_string(t.seed) +
                              "\nseconds 300\ninput 120 tap 7\ninput 150 tap 8\nend\n";
                t0 = Clock::now();
                auto r = cli.Post(std::string(online::kResultsPath), auth, online::to_json(post), "application/json");
                if (!r || r->status != 202) {
                    ++failures;
                    note_failure("POST /v1/results", r);
                    think();
                    continue;
                }
                results.push_back(ms_since(t0));
                think();
            }
            std::lock_guard lock(merge_mutex);
            auto& mp = merged["POST /v1/plays"];
            mp.insert(mp.end(), plays.begin(), plays.end());
            auto& mr = merged["POST /v1/results"];
            mr.insert(mr.end(), results.begin(), results.end());
        });
    while (ready < a.clients) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::printf("%d clients signed up (%d failed); measuring for %d s\n", a.clients, failures.load(), a.seconds);
    failures = 0;
    end = until();
    go = true;
    for (auto& t : threads) t.join();
    std::printf("results accepted: %zu (%.1f per second); failed requests: %d\n", merged["POST /v1/results"].size(),
                static_cast<double>(merged["POST /v1/results"].size()) / a.seconds, failures.load());
    print_failures();
    for (auto& [name, ms] : merged) report(name, ms, a.seconds);
    return 0;
}

int seed_board(const Args& a) {
    const DbTarget t = parse_db_target(a.database, ".");
    Pool pool(t, 1);
    Service(pool).migrate();
    auto db = pool.get();
    const auto t0 = Clock::now();
    const std::string n = std::to_string(a.entries);
    db->begin();
    db->query("DELETE FROM entries WHERE board = 'time'", {});
    db->query("DELETE FROM score_counts WHERE board = 'time'", {});
    db->query("DELETE FROM score_buckets WHERE board = 'time'", {});
    if (t.dialect == Dialect::Postgres)
        db->query(
            "INSERT INTO entries(board, player, score, result_id) SELECT 'time', 1000000 + i, "
            "1200 + floor(random() * 2000)::bigint, 1000000 + i FROM generate_series(1, " +
                n + ") AS i",
            {});
    else
        db->query("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < " + n +
                      ") "
                      "INSERT INTO entries(board, player, score, result_id) SELECT 'time', 1000000 + i, "
                      "1200 + abs(random() % 2000), 1000000 + i FROM c",
                  {});
    db->query(
        "INSERT INTO score_counts(board, score, n) SELECT board, score, COUNT(*) FROM entries "
        "WHERE board = 'time' GROUP BY board, score",
        {});
    db->query(
        "INSERT INTO score_buckets(board, bucket, n) SELECT board, score / 64, SUM(n) FROM score_counts "
        "WHERE board = 'time' GROUP BY board, score / 64",
        {});
    db->commit();
    // VACUUM as autovacuum would on a settled board: the ties are counted by an index-only
    // scan, which reads the table itself for every row until the visibility map is set.
    if (t.dialect == Dialect::Postgres) db->query("VACUUM ANALYZE entries, score_counts, score_buckets", {});
    else db->query("ANALYZE", {});
    std::printf("seeded %ld entries in %.1f s\n", a.entries, ms_since(t0) / 1000);
    return 0;
}

int rank_load(const Args& a) {
    std::atomic<bool> go{false};
    std::atomic<int> failures{0};
    Clock::time_point end;
    std::vector<std::thread> threads;
    for (int c = 0; c < a.clients; ++c)
        threads.emplace_back([&, c] {
            httplib::Client cli("127.0.0.1", a.port);
            cli.set_keep_alive(true);
            cli.set_tcp_nodelay(true);
            cli.set_read_timeout(30);
            std::mt19937_64 rng(static_cast<unsigned>(c) * 7919u + 1);
            std::uniform_int_distribution<long> pick(1, a.entries);
            std::vector<double> top, around;
            while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            while (Clock::now() < end) {
                auto t0 = Clock::now();
                auto r = cli.Get(online::top_path("time", 10));
                if (!r || r->status != 200) {
                    ++failures;
                    note_failure("GET top", r);
                } else top.push_back(ms_since(t0));
                t0 = Clock::now();
                r = cli.Get(online::around_path("time", std::to_string(1000000 + pick(rng)), 5));
                if (!r || r->status != 200) {
                    ++failures;
                    note_failure("GET around", r);
                } else around.push_back(ms_since(t0));
            }
            std::lock_guard lock(merge_mutex);
            merged["GET top?n=10"].insert(merged["GET top?n=10"].end(), top.begin(), top.end());
            merged["GET around?n=5"].insert(merged["GET around?n=5"].end(), around.begin(), around.end());
        });
    end = Clock::now() + std::chrono::seconds(a.seconds);
    go = true;
    for (auto& t : threads) t.join();
    std::printf("%d clients for %d s; failed requests: %d\n", a.clients, a.seconds, failures.load());
    print_failures();
    for (auto& [name, ms] : merged) report(name, ms, a.seconds);
    return 0;
}

int crowd_load(const Args& a) {
    using sufia::server::test::Crowd;
    const std::size_t limit = sufia::server::test::raise_fd_limit(static_cast<std::size_t>(a.idle + a.slow) + 1024);
    if (limit < static_cast<std::size_t>(a.idle + a.slow) + 256) {
        std::fprintf(stderr, "sufia_server_load: RLIMIT_NOFILE %zu is too low for %d connections\n", limit,
                     a.idle + a.slow);
        return 2;
    }
    const auto t0 = Clock::now();
    Crowd crowd(a.port, a.idle, a.slow, 50);
    std::printf("crowd: %zu idle and %zu slow connections open in %.0f ms\n", crowd.idle(), crowd.slow(), ms_since(t0));
    crowd.dribble();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::vector<double> fresh, kept;
    int failures = 0;
    httplib::Client keep("127.0.0.1", a.port);
    keep.set_keep_alive(true);
    keep.set_tcp_nodelay(true);
    const auto end = Clock::now() + std::chrono::seconds(a.seconds);
    while (Clock::now() < end) {
        auto t = Clock::now();
        {
            httplib::Client once("127.0.0.1", a.port);
            once.set_tcp_nodelay(true);
            const auto r = once.Get("/healthz");
            if (r && r->status == 200) fresh.push_back(ms_since(t));
            else ++failures;
        }
        t = Clock::now();
        const auto r = keep.Get("/healthz");
        if (r && r->status == 200) kept.push_back(ms_since(t));
        else ++failures;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::printf("crowd: %zu of %zu connections still open at the end; failed requests: %d\n", crowd.still_open(),
                crowd.idle() + crowd.slow(), failures);
    report("healthz, new conn", fresh, a.seconds);
    report("healthz, kept alive", kept, a.seconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Args a;
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: sufia_server_load accept|seed|ranks|crowd [--port P] [--clients N] [--seconds S] "
                     "[--database URL] [--entries N]\n");
        return 2;
    }
    a.mode = argv[1];
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--port") a.port = std::stoi(v);
        else if (k == "--clients") a.clients = std::stoi(v);
        else if (k == "--seconds") a.seconds = std::stoi(v);
        else if (k == "--database") a.database = v;
        else if (k == "--entries") a.entries = std::stol(v);
        else if (k == "--think-ms") a.think_ms = std::stoi(v);
        else if (k == "--idle") a.idle = std::stoi(v);
        else if (k == "--slow") a.slow = std::stoi(v);
        else {
            std::fprintf(stderr, "sufia_server_load: unknown option %s\n", k.c_str());
            return 2;
        }
    }
    if (a.mode == "accept") return accept_load(a);
    if (a.mode == "seed") return seed_board(a);
    if (a.mode == "ranks") return rank_load(a);
    if (a.mode == "crowd") return crowd_load(a);
    std::fprintf(stderr, "sufia_server_load: mode must be accept, seed, ranks or crowd\n");
    return 2;
}
