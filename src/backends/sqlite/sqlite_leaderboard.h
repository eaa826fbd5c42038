// The leaderboard kept on this device, in the progress database.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/completions.h"
#include "platform/leaderboard.h"
#include "platform/log.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

/// Keeps every board in the table `leaderboard` of the progress database
/// (one row per board and player: best score, time of the latest report),
/// through its own connection to the file the store uses. Each report is one
/// transaction of its own, so it never mixes with the store's flushes.
///
/// The local player signs in by the name given (the desktop user's login
/// name); sign-in fails when there is none. Faults never reach the caller: a
/// file that cannot be opened, or a table that cannot be read, leaves the
/// board working in memory for this run, the file untouched; a report that
/// cannot be written completes with false and stores nothing. Each fault
/// writes one line to the log.
class SqliteLeaderboard final : public Leaderboard {
public:
    struct Options {
        /// The progress database, already created by the store; empty keeps
        /// the board in memory only.
        std::filesystem::path path;
        /// Who signs in; empty makes sign-in fail.
        std::string player;
        /// Seconds since 1970-01-01 UTC, for report times.
        std::function<std::int64_t()> now;
    };

    /// Never returns null. `completions` and `log` are borrowed and must
    /// outlive the leaderboard.
    static std::unique_ptr<SqliteLeaderboard> Open(Options options, Completions& completions, Log& log);
    ~SqliteLeaderboard() override;
    SqliteLeaderboard(const SqliteLeaderboard&) = delete;
    SqliteLeaderboard& operator=(const SqliteLeaderboard&) = delete;

    void Authenticate(Completion done) override;
    bool IsAuthenticated() const override { return signedIn_; }
    std::string PlayerName() const override { return signedIn_ ? options_.player : std::string(); }
    void ReportScore(std::int64_t score, std::string_view board, Completion done) override;
    std::vector<LeaderboardEntry> Entries(std::string_view board, std::size_t first, std::size_t count) const override {
        return table_.Entries(board, first, count);
    }
    std::uint64_t Revision() const override { return table_.revision(); }
    std::optional<std::int64_t> LastReportedScore() const override { return last_; }

    /// Whether reports reach the database file (false: memory only).
    bool Persistent() const { return db_ != nullptr; }

private:
    SqliteLeaderboard(Options options, Completions& completions, Log& log);
    void OpenFile();
    void Close();

    Options options_;
    Completions& completions_;
    Log& log_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    LeaderboardTable table_;
    std::optional<std::int64_t> last_;
    bool signedIn_ = false;
    bool writeFailing_ = false;
};

}  // namespace platform
