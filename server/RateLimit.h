#pragma once
// Token buckets per key (an address, a player): `rate` requests a second on average, up to
// `burst` at once. Kept in this process's memory: behind a load balancer each API process
// limits on its own (see docs/scaling-out.md). Old keys are swept so the table stays small.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace sufia::server {

class RateLimit {
public:
    RateLimit(double rate, double burst) : rate_(rate), burst_(burst) {}
    // True when the request may go on; else `retry_after` says in how many seconds.
    bool allow(const std::string& key, int& retry_after);

private:
    struct Bucket {
        double tokens;
        double at;
    };
    double rate_, burst_;
    std::mutex m_;
    std::unordered_map<std::string, Bucket> buckets_;
    double last_sweep_ = 0;
};

}  // namespace sufia::server
