// What the server tells about itself at /metrics, in the Prometheus text
// format: requests by route and status, request latency, replay time, the
// replay queue's depth and the store's errors.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace server {

class Metrics {
public:
    /// A request to `route` (the route's pattern, never the path, so ids do
    /// not become labels) answered `status` after `seconds`.
    void Request(const std::string& route, int status, double seconds);
    void Replay(double seconds, const std::string& outcome);
    void StoreError() { storeErrors_.fetch_add(1, std::memory_order_relaxed); }

    /// The text of /metrics; `queueDepth` is read as it is written.
    std::string Text(const std::function<int()>& queueDepth);

private:
    static constexpr std::array<double, 12> kBounds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                       0.05,   0.1,   0.25,   0.5,   1,    2.5};
    struct Histogram {
        std::array<std::uint64_t, kBounds.size()> buckets{};
        std::uint64_t count = 0;
        double sum = 0;
        void Add(double v);
        void Add(const Histogram& other);
    };
    // Every request counts here, from every thread: in shards by thread, so
    // that the threads do not queue on one lock; /metrics adds them up.
    struct RequestShard {
        std::mutex mutex;
        std::map<std::pair<std::string, int>, std::uint64_t> requests;
        std::map<std::string, Histogram> latency;
    };
    std::array<RequestShard, 16> shards_;
    std::mutex mutex_;  // the replays'
    std::map<std::string, std::uint64_t> replays_;
    Histogram replayTime_;
    std::atomic<std::uint64_t> storeErrors_{0};
};

}  // namespace server
