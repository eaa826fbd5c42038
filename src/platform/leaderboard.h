// The leaderboard service: sign in the local player, report scores by board.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/completions.h"

namespace platform {

/// One player's standing on a board.
struct LeaderboardEntry {
    std::string player;
    std::int64_t score = 0;       ///< the best score reported
    std::int64_t reportedAt = 0;  ///< seconds since 1970-01-01 UTC of the latest report
    friend bool operator==(const LeaderboardEntry&, const LeaderboardEntry&) = default;
};

/// Sign-in of the local player and score reports to boards named by an
/// identifier. Every completion is posted to the engine's Completions: it
/// runs on the main thread in a later frame, never inside the call.
class Leaderboard {
public:
    using Completion = std::function<void(bool success)>;
    virtual ~Leaderboard() = default;

    /// Starts signing in the local player; `done` learns whether it worked.
    /// The player counts as signed in from that answer on, not before.
    virtual void Authenticate(Completion done) = 0;
    /// Whether the local player is signed in now.
    virtual bool IsAuthenticated() const = 0;
    /// The signed-in player's name; empty while nobody is signed in.
    virtual std::string PlayerName() const = 0;
    /// Reports `score` for the signed-in player to `board`; each player keeps
    /// the best score reported. Not signed in: nothing is stored and `done`
    /// gets false.
    virtual void ReportScore(std::int64_t score, std::string_view board, Completion done) = 0;
    /// The entries of `board` on this device, the latest report first.
    virtual std::vector<LeaderboardEntry> Entries(std::string_view board) const = 0;
    /// The score of the last report that was stored, if any.
    virtual std::optional<std::int64_t> LastReportedScore() const = 0;
};

/// The entries of every board, kept in memory; what both implementations
/// hold (the SQLite one mirrors its table in it).
class LeaderboardTable {
public:
    /// Records a report: a higher score replaces the player's best, and the
    /// report time is always the latest.
    void Record(std::string_view board, const std::string& player, std::int64_t score, std::int64_t at);
    /// Puts an entry as stored (loading a table).
    void Put(std::string board, LeaderboardEntry entry);
    /// The board's entries, latest report first (ties by player name).
    std::vector<LeaderboardEntry> Entries(std::string_view board) const;
    /// The player's entry on `board`, if any.
    const LeaderboardEntry* Find(std::string_view board, std::string_view player) const;

private:
    std::map<std::string, std::map<std::string, LeaderboardEntry, std::less<>>, std::less<>> boards_;
};

}  // namespace platform
