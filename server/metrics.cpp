// The server's counters and histograms, and their Prometheus text.
#include "metrics.h"

#include <cstdio>
#include <thread>

namespace server {

// Counts requests and replays with their durations, and renders the totals as Prometheus text.
// Request writes to one of several shards, each with its own lock, while replay figures share
// mutex_; Text adds the shards together when asked. Histogram buckets are cumulative from the
// start: a value raises each bucket whose bound is not below it, and one above the last bound
// shows only in count and sum.
void Metrics::Histogram::Add(double v) {
    for (std::size_t i = 0; i < kBounds.size(); ++i)
        if (v <= kBounds[i]) ++buckets[i];
    ++count;
    sum += v;
}

// Adding bucket by bucket is valid because both sides use the same kBounds and are already
// cumulative.
void Metrics::Histogram::Add(const Histogram& other) {
    for (std::size_t i = 0; i < kBounds.size(); ++i) buckets[i] += other.buckets[i];
    count += other.count;
    sum += other.sum;
}

void Metrics::Request(const std::string& route, int status, double seconds) {
    // A thread keeps hitting the same shard, so threads seldom wait for each other; the lock is
    // still needed, as two ids can hash to one shard and Text reads them all.
    RequestShard& shard = shards_[std::hash<std::thread::id>{}(std::this_thread::get_id()) % shards_.size()];
    std::lock_guard lock(shard.mutex);
    ++shard.requests[{route, status}];
    shard.latency[route].Add(seconds);
}

void Metrics::Replay(double seconds, const std::string& outcome) {
    std::lock_guard lock(mutex_);
    ++replays_[outcome];
    replayTime_.Add(seconds);
}

namespace {

std::string Number(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.9g", v);
    return b;
}

// `labels` is ready-made text such as route="x", or empty; then the comma before le and the braces
// after _sum and _count are left out. The +Inf bucket is `count`, which includes values above the
// last bound.
void WriteHistogram(std::string& out, const std::string& name, const std::string& labels, const auto& h,
                    const auto& bounds) {
    const std::string sep = labels.empty() ? "" : ",";
    for (std::size_t i = 0; i < bounds.size(); ++i)
        out += name + "_bucket{" + labels + sep + "le=\"" + Number(bounds[i]) + "\"} " + std::to_string(h.buckets[i]) +
               "\n";
    out += name + "_bucket{" + labels + sep + "le=\"+Inf\"} " + std::to_string(h.count) + "\n";
    const std::string braces = labels.empty() ? "" : "{" + labels + "}";
    out += name + "_sum" + braces + " " + Number(h.sum) + "\n";
    out += name + "_count" + braces + " " + std::to_string(h.count) + "\n";
}

}  // namespace

std::string Metrics::Text(const std::function<int()>& queueDepth) {
    std::map<std::pair<std::string, int>, std::uint64_t> requests;
    std::map<std::string, Histogram> latency;
    // Shards are locked one at a time, so requests finishing meanwhile may be in or out of the
    // totals.
    for (RequestShard& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        for (const auto& [key, n] : shard.requests) requests[key] += n;
        for (const auto& [route, h] : shard.latency) latency[route].Add(h);
    }
    std::string out;
    // Held until the return, also while queueDepth runs: that callback must not call Replay or
    // Text, which take the same lock.
    std::lock_guard lock(mutex_);
    out += "# HELP keoburst_requests_total Requests answered, by route and status.\n";
    out += "# TYPE keoburst_requests_total counter\n";
    for (const auto& [key, n] : requests)
        out += "keoburst_requests_total{route=\"" + key.first + "\",status=\"" + std::to_string(key.second) + "\"} " +
               std::to_string(n) + "\n";
    out += "# HELP keoburst_request_seconds Time from a request read to its answer, by route.\n";
    out += "# TYPE keoburst_request_seconds histogram\n";
    for (const auto& [route, h] : latency)
        WriteHistogram(out, "keoburst_request_seconds", "route=\"" + route + "\"", h, kBounds);
    out += "# HELP keoburst_replays_total Results replayed, by outcome.\n";
    out += "# TYPE keoburst_replays_total counter\n";
    for (const auto& [outcome, n] : replays_)
        out += "keoburst_replays_total{outcome=\"" + outcome + "\"} " + std::to_string(n) + "\n";
    out += "# HELP keoburst_replay_seconds Time a worker took to replay a record.\n";
    out += "# TYPE keoburst_replay_seconds histogram\n";
    WriteHistogram(out, "keoburst_replay_seconds", "", replayTime_, kBounds);
    out += "# HELP keoburst_replay_queue_depth Results waiting for a replay worker.\n";
    out += "# TYPE keoburst_replay_queue_depth gauge\n";
    out += "keoburst_replay_queue_depth " + std::to_string(queueDepth()) + "\n";
    out += "# HELP keoburst_store_errors_total Queries that failed because the store did.\n";
    out += "# TYPE keoburst_store_errors_total counter\n";
    out += "keoburst_store_errors_total " + std::to_string(storeErrors_.load()) + "\n";
    return out;
}

}  // namespace server
