// The leaderboard service: sign in the local player, report scores by board.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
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
    /// At most `count` entries of `board` on this device, the latest report
    /// first, starting at the `first` (0: the latest). Costs what it returns,
    /// not what the board holds, so a panel asks for the rows it shows.
    virtual std::vector<LeaderboardEntry> Entries(std::string_view board, std::size_t first,
                                                  std::size_t count) const = 0;
    /// Changes whenever an entry of any board changes: what a panel read
    /// stays true until then.
    virtual std::uint64_t Revision() const = 0;
    /// The score of the last report that was stored, if any.
    virtual std::optional<std::int64_t> LastReportedScore() const = 0;
};

/// The entries of every board, kept in memory; what both implementations
/// hold (the SQLite one mirrors its table in it). Each board keeps its
/// entries in report order as they change (a report costs O(log n)), so
/// reading the latest few never sorts the board.
class LeaderboardTable {
public:
    /// Records a report: a higher score replaces the player's best, and the
    /// report time is always the latest.
    void Record(std::string_view board, const std::string& player, std::int64_t score, std::int64_t at);
    /// Puts an entry as stored (loading a table), replacing the player's.
    void Put(std::string_view board, LeaderboardEntry entry);
    /// At most `count` of the board's entries from the `first`, latest
    /// report first (ties by player name).
    std::vector<LeaderboardEntry> Entries(std::string_view board, std::size_t first, std::size_t count) const;
    /// The player's entry on `board`, if any.
    const LeaderboardEntry* Find(std::string_view board, std::string_view player) const;
    /// Grows with every change of any entry.
    std::uint64_t revision() const { return revision_; }

private:
    /// An entry's place in report order: its time, then its player's name
    /// (the key of the entry in `byPlayer`, which never moves).
    struct Place {
        std::int64_t reportedAt;
        const std::string* player;
        bool operator<(const Place& o) const {
            return reportedAt != o.reportedAt ? reportedAt > o.reportedAt : *player < *o.player;
        }
    };
    struct Board {
        std::map<std::string, LeaderboardEntry, std::less<>> byPlayer;
        std::set<Place> byTime;
    };
    /// Sets the player's entry on `board`, keeping its place in order.
    void Set(std::string_view board, const std::string& player, std::int64_t score, std::int64_t at);

    std::map<std::string, Board, std::less<>> boards_;
    std::uint64_t revision_ = 0;
};

}  // namespace platform
