// The key-value store kept in an SQLite database file on the device.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/kv_store.h"
#include "platform/log.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

/// Holds every value in memory and writes the changed keys to one SQLite file
/// (table `kv`, write-ahead log, synchronous=NORMAL) in one transaction per
/// Flush(). A Flush() with nothing changed does no I/O and runs no SQL.
///
/// Faults never reach the caller: a file that is not a database or fails its
/// integrity check is renamed to "<name>.corrupt-<local time>" (with its -wal
/// and -shm files) and the store starts empty; a file or folder that cannot be
/// written leaves the store working in memory only; a failed flush keeps its
/// keys for the next one. Each fault writes one line to the log.
class SqliteStore final : public KeyValueStore {
public:
    /// Opens or creates the database at `path`, creating its folder if needed.
    /// Never returns null: when the file cannot be used, the store keeps its
    /// values in memory only (Persistent() is false). `log` is borrowed and
    /// must outlive the store.
    static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& path, Log& log);

    /// Flushes the pending changes, then closes the database.
    ~SqliteStore() override;

    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    void SetInt(std::string_view key, std::int32_t value) override;
    std::int32_t GetInt(std::string_view key) const override;
    bool HasKey(std::string_view key) const override;
    void Flush() override;
    std::map<std::string, std::int32_t, std::less<>> All() const override;

    /// Whether flushed values reach the database file (false: memory only).
    bool Persistent() const { return db_ != nullptr; }
    /// The database file this store was opened on.
    const std::filesystem::path& Path() const { return path_; }
    /// Number of transactions committed by Flush() since the store opened.
    std::uint64_t Commits() const { return commits_; }
    /// Number of keys changed since the last successful flush.
    std::size_t PendingKeys() const { return dirty_.size(); }

private:
    enum class Fault { kNone, kDamaged, kUnavailable };
    struct Attempt {
        Fault fault = Fault::kNone;
        std::string reason;
    };

    SqliteStore(std::filesystem::path path, Log& log);

    void OpenFile();
    Attempt TryOpen();
    void LoadReadOnly();
    bool MoveAside(std::filesystem::path& target, std::string& error);
    bool WriteDirty();
    void Close();

    std::filesystem::path path_;
    Log& log_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    std::map<std::string, std::int32_t, std::less<>> values_;
    std::set<std::string, std::less<>> dirty_;
    std::uint64_t commits_ = 0;
    bool write_failing_ = false;
};

}  // namespace platform
