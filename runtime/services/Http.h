#pragma once
// Requests to the online leaderboard without ever waiting on the network: a request is handed
// over and its answer comes back through a callback from poll(), which the game calls once a
// frame. Each target has its own file behind this interface (desktop: libcurl's multi
// interface; browser: the page's fetch). Every request has a time limit, follows no
// redirect, speaks only http and https, and keeps at most kMaxBody bytes of an answer.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sufia {

struct HttpRequest {
    std::string method = "GET";  // GET or POST
    std::string url;
    std::string body;  // sent as application/json when not empty
    std::vector<std::pair<std::string, std::string>> headers;
    int timeout_ms = 8000;  // = 8 s; the whole request, connection included
};

struct HttpResponse {
    int status = 0;  // 0: no answer (no connection, a time-out, a refused address)
    std::string body;
    std::string error;  // why there was no answer, in a few words
};

class HttpClient {
public:
    using Done = std::function<void(HttpResponse)>;
    static constexpr std::size_t kMaxBody = 1 << 20;

    virtual ~HttpClient() = default;
    virtual void send(HttpRequest request, Done done) = 0;
    // Moves the requests on and calls the callbacks of those that ended; never blocks.
    virtual void poll() = 0;
    virtual int in_flight() const = 0;
};

// The target's client (runtime/services/<target>/...Http.cpp).
std::unique_ptr<HttpClient> make_http_client();

}  // namespace sufia
