#include "server/Connections.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>

#include "server/Log.h"

namespace sufia::server {

using Clock = std::chrono::steady_clock;

struct Connections::Conn {
    int fd = -1;
    std::string remote_ip, local_ip;
    int remote_port = 0, local_port = 0;
    std::string in;  // received and not yet served: the request being framed, and any after it
    RequestFramer framer;
    int served = 0;
    std::uint32_t generation = 0;
    bool busy = false;       // with a request thread; not armed in the epoll set
    bool draining = false;   // answered for the last time: what still comes is read and dropped
    bool continued = false;  // "100 Continue" sent for the request being framed
    Clock::time_point last_active, request_started, drain_until;
};

namespace {

void numeric_name(const sockaddr_storage& sa, socklen_t len, std::string& ip, int& port) {
    char host[NI_MAXHOST] = "", serv[NI_MAXSERV] = "";
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&sa), len, host, sizeof host, serv, sizeof serv,
                      NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        ip = host;
        port = std::atoi(serv);
    }
}

bool send_all(int fd, std::string_view s, int flags = 0) {
    while (!s.empty()) {
        const ssize_t n = ::send(fd, s.data(), s.size(), MSG_NOSIGNAL | flags);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        s.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// One framed request as the library's parser sees it: read from its canonical bytes, never
// from the socket, and answered on the socket (sends wait up to the write limit, set on it).
class RequestStream final : public httplib::Stream {
public:
    RequestStream(const Connections::Conn& c, const std::string& request) : c_(c), req_(request) {}

    bool is_readable() const override { return at_ < req_.size(); }
    bool is_writable() const override { return true; }

    ssize_t read(char* ptr, size_t size) override {
        const std::size_t n = std::min(size, req_.size() - at_);
        std::memcpy(ptr, req_.data() + at_, n);
        at_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        for (;;) {
            const ssize_t n = ::send(c_.fd, ptr, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            return n;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = c_.remote_ip;
        port = c_.remote_port;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = c_.local_ip;
        port = c_.local_port;
    }
    socket_t socket() const override { return c_.fd; }

private:
    const Connections::Conn& c_;
    const std::string& req_;
    std::size_t at_ = 0;
};

const char* reason_phrase(int status) {
    switch (status) {
    case 400: return "Bad Request";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Error";
    }
}

// An answer given here, before any handler: always the connection's last.
std::string final_answer(int status, const std::string& why) {
    const std::string body = nlohmann::json{{"error", why}}.dump();
    return "HTTP/1.1 " + std::to_string(status) + " " + reason_phrase(status) +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

constexpr int kDrainSeconds = 2;

// An event names its connection by descriptor and generation, never by pointer: a
// connection closed by the idle sweep while its event was on the way is then simply not found.
std::uint64_t tag(int fd, std::uint32_t generation) {
    return static_cast<std::uint64_t>(generation) << 32 | static_cast<std::uint32_t>(fd);
}

void arm(int epoll_fd, int fd, std::uint32_t events, std::uint64_t key, int op) {
    epoll_event ev{};
    ev.events = events;
    ev.data.u64 = key;
    ::epoll_ctl(epoll_fd, op, fd, &ev);
}

constexpr std::uint32_t kConnEvents = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
// The listening socket and the stop signal, which no connection's generation reaches.
constexpr std::uint64_t kListenKey = ~0ull, kWakeKey = ~0ull - 1;

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

}  // namespace

Connections::Connections() = default;

Connections::~Connections() {
    for (auto& [fd, c] : conns_) ::close(fd);
    if (listen_fd_ >= 0) ::close(listen_fd_);
    if (epoll_fd_ >= 0) ::close(epoll_fd_);
    if (wake_fd_ >= 0) ::close(wake_fd_);
}

int Connections::open(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.empty() ? nullptr : host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return -1;
    for (addrinfo* a = found; a && listen_fd_ < 0; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) continue;
        // SO_REUSEADDR only: two servers never share a port by mistake.
        int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // A burst of clients connecting at once needs a deep backlog.
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 4096) == 0) listen_fd_ = fd;
        else ::close(fd);
    }
    ::freeaddrinfo(found);
    if (listen_fd_ < 0) return -1;
    sockaddr_storage sa{};
    socklen_t len = sizeof sa;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&sa), &len);
    std::string ip;
    int bound = -1;
    numeric_name(sa, len, ip, bound);

    // Connections up to the descriptors this process may open, less room for the database's
    // and the log's own.
    rlimit lim{};
    ::getrlimit(RLIMIT_NOFILE, &lim);
    max_open_ = lim.rlim_cur > 1024 ? static_cast<std::size_t>(lim.rlim_cur) - 256 : 768;

    epoll_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
    wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (epoll_fd_ < 0 || wake_fd_ < 0) return -1;
    arm(epoll_fd_, listen_fd_, EPOLLIN | EPOLLONESHOT, kListenKey, EPOLL_CTL_ADD);
    // Never read: once written it wakes every thread, each of which sees the stop.
    arm(epoll_fd_, wake_fd_, EPOLLIN, kWakeKey, EPOLL_CTL_ADD);
    return bound;
}

