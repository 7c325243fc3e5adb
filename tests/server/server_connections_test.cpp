// The server's connections on a loopback port: clients that keep their connection open and
// idle, or send a byte a second, never hold back another client, whatever the number of
// request threads; a client that sends its next request before reading the answer gets both
// answers; a request must arrive whole in time; one address opens only its share.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include "tests/server/Crowd.h"
#include "tests/server/Harness.h"

namespace sufia::server::test {
namespace {

// A plain TCP client, so the test decides exactly what is sent and when.
class Raw {
public:
    // Takes a connected socket.
    static std::unique_ptr<Raw> adopt(int fd) {
        auto r = std::make_unique<Raw>(-1);
        r->fd_ = fd;
        return r;
    }
    explicit Raw(int port) {
        if (port < 0) return;
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Raw() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool send(const std::string& s) {
        return fd_ >= 0 && ::send(fd_, s.data(), s.size(), MSG_NOSIGNAL) == ssize_t(s.size());
    }
    // Reads until `replies` answers have come (counted by their status lines), the server
    // closes the connection, or `seconds` pass.
    std::string read_replies(int replies, int seconds = 10) {
        std::string got;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (count(got, "HTTP/1.1 ") < replies || !complete(got)) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 100) > 0) {
                char buf[4096];
                const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
                if (n <= 0) break;
                got.append(buf, static_cast<std::size_t>(n));
            } else if (std::chrono::steady_clock::now() > until) {
                break;
            }
        }
        return got;
    }
    static int count(const std::string& s, const std::string& what) {
        int n = 0;
        for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
        return n;
    }

private:
    // The last answer's body has come in full (the health answer's body ends the reply).
    static bool complete(const std::string& s) { return !s.empty() && s.back() == '}'; }
    int fd_ = -1;
};

const std::string kHealth = "GET /healthz HTTP/1.1\r\nHost: test\r\n\r\n";

