/*
 * Sets up the HTTP API and runs it on one or two listeners. The constructor turns the options into
 * connection limits and registers the routes, bind() opens the sockets, and serve() then blocks
 * until stop() is called from another thread. With a metrics port of 0 or more, a second
 * Connections answers metrics and health checks on threads of its own.
 */
#include "server/Api.h"

#include <httplib.h>

#include <thread>

#include "runtime/online/OnlineApi.h"
#include "server/BoardReads.h"
#include "server/Connections.h"
#include "server/Log.h"
#include "server/Operations.h"
#include "server/api/Context.h"

namespace sufia::server {

// Members are built in the order they are declared, so opt_ is filled before context_ reads it;
// options itself has been moved from by then.
Api::Api(Service& service, ApiOptions options)
    : service_(service), opt_(std::move(options)), http_(std::make_unique<Connections>()),
      context_(std::make_unique<api::Context>(service_, opt_)) {
    ops_ = std::make_unique<Operations>(service, opt_.admin_secret);
    // The lambda holds the bare pointer, so the BoardReads must outlive this object.
    if (opt_.boards) ops_->add_metrics([b = opt_.boards] { return b->metrics_text(); });
    ConnectionLimits limits;
    limits.threads = opt_.threads;
    limits.keep_alive_seconds = opt_.idle_seconds;
    limits.request_seconds = opt_.request_seconds;
    limits.per_address = opt_.connections_per_address;
    limits.framing.body_bytes = online::kMaxResultBodyBytes;
    http_->set_limits(limits);
    // The same figures go into each reply's Keep-Alive header.
    http_->set_keep_alive_max_count(static_cast<std::size_t>(limits.max_requests));
    http_->set_keep_alive_timeout(limits.keep_alive_seconds);
    http_->set_payload_max_length(online::kMaxResultBodyBytes);
    routes();
    if (opt_.metrics_port >= 0) {
        metrics_http_ = std::make_unique<Connections>();
        ConnectionLimits few;
        // run() counts its calling thread, so this makes three extra threads beside the one
        // serve() starts.
        few.threads = 4;
        metrics_http_->set_limits(few);
        ops_->add_metrics_route(*metrics_http_);
        ops_->add_health_route(*metrics_http_);
    }
}

Api::~Api() = default;

bool Api::bind() {
    port_ = http_->open(opt_.host, opt_.port);
    // open() gives the port actually bound, so a configured 0 becomes the number the system
    // picked, and -1 means failure.
    if (port_ <= 0) {
        log_event("error", "bind_failed", {{"host", opt_.host}, {"port", opt_.port}});
        return false;
    }
    if (metrics_http_) {
        metrics_port_ = metrics_http_->open(opt_.metrics_host, opt_.metrics_port);
        if (metrics_port_ <= 0) {
            log_event("error", "bind_failed", {{"host", opt_.metrics_host}, {"port", opt_.metrics_port}});
            return false;
        }
        log_event("info", "metrics_listening", {{"host", opt_.metrics_host}, {"port", metrics_port_}});
    }
    log_event("info", "listening", {{"host", opt_.host}, {"port", port_}});
    return true;
}

void Api::serve() {
    std::thread metrics;
    if (metrics_http_) metrics = std::thread([this] { metrics_http_->run(); });
    http_->run();
    // Destroying a thread that is still joinable would end the process.
    if (metrics.joinable()) metrics.join();
}

void Api::stop() {
    // serve() returns only once both listeners have halted.
    if (metrics_http_) metrics_http_->halt();
    http_->halt();
}

void Api::routes() {
    auto& s = *http_;
    api::add_hooks(s, *context_);
    api::add_player_routes(s, *context_);
    api::add_play_routes(s, *context_);
    api::add_result_routes(s, *context_);
    api::add_board_routes(s, *context_);
    ops_->add_health_route(s);
    // With a listener of its own, /metrics is not on the public one at all.
    if (opt_.metrics_port < 0) ops_->add_metrics_route(s);
    ops_->add_admin_routes(s);
}

}  // namespace sufia::server
