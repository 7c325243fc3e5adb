// The server's connections on a loopback port: clients that keep their connection open and
// idle never hold back another client, whatever the number of request threads, and a
// client that sends its next request before reading the answer gets both answers.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include "tests/server/Harness.h"

namespace sufia::server::test {
namespace {

// A plain TCP client, so the test decides exactly what is sent and when.
class Raw {
public:
    explicit Raw(int port) {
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
    // Reads until `replies` answers have come (counted by their status lines) or 10 s pass.
    std::string read_replies(int replies) {
        std::string got;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (count(got, "HTTP/1.1 ") < replies || !complete(got)) {
            if (std::chrono::steady_clock::now() > until) break;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buf[4096];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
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

}  // namespace
}  // namespace sufia::server::test