void Connections::halt() {
    stop_ = true;
    if (wake_fd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(wake_fd_, &one, sizeof one);
    }
}

void Connections::run() {
    if (epoll_fd_ < 0) return;
    last_sweep_ms_ = now_ms();
    for (int i = 1; i < limits_.threads; ++i) threads_.emplace_back([this] { serve_loop(); });
    serve_loop();
    for (auto& t : threads_) t.join();
    threads_.clear();
    std::lock_guard lock(m_);
    for (auto& [fd, c] : conns_) ::close(fd);
    conns_.clear();
    ::close(listen_fd_);
    listen_fd_ = -1;
}

void Connections::serve_loop() {
    while (!stop_) {
        epoll_event ev{};
        const int n = ::epoll_wait(epoll_fd_, &ev, 1, 1000);
        if (stop_) return;
        if (n == 1) {
            if (ev.data.u64 == kListenKey) {
                accept_all();
            } else if (ev.data.u64 != kWakeKey) {
                Conn* c = nullptr;
                {
                    std::lock_guard lock(m_);
                    const auto it = conns_.find(static_cast<int>(ev.data.u64 & 0xffffffffu));
                    if (it != conns_.end() && it->second->generation == ev.data.u64 >> 32) {
                        c = it->second.get();
                        c->busy = true;
                    }
                }
                if (c) serve_one(*c);
            }
        }
        std::int64_t last = last_sweep_ms_.load();
        const std::int64_t now = now_ms();
        if (now - last >= 1000 && last_sweep_ms_.compare_exchange_strong(last, now)) sweep_idle();
    }
}

void Connections::accept_all() {
    for (;;) {
        sockaddr_storage sa{};
        socklen_t len = sizeof sa;
        const int fd = ::accept4(listen_fd_, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            std::lock_guard lock(m_);
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                accepting_ = false;  // out of descriptors: the rest wait in the backlog until one closes
            else arm(epoll_fd_, listen_fd_, EPOLLIN | EPOLLONESHOT, kListenKey, EPOLL_CTL_MOD);
            return;
        }
        auto c = std::make_unique<Conn>();
        c->fd = fd;
        numeric_name(sa, len, c->remote_ip, c->remote_port);
        {
            std::lock_guard lock(m_);
            int& open_here = per_address_[c->remote_ip];
            if (open_here >= limits_.per_address) {
                // One address cannot take the server's connections for itself.
                send_all(fd, final_answer(503, "too many connections from this address"), MSG_DONTWAIT);
                ::close(fd);
                continue;
            }
            ++open_here;
        }
        // A reply's header and body never wait for a delayed ACK.
        int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        // A client that stops reading holds a send no longer than the write limit.
        const timeval send_limit{limits_.write_seconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send_limit, sizeof send_limit);
        sockaddr_storage local{};
        socklen_t llen = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &llen) == 0)
            numeric_name(local, llen, c->local_ip, c->local_port);
        c->framer = RequestFramer(limits_.framing);
        c->last_active = Clock::now();
        std::lock_guard lock(m_);
        c->generation = ++generation_ & 0x7fffffffu;
        const std::uint64_t key = tag(fd, c->generation);
        conns_[fd] = std::move(c);
        arm(epoll_fd_, fd, kConnEvents, key, EPOLL_CTL_ADD);
        if (conns_.size() >= max_open_) {
            accepting_ = false;  // the listening socket stays disarmed until a connection closes
            return;
        }
    }
}

