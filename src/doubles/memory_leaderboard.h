// A leaderboard held in memory: the stand-in for the leaderboard service.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/completions.h"
#include "platform/leaderboard.h"

namespace platform {

/// A leaderboard held in memory, for tests. Sign-in succeeds when it was
/// given a player name. It must outlive the completions it posted.
class MemoryLeaderboard final : public Leaderboard {
public:
    /// `completions` must outlive the leaderboard; `now` gives report times.
    MemoryLeaderboard(
        Completions& completions, std::string player,
        std::function<std::int64_t()> now = [] { return std::int64_t{0}; })
        : completions_(completions), player_(std::move(player)), now_(std::move(now)) {}

    void Authenticate(Completion done) override;
    bool IsAuthenticated() const override { return signedIn_; }
    std::string PlayerName() const override { return signedIn_ ? player_ : std::string(); }
    void ReportScore(std::int64_t score, std::string_view board, Completion done) override;
    std::vector<LeaderboardEntry> Entries(std::string_view board, std::size_t first, std::size_t count) const override {
        auto entries = table_.Entries(board, first, count);
        entriesRead_ += entries.size();
        return entries;
    }
    std::uint64_t Revision() const override { return table_.revision(); }
    std::optional<std::int64_t> LastReportedScore() const override { return last_; }

    /// Puts an entry of another player, as if reported on this device before.
    void Put(std::string_view board, LeaderboardEntry entry) { table_.Put(board, std::move(entry)); }

    /// Calls received, for tests.
    int authenticateCalls() const { return authenticateCalls_; }
    int reportCalls() const { return reportCalls_; }
    /// Entries handed out by Entries() so far.
    std::size_t entriesRead() const { return entriesRead_; }

private:
    Completions& completions_;
    std::string player_;
    std::function<std::int64_t()> now_;
    LeaderboardTable table_;
    std::optional<std::int64_t> last_;
    bool signedIn_ = false;
    int authenticateCalls_ = 0;
    int reportCalls_ = 0;
    mutable std::size_t entriesRead_ = 0;
};

}  // namespace platform
