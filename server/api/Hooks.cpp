// What runs around every request: the address's rate limit and CORS pre-flights before the
// routes, the CORS headers after them, the replies to failures and the request log.

#include <exception>
#include <string>

#include "server/Log.h"
#include "runtime/db/Sql.h"
#include "server/api/Context.h"

namespace sufia::server::api {

namespace {
thread_local std::int64_t request_started_ms = 0;
}

void add_hooks(httplib::Server& s, Context& c) {
    s.set_pre_routing_handler([&c](const httplib::Request& req, httplib::Response& res) {
        request_started_ms = steady_ms();
        if (req.path != "/healthz" && req.path != "/metrics" && !c.address_allowed(req, res))
            return httplib::Server::HandlerResponse::Handled;
        if (req.method == "OPTIONS") {
            res.status = 204;
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // CORS only for the page origins configured; other origins get no CORS headers, so a
    // browser keeps their pages from reading the answers.
    s.set_post_routing_handler([&c](const httplib::Request& req, httplib::Response& res) {
        if (!req.has_header("Origin")) return;
        const std::string origin = req.get_header_value("Origin");
        for (const auto& allowed : c.opt.cors_origins)
            if (origin == allowed) {
                res.set_header("Access-Control-Allow-Origin", origin);
                res.set_header("Vary", "Origin");
                if (req.method == "OPTIONS") {
                    res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
                    res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
                    res.set_header("Access-Control-Max-Age", "600");
                }
                return;
            }
    });

    s.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown";
        bool busy = false;
        try {
            std::rethrow_exception(ep);
        } catch (const DbUnavailable& e) {
            what = e.what();
            busy = true;
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        log_event("error", "request_failed", {{"method", req.method}, {"path", req.path}, {"what", what}});
        if (busy) {
            res.set_header("Retry-After", "2");
            error(res, 503, "the service is busy, try again");
        } else {
            error(res, 500, "internal error");
        }
    });

    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        if (res.status == 413) error(res, 413, "the body is too large");
        else if (res.status == 404) error(res, 404, "no such resource");
        else if (res.status == 400) error(res, 400, "bad request");
    });

    s.set_logger([&c](const httplib::Request& req, const httplib::Response& res) {
        // The path and status only: headers (the token) and bodies (replays) stay out.
        log_event("info", "request",
                  {{"method", req.method},
                   {"path", req.path},
                   {"status", res.status},
                   {"ms", steady_ms() - request_started_ms},
                   {"addr", c.address(req)}});
    });
}

}  // namespace sufia::server::api
