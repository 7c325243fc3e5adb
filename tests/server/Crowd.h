#pragma once
// A crowd of bad clients on loopback for the server's connection tests and its bench: idle
// connections that never send a byte and slow ones that send a request a byte a second,
// spread over source addresses 127.1.x.y (loopback takes all of 127/8) so that the cap on
// connections per address does not simply turn them away.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace sufia::server::test {

// Raises this process's soft limit on open descriptors towards `want` (up to the hard limit);
// returns the limit now in force. Children started later inherit it.
inline std::size_t raise_fd_limit(std::size_t want) {
    rlimit lim{};
    ::getrlimit(RLIMIT_NOFILE, &lim);
    if (lim.rlim_cur < want) {
        lim.rlim_cur = lim.rlim_max == RLIM_INFINITY ? want : std::min<rlim_t>(want, lim.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &lim);
        ::getrlimit(RLIMIT_NOFILE, &lim);
    }
    return static_cast<std::size_t>(lim.rlim_cur);
}

// A TCP connection to 127.0.0.1:port from the i-th source address of 127.1.0.0/16.
inline int connect_from(int port, int address_index) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in src{};
    src.sin_family = AF_INET;
    src.sin_addr.s_addr = htonl((127u << 24) | (1u << 16) | static_cast<std::uint32_t>(address_index + 1));
    sockaddr_in dst{};
    dst.sin_family = AF_INET;
    dst.sin_port = htons(static_cast<std::uint16_t>(port));
    dst.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&dst), sizeof dst) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class Crowd {
public:
    // `per_address` connections from each source address.
    Crowd(int port, int idle, int slow, int per_address) {
        int n = 0;
        for (int i = 0; i < idle + slow; ++i, ++n) {
            const int fd = connect_from(port, n / per_address);
            if (fd < 0) continue;
            (i < idle ? idle_ : slow_).push_back(fd);
        }
    }
    ~Crowd() {
        stop_ = true;
        if (dribbler_.joinable()) dribbler_.join();
        for (int fd : idle_) ::close(fd);
        for (int fd : slow_) ::close(fd);
    }
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    std::size_t idle() const { return idle_.size(); }
    std::size_t slow() const { return slow_.size(); }

    // From now on every slow connection sends the next byte of its request each second.
    void dribble() {
        dribbler_ = std::thread([this] {
            static const std::string kRequest = "GET /healthz HTTP/1.1\r\nHost: slow\r\n\r\n";
            for (std::size_t at = 0; !stop_; at = (at + 1) % kRequest.size()) {
                for (int fd : slow_) ::send(fd, kRequest.data() + at, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                sent_ += 1;
                for (int i = 0; i < 10 && !stop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    int bytes_sent_each() const { return sent_.load(); }

    // Connections of the crowd the server has not closed (nothing to read, no hang-up).
    std::size_t still_open() const {
        std::size_t n = 0;
        for (const auto* list : {&idle_, &slow_})
            for (int fd : *list) {
                pollfd p{fd, POLLIN | POLLRDHUP, 0};
                if (::poll(&p, 1, 0) == 0) ++n;
            }
        return n;
    }

private:
    std::vector<int> idle_, slow_;
    std::thread dribbler_;
    std::atomic<bool> stop_{false};
    std::atomic<int> sent_{0};
};

}  // namespace sufia::server::test
