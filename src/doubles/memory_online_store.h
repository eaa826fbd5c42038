// The global leaderboard's device storage held in memory, for tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/online_store.h"

namespace platform {

/// Keeps the player and the queue in memory; `now` is set by the test.
/// Copying one stands for a restart with the same storage.
class MemoryOnlineStore final : public OnlineStore {
public:
    std::optional<OnlinePlayer> Player() const override { return player_; }
    bool SavePlayer(const OnlinePlayer& player) override {
        player_ = player;
        return true;
    }
    const std::vector<QueuedResult>& Queue() const override { return queue_; }
    bool Enqueue(QueuedResult& result) override {
        auto same = [&](const QueuedResult& q) { return q.ticket == result.ticket; };
        if (std::any_of(queue_.begin(), queue_.end(), same)) return true;
        result.id = ++lastId_;
        queue_.push_back(result);
        return true;
    }
    bool Reschedule(std::int64_t id, int attempts, std::int64_t nextAttemptAt) override {
        for (auto& q : queue_)
            if (q.id == id) {
                q.attempts = attempts;
                q.nextAttemptAt = nextAttemptAt;
            }
        return true;
    }
    bool Remove(std::int64_t id) override {
        std::erase_if(queue_, [id](const QueuedResult& q) { return q.id == id; });
        return true;
    }
    std::int64_t Now() const override { return now; }

    std::int64_t now = 1'800'000'000;

private:
    std::optional<OnlinePlayer> player_;
    std::vector<QueuedResult> queue_;
    std::int64_t lastId_ = 0;
};

}  // namespace platform
