/*
 * Answers what the routes share about a request: where it comes from, which player sent it and
 * whether it may go on. The checks write their own error reply before they return false or
 * nullopt, so a handler then only returns. Addresses and players are counted in separate limiters,
 * and the queue length is cached in atomics that concurrent requests share.
 */
#include "server/api/Context.h"

#include <arpa/inet.h>

#include <chrono>
#include <ctime>

#include "runtime/online/OnlineApi.h"
#include "server/Token.h"

namespace sufia::server::api {

namespace {

// The address a proxy appended last to X-Forwarded-For, when it is an IP address.
std::optional<std::string> last_forwarded_hop(const std::string& header) {
    const auto comma = header.rfind(',');
    // Without a comma the whole header is the hop; "a, b" gives " b", whose space is trimmed
    // below.
    std::string hop = comma == std::string::npos ? header : header.substr(comma + 1);
    while (!hop.empty() && (hop.front() == ' ' || hop.front() == '\t')) hop.erase(0, 1);
    while (!hop.empty() && (hop.back() == ' ' || hop.back() == '\t')) hop.pop_back();
    unsigned char bytes[sizeof(in6_addr)];
    if (hop.size() > 45 ||
        (::inet_pton(AF_INET, hop.c_str(), bytes) != 1 && ::inet_pton(AF_INET6, hop.c_str(), bytes) != 1))
        return std::nullopt;
    return hop;
}

}  // namespace

std::int64_t unix_now() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::int64_t steady_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void reply(httplib::Response& res, int status, const std::string& body) {
    res.status = status;
    res.set_content(body, "application/json");
}

void error(httplib::Response& res, int status, const std::string& what) {
    reply(res, status, online::to_json(online::Failure{what}));
}

void too_many(httplib::Response& res, int retry_after, const std::string& what) {
    res.set_header("Retry-After", std::to_string(retry_after));
    error(res, 429, what);
}

// Both references are kept, not copied, so the service and the options must outlive this object.
Context::Context(Service& s, const ApiOptions& options)
    : service(s), opt(options), by_address_(opt.address_rate, opt.address_burst),
      by_player_(opt.player_rate, opt.player_burst), signups_(opt.signup_rate, opt.signup_burst) {}

std::string Context::address(const httplib::Request& req) const {
    // Only the last hop: the one our own proxy added (the framing keeps only the last
    // X-Forwarded-For header); whatever the client wrote before it is its own say.
    if (opt.trust_proxy)
        if (const auto hop = last_forwarded_hop(req.get_header_value("X-Forwarded-For"))) return *hop;
    // Also reached with a trusted proxy, when the header is missing or its last hop is not an IP
    // address.
    return req.remote_addr;
}

bool Context::address_allowed(const httplib::Request& req, httplib::Response& res) {
    int retry = 1;
    if (by_address_.allow(address(req), retry)) return true;
    too_many(res, retry, "too many requests, try again later");
    return false;
}

bool Context::signup_allowed(const httplib::Request& req, httplib::Response& res) {
    int retry = 1;
    if (signups_.allow(address(req), retry)) return true;
    too_many(res, retry, "too many new players from this address, try again later");
    return false;
}

// The caller's player, from "Authorization: Bearer <token>"; 401 when there is none.
std::optional<std::int64_t> Context::authenticate(const httplib::Request& req, httplib::Response& res) const {
    const std::string h = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    // A bare "Bearer " is no longer than the prefix and fails; the match is case-sensitive, and
    // the cap of 200 characters bounds what gets hashed.
    if (h.size() <= prefix.size() || h.compare(0, prefix.size(), prefix) != 0 || h.size() > 200) {
        error(res, 401, "sign in first: Authorization: Bearer <token>");
        return std::nullopt;
    }
    // The lookup is by the same SHA-256 hex that sign-up hands to create_player, so both sides
    // must hash alike.
    auto player = service.player_by_token(sha256_hex(h.substr(prefix.size())));
    if (!player) error(res, 401, "the token is not known");
    return player;
}

bool Context::player_allowed(std::int64_t player, httplib::Response& res) {
    int retry = 1;
    if (by_player_.allow("p" + std::to_string(player), retry)) return true;
    too_many(res, retry, "too many requests for this player, try again later");
    return false;
}

std::int64_t Context::queue_length() {
    const std::int64_t now = steady_ms();
    // After a read at 1000 ms, calls up to 1250 use the cached count and one at 1251 reads again.
    if (now - queue_read_ms_.load() > 250) {
        queue_.store(service.queue_length());
        // Stored after the count: the other way round, another thread could take the old count for
        // a fresh one.
        queue_read_ms_.store(now);
    }
    return queue_.load();
}

}  // namespace sufia::server::api
