// Token buckets, and forgetting the full ones so the table stays small.
#include "rate_limit.h"

#include <algorithm>

namespace server {

bool RateLimiter::Allow(const std::string& key, Clock::time_point now, double* retryAfter) {
    std::lock_guard lock(mutex_);
    // A bucket that has filled up again is the same as none: drop those when
    // the table grows, so a flood of addresses cannot grow it for ever.
    if (buckets_.size() > 100000) {
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            const double full =
                it->second.tokens + std::chrono::duration<double>(now - it->second.at).count() * perSecond_;
            it = full >= burst_ ? buckets_.erase(it) : std::next(it);
        }
    }
    auto [it, added] = buckets_.try_emplace(key, Bucket{burst_, now});
    Bucket& b = it->second;
    if (!added) {
        b.tokens = std::min(burst_, b.tokens + std::chrono::duration<double>(now - b.at).count() * perSecond_);
        b.at = now;
    }
    if (b.tokens >= 1) {
        b.tokens -= 1;
        return true;
    }
    if (retryAfter) *retryAfter = (1 - b.tokens) / perSecond_;
    return false;
}

}  // namespace server
