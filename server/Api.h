#pragma once
// The JSON-over-HTTP API (cpp-httplib): players, plays, results, boards (server/api/, one file
// per resource, speaking runtime/online's shapes), health, metrics and reviews (Operations).
// Stateless apart from the rate limits and a short-lived cache of the queue length: any
// number of these can serve one database.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/sim/RankedPlay.h"
#include "server/Service.h"

namespace sufia::server {

class BoardReads;
class Connections;
class Operations;
namespace api {
class Context;
}

struct ApiOptions {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0: any free port (logged)
    // Requests served at once (idle kept-alive connections hold none); a request waiting for
    // its commit's fsync holds its thread, so there are enough to fill the group commits.
    int threads = 256;
    std::vector<std::string> cors_origins;  // page origins allowed to call from a browser
    bool trust_proxy = false;               // take the client address from X-Forwarded-For's last hop
    int idle_seconds = 5;                   // a kept-alive connection left idle is closed
    int request_seconds = 20;               // a request's head and body must arrive within this
    int connections_per_address = 64;       // open connections from one address (the proxy's, behind one)
    std::int64_t play_seconds = sim::ranked::kMaxSeconds;  // how long a handed-out seed may be played
    std::int64_t queue_max = 10'000;                       // pending results beyond which new ones wait
    double address_rate = 20, address_burst = 100;         // requests a second per address
    double player_rate = 1, player_burst = 30;             // results and plays a second per player
    double signup_rate = 0.2, signup_burst = 10;           // new players a second per address
    // A listener of its own for /metrics (and /healthz); port -1: /metrics on the main one.
    std::string metrics_host = "127.0.0.1";
    int metrics_port = -1;
    std::string admin_secret;  // opens the review listing; "" keeps it closed
    // The share of a daily's length that must pass between its ticket (or, without one, the
    // account's creation) and its post; 0 turns the check off (bots that play faster than time).
    double daily_pace = 0.9;
    // Where result and board reads go (a read replica; server/BoardReads.h); null: the service.
    BoardReads* boards = nullptr;
};

class Api {
public:
    Api(Service& service, ApiOptions options);
    ~Api();
    // Binds the address; false (logged) when it cannot. Then serve() until stop().
    bool bind();
    int port() const { return port_; }
    int metrics_port() const { return metrics_port_; }
    void serve();
    void stop();

private:
    void routes();

    Service& service_;
    ApiOptions opt_;
    std::unique_ptr<Connections> http_;
    std::unique_ptr<Connections> metrics_http_;  // only with a metrics listener of its own
    std::unique_ptr<Operations> ops_;
    std::unique_ptr<api::Context> context_;
    int port_ = 0, metrics_port_ = -1;
};

}  // namespace sufia::server
