// What the global leaderboard keeps on the device: this device's player
// (its id, secret token and nickname) and the match results waiting for the
// server.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/// The player the server registered for this device.
struct OnlinePlayer {
    std::string playerId;
    std::string token;  ///< a secret: never logged, never in a dump
    std::string nickname;
    friend bool operator==(const OnlinePlayer&, const OnlinePlayer&) = default;
};

/// A ticketed match's result, kept until the server has taken it.
struct QueuedResult {
    std::int64_t id = 0;  ///< given by Enqueue(), increasing
    std::string ticket;
    int level = 0;
    std::string record;  ///< the match record text
    std::int64_t claimedScore = 0;
    int attempts = 0;                ///< sends that failed so far
    std::int64_t nextAttemptAt = 0;  ///< Unix seconds; 0: at once
    friend bool operator==(const QueuedResult&, const QueuedResult&) = default;
};

/// Every write reaches storage before it returns (a won match must survive a
/// kill straight after the verdict); a write that fails returns false, is
/// logged by the backend once, and leaves the value in memory for this run.
class OnlineStore {
public:
    virtual ~OnlineStore() = default;

    /// The registered player, if this device has one.
    virtual std::optional<OnlinePlayer> Player() const = 0;
    virtual bool SavePlayer(const OnlinePlayer& player) = 0;

    /// Waiting results, oldest first (valid until the next write).
    virtual const std::vector<QueuedResult>& Queue() const = 0;
    /// Adds `result` (its id is set). A ticket already queued is not added
    /// again: the result of one ticket is sent once.
    virtual bool Enqueue(QueuedResult& result) = 0;
    /// Keeps a failed send's count and when to try again.
    virtual bool Reschedule(std::int64_t id, int attempts, std::int64_t nextAttemptAt) = 0;
    /// Removes a result the server has taken or refused for good.
    virtual bool Remove(std::int64_t id) = 0;

    /// Unix seconds of the clock the schedule is kept in.
    virtual std::int64_t Now() const = 0;
};

}  // namespace platform
