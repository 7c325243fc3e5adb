/*
 * Serves the operators' HTTP routes on top of Service. Health and metrics each keep their last
 * answer behind a mutex of their own, so a burst of requests costs the database one look per
 * interval and the others read the kept answer. The admin routes keep nothing: each request is
 * first checked against the hash of the secret, then goes straight to Service for the open reviews
 * or a decision on one. The route lambdas hold `this`, so the Operations object must outlive the
 * server it adds them to.
 */
#include "server/Operations.h"

#include <nlohmann/json.hpp>

#include <ctime>

#include "server/Log.h"
#include "runtime/online/OnlineApi.h"
#include "server/Token.h"

namespace sufia::server {

namespace {

using json = nlohmann::json;

std::int64_t unix_now() { return static_cast<std::int64_t>(std::time(nullptr)); }

void reply(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

}  // namespace

Operations::Operations(Service& service, std::string admin_secret) : service_(service) {
    // With an empty secret the hash stays empty, which admitted() tests first; hashing "" instead
    // would give a real hash to compare against.
    if (!admin_secret.empty()) admin_hash_ = sha256_hex(admin_secret);
}

bool Operations::healthy() {
    std::lock_guard lock(health_m_);
    // The clock is read once the lock is held, so a check that waited for another's ping finds the
    // new time and answer and does not ping again.
    const auto now = std::chrono::steady_clock::now();
    if (now - health_at_ < std::chrono::seconds(1)) return health_ok_;
    try {
        service_.ping(unix_now());
        health_ok_ = true;
    } catch (const std::exception& e) {
        log_event("warn", "health_check_failed", {{"what", e.what()}});
        health_ok_ = false;
    }
    // Taken after the ping, so a slow one still buys a full second of rest. A failure is kept for
    // that second too.
    health_at_ = std::chrono::steady_clock::now();
    return health_ok_;
}

std::string Operations::metrics_text() {
    std::lock_guard lock(metrics_m_);
    const auto now = std::chrono::steady_clock::now();
    // An empty text means no snapshot was built yet. If a step below throws, metrics_ and
    // metrics_at_ keep their old values and the next scrape tries again.
    if (!metrics_.empty() && now - metrics_at_ < std::chrono::seconds(5)) return metrics_;
    const Counts c = service_.counts(unix_now());
    std::string text;
    auto help = [&](const char* name, const char* type, const char* what) {
        text += std::string("# HELP ") + name + " " + what + "\n# TYPE " + name + " " + type + "\n";
    };
    auto value = [&](const std::string& name, std::int64_t v) { text += name + " " + std::to_string(v) + "\n"; };
    help("sufia_queue_length", "gauge", "Results waiting for their re-run.");
    value("sufia_queue_length", c.queue);
    help("sufia_jobs_leased", "gauge", "Re-runs under way (leased jobs).");
    value("sufia_jobs_leased", c.leased);
    help("sufia_verifications_last_minute", "gauge", "Verdicts written in the last 60 seconds.");
    value("sufia_verifications_last_minute", c.last_minute);
    help("sufia_verdicts_total", "counter", "Verdicts written, by verdict.");
    // Every verdict kind, 0 before its first.
    for (const ResultStatus kind : kVerdicts) {
        // Looked up with find, as a kind without a row is missing from the map. Such a kind gives
        // a line like sufia_verdicts_total{verdict="verified"} 0.
        const auto it = c.verdicts.find(kind);
        value("sufia_verdicts_total{verdict=\"" + std::string(to_text(kind)) + "\"}",
              it == c.verdicts.end() ? 0 : it->second);
    }
    help("sufia_results_flagged_total", "counter", "Results whose inputs look machine-made, held for review.");
    value("sufia_results_flagged_total", c.flagged);
    help("sufia_reviews_open", "gauge", "Flagged results no operator has decided yet.");
    value("sufia_reviews_open", c.reviews_open);
    // Runs with metrics_m_ held, so the added function must not call metrics_text(). Its text is
    // appended as it comes and has to bring its own line ends.
    if (more_metrics_) text += more_metrics_();
    metrics_ = std::move(text);
    metrics_at_ = std::chrono::steady_clock::now();
    return metrics_;
}

void Operations::add_health_route(httplib::Server& s) {
    s.Get("/healthz", [this](const httplib::Request&, httplib::Response& res) {
        if (healthy()) return reply(res, 200, {{"status", "ok"}});
        res.set_header("Retry-After", "2");
        reply(res, 503, {{"status", "unavailable"}});
    });
}

void Operations::add_metrics_route(httplib::Server& s) {
    s.Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(metrics_text(), "text/plain; version=0.0.4");
    });
}

bool Operations::admitted(const httplib::Request& req) const {
    const std::string h = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    // The length is tested before the hash is taken: a bare "Bearer " holds no secret, and a
    // header over 512 bytes is refused without hashing it.
    if (admin_hash_.empty() || h.size() <= prefix.size() || h.size() > 512 || h.compare(0, prefix.size(), prefix) != 0)
        return false;
    // Hashes are compared, so the time taken says nothing about the secret.
    return sha256_hex(h.substr(prefix.size())) == admin_hash_;
}

void Operations::add_admin_routes(httplib::Server& s) {
    s.Get("/v1/admin/reviews", [this](const httplib::Request& req, httplib::Response& res) {
        // A missing and a wrong secret get the same 404, which does not say that a secret would
        // open the route.
        if (!admitted(req)) return reply(res, 404, {{"error", "no such resource"}});
        // Ids go out as strings, since a JSON reader that keeps numbers as doubles loses digits
        // above 2^53.
        json out = json::array();
        for (const Review& r : service_.open_reviews(500))
            out.push_back({{"result_id", std::to_string(r.result_id)},
                           {"player", std::to_string(r.player)},
                           {"board", r.board},
                           {"score", r.score},
                           {"status", to_text(r.status)},
                           {"why", r.why},
                           {"flagged_at", r.created_at}});
        reply(res, 200, {{"reviews", out}});
    });
    s.Post(R"(/v1/admin/reviews/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
        if (!admitted(req)) return reply(res, 404, {{"error", "no such resource"}});
        const auto id = online::parse_id(req.matches[1].str());
        // With exceptions off, a body that is no JSON parses to a discarded value; that is no
        // object, so the action becomes "" and gets the 400.
        const json body = json::parse(req.body, nullptr, false);
        const std::string action = body.is_object() && body.contains("action") && body["action"].is_string()
                                       ? body["action"].get<std::string>()
                                       : "";
        if (action != "rank" && action != "reject")
            return reply(res, 400, {{"error", "\"action\" must be \"rank\" or \"reject\""}});
        // The id is tested first, as *id needs a value. decide_review closes an open review once,
        // so a second decision on the same result gets this 404.
        if (!id || service_.decide_review(*id, action == "rank", unix_now()) != ReviewDone::Done)
            return reply(res, 404, {{"error", "no open review of this result"}});
        log_event("info", "review_decided", {{"result", *id}, {"action", action}});
        reply(res, 200, {{"result_id", std::to_string(*id)}, {"action", action}});
    });
}

}  // namespace sufia::server
