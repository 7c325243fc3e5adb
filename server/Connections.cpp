#include "server/Connections.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace sufia::server {

using Clock = std::chrono::steady_clock;

struct Connections::Conn {
    int fd = -1;
    std::string remote_ip, local_ip;
    int remote_port = 0, local_port = 0;
    // Bytes read past the request being parsed (the library reads its lines a byte at a time,
    // so reads are buffered here); a second request already in it is served at once.
    char buf[4096];
    std::size_t at = 0, end = 0;
    int served = 0;
    std::uint32_t generation = 0;
    bool busy = false;  // queued or with a request thread; not armed in the epoll set
    Clock::time_point last_active;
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

int wait_for(int fd, short events, int seconds) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int r = ::poll(&p, 1, seconds * 1000);
        if (r < 0 && errno == EINTR) continue;
        return r > 0 && (p.revents & (events | POLLHUP | POLLERR)) ? 1 : r < 0 ? -1 : 0;
    }
}

// One connection as the library's request parser sees it: reads and writes with the
// server's time limits.
class ConnStream final : public httplib::Stream {
public:
    ConnStream(Connections::Conn& c, const ConnectionLimits& l) : c_(c), l_(l) {}

    bool is_readable() const override { return c_.at < c_.end || wait_for(c_.fd, POLLIN, l_.read_seconds) > 0; }
    bool is_writable() const override { return wait_for(c_.fd, POLLOUT, l_.write_seconds) > 0; }

    ssize_t read(char* ptr, size_t size) override {
        if (c_.at == c_.end) {
            if (!is_readable()) return -1;
            if (size >= sizeof c_.buf) return recv_into(ptr, size);  // a large body skips the buffer
            const ssize_t n = recv_into(c_.buf, sizeof c_.buf);
            if (n <= 0) return n;
            c_.at = 0;
            c_.end = static_cast<std::size_t>(n);
        }
        const std::size_t n = std::min(size, c_.end - c_.at);
        std::memcpy(ptr, c_.buf + c_.at, n);
        c_.at += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) return -1;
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
    ssize_t recv_into(char* p, std::size_t n) {
        for (;;) {
            const ssize_t r = ::recv(c_.fd, p, n, 0);
            if (r < 0 && errno == EINTR) continue;
            return r;
        }
    }
    Connections::Conn& c_;
    const ConnectionLimits& l_;
};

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
        // A reply's header and body never wait for a delayed ACK.
        int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        // A client that stops reading holds a send no longer than the write limit.
        const timeval send_limit{limits_.write_seconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &send_limit, sizeof send_limit);
        auto c = std::make_unique<Conn>();
        c->fd = fd;
        numeric_name(sa, len, c->remote_ip, c->remote_port);
        sockaddr_storage local{};
        socklen_t llen = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &llen) == 0)
            numeric_name(local, llen, c->local_ip, c->local_port);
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
    for (;;) {
        ++c.served;
        const bool last = stop_ || c.served >= limits_.max_requests;
        bool closed = false;
        ConnStream stream(c, limits_);
        const bool ok = process_request(stream, last, closed, nullptr);
        if (!ok || closed || last) return close_conn(&c);
        if (c.at == c.end) return give_back(&c);
        // The client sent its next request before this answer: serve it now, since the
        // epoll set cannot see bytes already read.
    }
}

void Connections::give_back(Conn* c) {
    std::lock_guard lock(m_);
    c->busy = false;
    c->last_active = Clock::now();
    arm(epoll_fd_, c->fd, kConnEvents, tag(c->fd, c->generation), EPOLL_CTL_MOD);
}

void Connections::close_conn(Conn* c) {
    std::lock_guard lock(m_);
    ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, c->fd, nullptr);
    const int fd = c->fd;
    ::close(fd);
    conns_.erase(fd);  // frees c
    if (!accepting_ && !stop_) {
        accepting_ = true;
        arm(epoll_fd_, listen_fd_, EPOLLIN | EPOLLONESHOT, kListenKey, EPOLL_CTL_MOD);
    }
}

void Connections::sweep_idle() {
    const auto now = Clock::now();
    const auto limit = std::chrono::seconds(limits_.keep_alive_seconds);
    std::lock_guard lock(m_);
    bool closed_any = false;
    for (auto it = conns_.begin(); it != conns_.end();) {
        Conn& c = *it->second;
        if (!c.busy && now - c.last_active > limit) {
            ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, c.fd, nullptr);
            ::close(c.fd);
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
