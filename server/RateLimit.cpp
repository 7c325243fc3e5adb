/*
 * Refills a key's bucket from the time since its last request, then takes one token or says how
 * long until one is there; one mutex guards the whole table.
 */
#include "server/RateLimit.h"

#include <algorithm>
#include <cmath>

namespace sufia::server {

bool RateLimit::allow(const std::string& key, int& retry_after) {
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    std::lock_guard lock(m_);
    if (now - last_sweep_ > 60) {
        // A bucket that has refilled is the same as no bucket.
        for (auto it = buckets_.begin(); it != buckets_.end();)
            it = it->second.tokens + (now - it->second.at) * rate_ >= burst_ ? buckets_.erase(it) : std::next(it);
        last_sweep_ = now;
    }
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, now});
    Bucket& b = it->second;
    b.tokens = std::min(burst_, b.tokens + (now - b.at) * rate_);
    b.at = now;
    if (b.tokens >= 1) {
        b.tokens -= 1;
        return true;
    }
    // With 0.25 tokens at 0.5 a second, 0.75 / 0.5 = 1.5 rounds up to 2 seconds.
    retry_after = std::max(1, static_cast<int>(std::ceil((1 - b.tokens) / rate_)));
    return false;
}

}  // namespace sufia::server
