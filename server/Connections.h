#pragma once
// The HTTP server's connections, kept in one epoll set instead of a thread each. The
// library's own loop gives every kept-alive connection a pool thread that polls it a hundred
// times a second while it waits, so 1,000 idle clients burn cores and any connection beyond
// the pool's size waits for one of them to go. Here an idle or slow connection costs nothing:
// every request thread waits on the set itself, the kernel wakes one of them when a
// connection has bytes, and it takes only the bytes already there (never waiting for more)
// into the connection's buffer and gives the connection back. Only once RequestFramer says
// a whole request (head and body) is in does that thread serve it, with the library's
// routing, from the buffer. A request must arrive whole within a total deadline, whatever
// its pace; open connections per client address are capped.

#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/HttpFraming.h"

namespace sufia::server {

struct ConnectionLimits {
    int threads = 64;            // requests served at once
    int keep_alive_seconds = 5;  // an idle connection is closed after this
    int request_seconds = 20;    // a request's head and body, from its first byte
    int max_requests = 1000;     // requests on one connection before it is closed
    int per_address = 64;        // open connections from one client address
    int write_seconds = 5;
    FramingLimits framing;
};

class Connections : public httplib::Server {
public:
    Connections();
    ~Connections() override;
    Connections(const Connections&) = delete;
    Connections& operator=(const Connections&) = delete;

    void set_limits(const ConnectionLimits& l) { limits_ = l; }
    // Binds and listens; the port bound (port 0: any free one), or -1.
    int open(const std::string& host, int port);
    // Serves until halt(): the requests under way are finished, then every connection closed.
    void run();
    void halt();

    struct Conn;

private:
    void serve_loop();
    void serve_one(Conn& c);
    void refuse(Conn& c, int status, const std::string& why);
    void give_back(Conn* c);
    void linger(Conn* c);
    void close_conn(Conn* c);
    void forget(int fd, const std::string& ip);
    void accept_all();
    void sweep_idle();

    ConnectionLimits limits_;
    int listen_fd_ = -1, epoll_fd_ = -1, wake_fd_ = -1;
    std::size_t max_open_ = 0;
    bool accepting_ = true;
    std::atomic<bool> stop_{false};
    std::atomic<std::int64_t> last_sweep_ms_{0};

    std::mutex m_;  // the connections' table
    std::unordered_map<int, std::unique_ptr<Conn>> conns_;
    std::unordered_map<std::string, int> per_address_;  // open connections by client address
    std::uint32_t generation_ = 0;                      // tells a connection from an earlier one on the same descriptor
    std::vector<std::thread> threads_;
};

}  // namespace sufia::server