TEST(ServerConnections, IdleKeptAliveClientsHoldBackNobodyAndPipelinedRequestsAreAllAnswered) {
    TempDir dir;
    ServerProcess server({"--listen", "127.0.0.1:0", "--data-dir", dir.path + "/data", "--workers", "0", "--threads", "2"},
                         dir.path + "/server.log");
    const int port = server.port();
    ASSERT_GT(port, 0) << server.log();

    // More kept-alive clients than request threads, each served once and then idle.
    std::vector<std::unique_ptr<Raw>> idle;
    for (int i = 0; i < 6; ++i) {
        idle.push_back(std::make_unique<Raw>(port));
        ASSERT_TRUE(idle.back()->send(kHealth));
        ASSERT_EQ(Raw::count(idle.back()->read_replies(1), "200 OK"), 1) << "client " << i;
    }
    // A newcomer is answered while they all stay open...
    Http fresh(port);
    EXPECT_EQ(fresh.get("/healthz").status, 200);
    // ... and every one of them is still served on its own connection afterwards.
    for (std::size_t i = 0; i < idle.size(); ++i) {
        ASSERT_TRUE(idle[i]->send(kHealth));
        EXPECT_EQ(Raw::count(idle[i]->read_replies(1), "200 OK"), 1) << "client " << i;
    }

    // Three requests in one write, the last asking to close: three answers, then the end.
    Raw pipelined(port);
    ASSERT_TRUE(pipelined.send(kHealth + kHealth + "GET /healthz HTTP/1.1\r\nHost: test\r\nConnection: close\r\n\r\n"));
    const std::string got = pipelined.read_replies(3);
    EXPECT_EQ(Raw::count(got, "200 OK"), 3) << got;
    EXPECT_EQ(Raw::count(got, "Connection: close"), 1) << got;

    // A stop with idle connections open ends the server cleanly.
    server.signal(SIGTERM);
    const int status = server.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(ServerConnections, SlowAndIdleCrowdsLeaveANormalClientServed) {
    // 10,000 idle connections and 1,000 sending a request a byte a second, against two
    // request threads: neither kind may hold one. How fast the normal client is answered is
    // measured by bench/server_load.sh (slow mode); here it must only be served at all.
    const std::size_t limit = raise_fd_limit(16384);
    const int idle = limit >= 12500 ? 10000 : static_cast<int>(limit) - 2500, slow = 1000;
    ASSERT_GT(idle, 1000) << "RLIMIT_NOFILE is too low for this test: " << limit;
    TempDir dir;
    ServerProcess server({"--listen", "127.0.0.1:0", "--data-dir", dir.path + "/data", "--workers", "0", "--threads",
                          "2", "--idle-seconds", "120", "--request-seconds", "120"},
                         dir.path + "/server.log");
    const int port = server.port();
    ASSERT_GT(port, 0) << server.log();
    Crowd crowd(port, idle, slow, 50);
    ASSERT_EQ(crowd.idle(), static_cast<std::size_t>(idle));
    ASSERT_EQ(crowd.slow(), static_cast<std::size_t>(slow));
    crowd.dribble();
    while (crowd.bytes_sent_each() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(50));

    double worst_ms = 0;
    for (int i = 0; i < 20; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        Http normal(port);
        ASSERT_EQ(normal.get("/healthz").status, 200) << "request " << i;
        worst_ms = std::max(worst_ms,
                            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    // The crowd was really there: the server kept its connections open the while.
    EXPECT_EQ(crowd.still_open(), crowd.idle() + crowd.slow());
    std::printf("normal client among %d idle and %d slow connections: slowest of 20 answers %.1f ms\n", idle, slow,
                worst_ms);
}

TEST(ServerConnections, AWholeRequestMustArriveInTimeAndOneAddressOpensOnlyItsShare) {
    TempDir dir;
    ServerProcess server({"--listen", "127.0.0.1:0", "--data-dir", dir.path + "/data", "--workers", "0",
                          "--request-seconds", "2", "--connections-per-address", "3"},
                         dir.path + "/server.log");
    const int port = server.port();
    ASSERT_GT(port, 0) << server.log();

    // A byte every 200 ms would keep a per-byte clock from ever running out; the request's
    // own deadline does not wait for the 60 s its headers would take.
    {
        auto dribbler = Raw::adopt(connect_from(port, 100));
        const std::string head = "GET /healthz HTTP/1.1\r\nHost: a\r\nX-Long: " + std::string(300, 'a');
        std::string got;
        for (std::size_t i = 0; i < head.size() && got.empty(); ++i) {
            ASSERT_TRUE(dribbler->send(head.substr(i, 1)) || i > 0);
            got = dribbler->read_replies(1, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        got += dribbler->read_replies(1, 5);
        EXPECT_NE(got.find("HTTP/1.1 408 "), std::string::npos) << got;
    }

    // Three connections from one address are served; a fourth is turned away at once, and
    // another address is not held back by it.
    std::vector<std::unique_ptr<Raw>> mine;
    for (int i = 0; i < 3; ++i) {
        mine.push_back(Raw::adopt(connect_from(port, 7)));
        ASSERT_TRUE(mine.back()->send(kHealth));
        EXPECT_EQ(Raw::count(mine.back()->read_replies(1), "200 OK"), 1) << "connection " << i;
    }
    auto fourth = Raw::adopt(connect_from(port, 7));
    fourth->send(kHealth);
    const std::string refused = fourth->read_replies(1, 5);
    EXPECT_EQ(refused.find("200 OK"), std::string::npos) << refused;
    EXPECT_EQ(refused.find("HTTP/1.1 503 "), 0u) << refused;
    auto other = Raw::adopt(connect_from(port, 8));
    ASSERT_TRUE(other->send(kHealth));
    EXPECT_EQ(Raw::count(other->read_replies(1), "200 OK"), 1);
    // One of the three closed: the address has room again.
    mine.pop_back();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto again = Raw::adopt(connect_from(port, 7));
    ASSERT_TRUE(again->send(kHealth));
    EXPECT_EQ(Raw::count(again->read_replies(1), "200 OK"), 1);
}

}  // namespace
}  // namespace sufia::server::test