void Connections::serve_one(Conn& c) {
    // Only what has arrived: a slow client's byte costs a thread a few microseconds.
    const std::size_t cap = 2 * (limits_.framing.head_bytes + limits_.framing.body_bytes) + 65536;
    bool eof = false;
    const bool was_empty = c.in.empty();
    char buf[16384];
    while (c.in.size() < cap) {
        const ssize_t n = ::recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            c.in.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        eof = true;  // closed by the client, or broken
        break;
    }
    if (c.draining) {
        c.in.clear();
        return eof ? close_conn(&c) : give_back(&c);
    }
    const auto now = Clock::now();
    if (was_empty && !c.in.empty()) c.request_started = now;
    for (;;) {
        const RequestFramer::State state = c.framer.step(c.in);
        if (state == RequestFramer::State::Refused) return refuse(c, c.framer.status(), c.framer.reason());
        if (state == RequestFramer::State::NeedMore) {
            if (c.in.size() >= cap) return refuse(c, 413, "the request is too large");
            if (eof) return close_conn(&c);
            if (c.framer.head_done() && c.framer.expects_continue() && !c.continued) {
                c.continued = true;
                send_all(c.fd, "HTTP/1.1 100 Continue\r\n\r\n");
            }
            return give_back(&c);
        }
        ++c.served;
        const bool last = stop_ || eof || c.served >= limits_.max_requests || !c.framer.keep_alive();
        const std::string request = c.framer.canonical();
        c.in.erase(0, c.framer.consumed());
        c.framer.reset();
        c.continued = false;
        c.request_started = Clock::now();  // a pipelined request's bytes are counted from here
        RequestStream stream(c, request);
        bool closed = false;
        const bool ok = process_request(stream, last, closed, nullptr);
        if (!ok || closed || last) return linger(&c);
    }
}

void Connections::refuse(Conn& c, int status, const std::string& why) {
    log_event("warn", "request_refused", {{"status", status}, {"why", why}, {"addr", c.remote_ip}});
    send_all(c.fd, final_answer(status, why));
    linger(&c);
}

void Connections::give_back(Conn* c) {
    std::lock_guard lock(m_);
    c->busy = false;
    c->last_active = Clock::now();
    arm(epoll_fd_, c->fd, kConnEvents, tag(c->fd, c->generation), EPOLL_CTL_MOD);
}

// After a connection's last answer: no more is sent, and what the client still sends is read
// and dropped for a moment before the close, so the kernel does not reset the connection
// (losing the answer) over bytes left unread.
void Connections::linger(Conn* c) {
    ::shutdown(c->fd, SHUT_WR);
    c->draining = true;
    c->in.clear();
    c->in.shrink_to_fit();
    c->drain_until = Clock::now() + std::chrono::seconds(kDrainSeconds);
    give_back(c);
}

void Connections::forget(int fd, const std::string& ip) {
    ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
    if (const auto it = per_address_.find(ip); it != per_address_.end() && --it->second <= 0) per_address_.erase(it);
}

void Connections::close_conn(Conn* c) {
    std::lock_guard lock(m_);
    const int fd = c->fd;
    forget(fd, c->remote_ip);
    conns_.erase(fd);  // frees c
    if (!accepting_ && !stop_) {
        accepting_ = true;
        arm(epoll_fd_, listen_fd_, EPOLLIN | EPOLLONESHOT, kListenKey, EPOLL_CTL_MOD);
    }
}

void Connections::sweep_idle() {
    const auto now = Clock::now();
    const auto idle = std::chrono::seconds(limits_.keep_alive_seconds);
    const auto whole = std::chrono::seconds(limits_.request_seconds);
    std::lock_guard lock(m_);
    bool closed_any = false;
    for (auto it = conns_.begin(); it != conns_.end();) {
        Conn& c = *it->second;
        bool close = false;
        if (c.busy) {
        } else if (c.draining) {
            close = now > c.drain_until;
        } else if (c.in.empty()) {
            close = now - c.last_active > idle;
        } else if (now - c.request_started > whole) {
            // Slow or stalled mid-request: the deadline is for the whole request, not a byte.
            send_all(c.fd, final_answer(408, "the request took too long to arrive"), MSG_DONTWAIT);
            close = true;
        }
        if (close) {
            forget(c.fd, c.remote_ip);
            it = conns_.erase(it);
            closed_any = true;
        } else ++it;
    }
    if (closed_any && !accepting_ && !stop_) {
        accepting_ = true;
        arm(epoll_fd_, listen_fd_, EPOLLIN | EPOLLONESHOT, kListenKey, EPOLL_CTL_MOD);
    }
}

}  // namespace sufia::server
