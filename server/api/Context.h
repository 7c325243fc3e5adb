#pragma once
// What every route of the API shares: the service, the options, who the caller is (its
// address, its token's player) and the rate limits on each. One per Api; the route files
// (Players, Plays, Results, Boards) add their handlers with it, and Hooks the handlers that run
// around every request.

#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "server/Api.h"
#include "server/RateLimit.h"
#include "server/Service.h"

namespace sufia::server::api {

std::int64_t unix_now();
std::int64_t steady_ms();

// A JSON body (one of runtime/online's shapes) with its status.
void reply(httplib::Response& res, int status, const std::string& body);
// Error replies say what the caller can act on, never what went on inside.
void error(httplib::Response& res, int status, const std::string& what);
// 429 with the seconds to wait.
void too_many(httplib::Response& res, int retry_after, const std::string& what);

class Context {
public:
    Context(Service& service, const ApiOptions& options);

    Service& service;
    const ApiOptions& opt;

    // The client's address: with a trusted proxy the last X-Forwarded-For hop (the one our own
    // proxy added), else the connection's.
    std::string address(const httplib::Request& req) const;
    // Each false answer has already written its reply (401, or 429 with Retry-After).
    bool address_allowed(const httplib::Request& req, httplib::Response& res);
    bool signup_allowed(const httplib::Request& req, httplib::Response& res);
    std::optional<std::int64_t> authenticate(const httplib::Request& req, httplib::Response& res) const;
    bool player_allowed(std::int64_t player, httplib::Response& res);

    // The pending results, read at most every 250 ms; queued() counts a new one at once, so a
    // burst cannot overrun the cap between reads.
    std::int64_t queue_length();
    void queued() { queue_.fetch_add(1); }

private:
    RateLimit by_address_, by_player_, signups_;
    std::atomic<std::int64_t> queue_{0};
    std::atomic<std::int64_t> queue_read_ms_{0};
};

void add_hooks(httplib::Server& s, Context& c);
void add_player_routes(httplib::Server& s, Context& c);
void add_play_routes(httplib::Server& s, Context& c);
void add_result_routes(httplib::Server& s, Context& c);
void add_board_routes(httplib::Server& s, Context& c);

}  // namespace sufia::server::api
