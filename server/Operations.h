#pragma once
// What the operators see: /healthz (the database read and written, at most once a second
// whatever the rate of checks), /metrics (Prometheus text from one snapshot of the kept
// counters every five seconds, however often it is scraped) and the review listing of
// results whose inputs look machine-made, behind a secret of the operators' own.

#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "server/Service.h"

namespace sufia::server {

class Operations {
public:
    // admin_secret: "" leaves the review routes closed (404).
    Operations(Service& service, std::string admin_secret);

    // True when the database can be read and written (checked at most once a second).
    bool healthy();
    std::string metrics_text();
    // Lines of another part appended to each /metrics snapshot (the read replica's).
    void add_metrics(std::function<std::string()> more) { more_metrics_ = std::move(more); }
    void add_health_route(httplib::Server& s);
    void add_metrics_route(httplib::Server& s);
    // GET /v1/admin/reviews, POST /v1/admin/reviews/{result} {"action": "rank" | "reject"}.
    void add_admin_routes(httplib::Server& s);

private:
    bool admitted(const httplib::Request& req) const;

    Service& service_;
    std::string admin_hash_;  // SHA-256 of the secret: the secret itself is not kept

    std::mutex health_m_;
    std::chrono::steady_clock::time_point health_at_{};
    bool health_ok_ = false;

    std::function<std::string()> more_metrics_;
    std::mutex metrics_m_;
    std::chrono::steady_clock::time_point metrics_at_{};
    std::string metrics_;
};

}  // namespace sufia::server
