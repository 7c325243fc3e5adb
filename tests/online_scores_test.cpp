// The online outbox against servers that misbehave: one that answers errors, one that answers
// garbage, one that never answers and an address where nobody listens. Whatever they do, every
// result stays in the save's outbox until a server takes it, the screens get one line saying
// why, and poll() never waits for them. A saved token that cannot be a token is replaced.

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "runtime/services/OnlineScores.h"
#include "runtime/store/SqliteStore.h"

namespace sufia {
namespace {

TEST(OnlineUrl, OnlyHttpAndHttpsAddressesOfAServerAreTaken) {
    struct Case {
        const char* url;
        bool good;
    };
    for (Case c :
         {Case{"http://127.0.0.1:8080", true}, Case{"https://scores.example.org/", true}, Case{"ftp://host", false},
          Case{"file:///etc/passwd", false}, Case{"http://", false}, Case{"http:///path", false},
          Case{"javascript:alert(1)", false}, Case{"http://a b", false}, Case{"", false}}) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(online_url_problem(c.url).empty(), c.good) << online_url_problem(c.url);
    }
}

// A server on a loopback port whose every answer the test chooses.
struct Peer {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    int requests = 0;
    explicit Peer(std::function<void(const httplib::Request&, httplib::Response&)> answer) {
        server.Post(".*", [this, answer](const httplib::Request& q, httplib::Response& r) {
            ++requests;
            answer(q, r);
        });
        server.Get(".*", [this, answer](const httplib::Request& q, httplib::Response& r) {
            ++requests;
            answer(q, r);
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~Peer() {
        server.stop();
        thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
};

struct Outbox : ::testing::Test {
    SqliteStore save = SqliteStore::in_memory();
    std::int64_t now_ms = 1'000'000;

    std::unique_ptr<OnlineScores> client(const std::string& url) {
        return std::make_unique<OnlineScores>(save.database(), url, make_http_client(), [this] { return now_ms; });
    }
    // Polls for up to `seconds` of real time (the answers come from another thread), moving
    // the client's clock on by a second each round; returns how long the longest poll took.
    double pump(OnlineScores& c, double seconds, const std::function<bool()>& until = {}, std::int64_t step_ms = 1000) {
        double longest = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end && !(until && until())) {
            const auto t0 = std::chrono::steady_clock::now();
            c.poll();
            longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            now_ms += step_ms;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return longest;
    }
    void add(OnlineScores& c) {
        c.add_result("daily-2026-12-25", "", 7, 1234, "00ff00ff00ff00ff", "sufia-replay 1\nend\n");
    }
};

TEST_F(Outbox, AServerAnsweringErrorsKeepsTheResultAndBacksOff) {
    Peer peer([](const httplib::Request&, httplib::Response& r) {
        r.status = 500;
        r.set_content(R"({"error":"database down"})", "application/json");
    });
    auto c = client(peer.url());
    add(*c);
    pump(*c, 1.0, [&] { return peer.requests >= 1 && !c->reachable(); });
    EXPECT_FALSE(c->signed_up());
    EXPECT_EQ(c->waiting(), 1);
    EXPECT_EQ(c->status(), "Offline (database down): 1 result waiting to be sent");
    // Backing off, 1 s, 2 s, 4 s ...: over ten more seconds on the client's clock, three
    // or four more tries, where a poll a frame would make hundreds.
    const int tries = peer.requests;
    const std::int64_t until = now_ms + 10'000;
    pump(
        *c, 30.0, [&] { return now_ms >= until; }, 50);
    EXPECT_GE(peer.requests - tries, 2);
    EXPECT_LE(peer.requests - tries, 4);
}

TEST_F(Outbox, GarbageFromTheServerMakesNoAccountAndLosesNothing) {
    for (const char* body : {"not json", "[1,2,3]", R"({"player":"7"})", R"({"player":"7","token":"short"})",
                             R"({"player":{"x":1},"token":"0123456789abcdef0123"})"}) {
        SCOPED_TRACE(body);
        Peer peer([body](const httplib::Request&, httplib::Response& r) {
            r.status = 201;
            r.set_content(body, "application/json");
        });
        auto c = client(peer.url());
        add(*c);
        pump(*c, 1.0, [&] { return peer.requests >= 1 && !c->reachable(); });
        EXPECT_FALSE(c->signed_up());
        EXPECT_GE(c->waiting(), 1);
    }
}

TEST_F(Outbox, NobodyListeningOrASilentServerNeverHoldsUpAFrame) {
    // A port that was just free: nobody listens there.
    int free_port = 0;
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        free_port = ntohs(a.sin_port);
        ::close(fd);
    }
    auto closed = client("http://127.0.0.1:" + std::to_string(free_port));
    add(*closed);
    EXPECT_LT(pump(*closed, 1.0, [&] { return !closed->reachable(); }), 0.05);
    EXPECT_FALSE(closed->reachable());
    EXPECT_EQ(closed->waiting(), 1);
    EXPECT_EQ(closed->status(), "Offline: 1 result waiting to be sent") << "the transport's words stay off the screen";

    // A server that takes the request and sits on it: the request's time limit ends it.
    Peer silent([](const httplib::Request&, httplib::Response& r) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        r.status = 201;
    });
    auto c = client(silent.url());
    EXPECT_LT(pump(*c, 0.5), 0.05) << "a poll waited on the network";
    EXPECT_FALSE(c->signed_up());
}

// Each start opens the save on disk as the game does, so the save's own check sees the
// online tables too (a table it does not know makes it refuse the save).
TEST_F(Outbox, TheOutboxOutlivesTheGameAndABadSavedTokenIsReplaced) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("sufia-outbox-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "progress.db";
    const auto start = [&] {
        save = SqliteStore::in_memory();  // the last game has ended (and let go of the save)
        save = SqliteStore::open(file);
        EXPECT_TRUE(save.persistent()) << "the game's own save is refused at its next start";
    };
    {
        start();
        auto c = client("http://127.0.0.1:9");
        add(*c);
        add(*c);
    }
    // The next start: both still there.
    start();
    EXPECT_EQ(client("http://127.0.0.1:9")->waiting(), 2);
    // A token edited into something no server hands out: dropped, a new player is asked for.
    ASSERT_TRUE(save.database().exec(
        "INSERT OR REPLACE INTO online_account (server, player, token) VALUES ('http://127.0.0.1:9', '5', 'x y;z')"));
    start();
    auto c = client("http://127.0.0.1:9");
    EXPECT_FALSE(c->signed_up());
    EXPECT_EQ(c->waiting(), 2);
    // A time play on a local seed is kept but never sent.
    c->add_result("time", "", 7, 99, "00", "sufia-replay 1\nend\n");
    EXPECT_EQ(c->waiting(), 2);
    EXPECT_EQ(c->outbox().back().status, "local");
    c.reset();
    save = SqliteStore::in_memory();
    std::filesystem::remove_all(dir);
}

// The player's name on the client's side: an account made before names reads its name once
// (and what the server says is shown only when it is a name); a name that breaks the rule is
// refused before anything is sent; the server's refusal is kept in its own words, a server
// out of reach says to try again; a name taken is kept in the save.
TEST_F(Outbox, ANameIsReadOnceCheckedBeforeSendingAndTheServersRefusalIsKept) {
    std::atomic<int> status = 409, name_posts = 0, name_gets = 0;
    Peer peer([&](const httplib::Request& q, httplib::Response& r) {
        if (q.path == "/v1/players/me") {
            ++name_gets;
            r.set_content(R"({"player":"5","name":"<b>boss</b>","chosen":true})", "application/json");
        } else if (q.path == "/v1/players/me/name") {
            ++name_posts;
            r.status = status;
            r.set_content(status == 200 ? R"({"player":"5","name":"Ana Lima","chosen":true})"
                                        : R"({"error":"that name is taken: try another"})",
                          "application/json");
        } else {
            r.status = 503;
        }
    });
    const std::string account = "INSERT INTO online_account (server, player, token) VALUES ('" + peer.url() +
                                "', '5', '0123456789abcdef0123456789abcdef')";
    client(peer.url());  // the tables
    ASSERT_TRUE(save.database().exec(account.c_str()));
    auto c = client(peer.url());
    pump(*c, 5.0, [&] { return !c->name().name.empty(); });
    EXPECT_EQ(c->name().name, "Player 5") << "markup from a server is never shown";
    EXPECT_TRUE(c->name().chosen);
    EXPECT_FALSE(c->should_ask_name()) << "a picked name is not asked for";

    EXPECT_EQ(c->set_name("<Ana>"), "letters, digits, spaces, - _ . ' only");
    EXPECT_EQ(c->set_name("Al"), "too short: 3 letters at least");
    pump(*c, 0.2);
    EXPECT_EQ(name_posts, 0) << "nothing is sent for a name the rule refuses";

    EXPECT_EQ(c->set_name("ana lima"), "");
    pump(*c, 5.0, [&] { return !c->name().sending; });
    EXPECT_EQ(c->name().refusal, "that name is taken: try another");
    status = 500;
    EXPECT_EQ(c->set_name("ana lima"), "");
    pump(*c, 5.0, [&] { return !c->name().sending; });
    EXPECT_EQ(c->name().refusal, "the server could not be reached: try again later");
    EXPECT_EQ(c->name().name, "Player 5");
    status = 200;
    EXPECT_EQ(c->set_name("  Ana  Lima "), "");
    pump(*c, 5.0, [&] { return !c->name().sending; });
    EXPECT_EQ(c->name().name, "Ana Lima");
    EXPECT_EQ(c->name().changes, 1);

    // The next start reads the saved name and asks the server nothing about it.
    c = client(peer.url());
    EXPECT_EQ(c->name().name, "Ana Lima");
    pump(*c, 0.3);
    EXPECT_EQ(c->name().name, "Ana Lima");
    EXPECT_EQ(name_gets, 1);
}

}  // namespace
}  // namespace sufia
