// Token buckets by key (a player's token hash, a client's address): each key
// may make `burst` requests at once and `perSecond` more every second.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;
    RateLimiter(double perSecond, double burst) : perSecond_(perSecond), burst_(burst) {}

    /// Takes one request from `key`'s bucket; false (and the seconds until
    /// one is back in `retryAfter`) when it is empty.
    bool Allow(const std::string& key, Clock::time_point now, double* retryAfter = nullptr);

private:
    struct Bucket {
        double tokens;
        Clock::time_point at;
    };
    double perSecond_, burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace server
