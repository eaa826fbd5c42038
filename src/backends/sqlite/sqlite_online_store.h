// The global leaderboard's device storage in the progress database: this
// device's player and the results waiting for the server.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/online_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

/// Keeps the player in the table `online_player` (one row) and the queue in
/// `result_queue` of the progress database, through a connection of its own
/// to the file the store uses; every write is one transaction of its own.
/// The player's token is a secret, so the database file (and with it the
/// journal files SQLite makes beside it, which take its mode) is made
/// readable and writable by its owner only.
///
/// Faults never reach the caller: a file that cannot be opened or read
/// leaves everything in memory for this run, the file untouched; a write
/// that fails returns false and keeps the value in memory. Each fault writes
/// one line to the log, never the token.
class SqliteOnlineStore final : public OnlineStore {
public:
    struct Options {
        /// The progress database, already created by the store; empty keeps
        /// everything in memory only.
        std::filesystem::path path;
        /// Unix seconds; the system's clock when not given.
        std::function<std::int64_t()> now;
    };

    /// Never returns null. `log` must outlive the store.
    static std::unique_ptr<SqliteOnlineStore> Open(Options options, Log& log);
    ~SqliteOnlineStore() override;
    SqliteOnlineStore(const SqliteOnlineStore&) = delete;
    SqliteOnlineStore& operator=(const SqliteOnlineStore&) = delete;

    std::optional<OnlinePlayer> Player() const override { return player_; }
    bool SavePlayer(const OnlinePlayer& player) override;
    const std::vector<QueuedResult>& Queue() const override { return queue_; }
    bool Enqueue(QueuedResult& result) override;
    bool Reschedule(std::int64_t id, int attempts, std::int64_t nextAttemptAt) override;
    bool Remove(std::int64_t id) override;
    std::int64_t Now() const override { return options_.now(); }

    /// Whether writes reach the database file (false: memory only).
    bool Persistent() const { return db_ != nullptr; }

private:
    SqliteOnlineStore(Options options, Log& log);
    void OpenFile();
    /// Runs one statement with `bind` filling its parameters; logs the first
    /// failure of a run of them.
    bool Write(const char* sql, const std::function<void(sqlite3_stmt*)>& bind, std::int64_t* rowId = nullptr);

    Options options_;
    Log& log_;
    sqlite3* db_ = nullptr;
    std::optional<OnlinePlayer> player_;
    std::vector<QueuedResult> queue_;
    std::int64_t lastMemoryId_ = 0;
    bool writeFailing_ = false;
};

}  // namespace platform
