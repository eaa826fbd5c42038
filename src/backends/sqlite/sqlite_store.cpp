// The SQLite key-value store: load at open, write changed keys at flush.
#include "backends/sqlite/sqlite_store.h"

#include <sqlite3.h>

#include <cerrno>
#include <ctime>
#include <fstream>
#include <limits>
#include <system_error>
#include <utility>

#include "backends/sqlite/sqlite_util.h"

namespace platform {

namespace fs = std::filesystem;
using sqlite::ErrorText;
using sqlite::kBusyTimeoutMs;
using sqlite::Statement;

namespace {

// Serves every read from a map filled once at opening, while writes also mark their key as changed
// until Flush() commits the marked keys together. OpenFile() acts on the verdict of TryOpen():
// ready for use, damaged and so moved aside and tried once more, or unavailable and so only read
// if possible. The connection is kept only when every step of TryOpen() succeeded; while it is
// null the store is memory only and Flush() just forgets the marks. Each marked key also has an
// entry in the map, which WriteDirty() relies on.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS kv ("
    "key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID";
constexpr const char* kHasTable = "SELECT name FROM sqlite_schema WHERE type = 'table' AND name = 'kv'";
constexpr const char* kSelectAll = "SELECT key, value FROM kv";
constexpr const char* kUpsert =
    "INSERT INTO kv (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";

/// Damage in the file itself, as opposed to a file that cannot be reached.
bool IsDamage(int rc) {
    // TryOpen() turns on extended result codes, which keep the primary code in the low byte: 267
    // is 256 + 11, and 267 & 0xff gives 11, SQLITE_CORRUPT. Without the mask such a code would
    // count as unavailable and the file would not be moved aside.
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
            return true;
        default:
            return false;
    }
}

/// ErrorText, naming the folder when the fault is a full disk (SQLite says
/// only "disk I/O error" or "database or disk is full").
std::string FaultText(sqlite3* db, int rc, const fs::path& file) {
    std::string text = sqlite::ErrorText(db, rc);
    // A full disk can also surface as a general I/O error; then only the system's error number
    // tells it apart.
    const bool noSpace = (rc & 0xff) == SQLITE_FULL ||
                         ((rc & 0xff) == SQLITE_IOERR && db != nullptr && sqlite3_system_errno(db) == ENOSPC);
    if (!noSpace) return text;
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    return "the disk holding " + folder.string() + " is full: " + text;
}

/// Runs one statement to its end, returning its first text column (if any).
int RunPragma(sqlite3* db, const char* sql, std::string* first) {
    Statement stmt;
    int rc = sqlite3_prepare_v2(db, sql, -1, stmt.Out(), nullptr);
    if (rc != SQLITE_OK) return rc;
    bool got_first = false;
    // Runs on past the first row so the statement completes; of several rows only the first is
    // kept. With no row at all `first` is left as it was, which TryOpen() relies on to see that
    // the table is absent.
    while ((rc = sqlite3_step(stmt.Get())) == SQLITE_ROW) {
        if (first != nullptr && !got_first) {
            const unsigned char* text = sqlite3_column_text(stmt.Get(), 0);
            *first = text != nullptr ? reinterpret_cast<const char*>(text) : "";
            got_first = true;
        }
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

/// Reads the whole table into `out`; on a row that is not a text key with a
/// 32-bit integer value it stops and explains in `reason`.
int ReadAll(sqlite3* db, std::map<std::string, std::int32_t, std::less<>>& out, std::string& reason) {
    Statement stmt;
    int rc = sqlite3_prepare_v2(db, kSelectAll, -1, stmt.Out(), nullptr);
    if (rc != SQLITE_OK) {
        reason = ErrorText(db, rc);
        return rc;
    }
    while ((rc = sqlite3_step(stmt.Get())) == SQLITE_ROW) {
        if (sqlite3_column_type(stmt.Get(), 0) != SQLITE_TEXT) {
            reason = "a key is not text";
            return SQLITE_FORMAT;
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.Get(), 0));
        // The length comes from SQLite and not from a terminator, so a key with a zero byte inside
        // is read whole, just as WriteDirty() binds it by size.
        std::string key(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt.Get(), 0)));
        // Read as 64 bits so that a value out of range is seen and not cut down: 2147483647 fits,
        // while 2147483648 ends the load with SQLITE_FORMAT, which TryOpen() treats as damage.
        const sqlite3_int64 value = sqlite3_column_int64(stmt.Get(), 1);
        if (sqlite3_column_type(stmt.Get(), 1) != SQLITE_INTEGER || value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max()) {
            reason = "the value of key \"" + key + "\" is not a 32-bit integer";
            return SQLITE_FORMAT;
        }
        out[std::move(key)] = static_cast<std::int32_t>(value);
    }
    if (rc != SQLITE_DONE) {
        reason = ErrorText(db, rc);
        return rc;
    }
    return SQLITE_OK;
}

/// Local time as 20261223T130501, for the names of moved-aside files.
std::string Timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &local);
    return std::string(text, n);
}

bool Exists(const fs::path& path) {
    // Looks at a symbolic link itself and not at its target, so a dangling link counts as a taken
    // name and MoveAside() does not rename over it.
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
    fs::path out = path;
    out += std::string(suffix);
    return out;
}

/// False only for a file that exists, is not empty and lacks the header.
bool LooksLikeDatabase(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return true;  // absent, or unreadable: SQLite tells which
    // The explicit length keeps the closing zero byte in the view. A file of, say, 10 bytes
    // compares unequal and is reported as no database, while an empty one passes, since SQLite can
    // build a database in it.
    constexpr std::string_view kMagic("SQLite format 3\0", 16);
    char head[16] = {};
    in.read(head, sizeof head);
    const auto got = static_cast<std::size_t>(in.gcount());
    return got == 0 || std::string_view(head, got) == kMagic;
}

constexpr std::string_view kSideFiles[] = {"-wal", "-shm", "-journal"};

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const fs::path& path, Log& log) {
    std::unique_ptr<SqliteStore> store(new SqliteStore(path, log));
    store->OpenFile();
    return store;
}

SqliteStore::SqliteStore(fs::path path, Log& log) : path_(std::move(path)), log_(log) {}

// Gives the pending changes a last try. In memory-only mode Flush() empties the set of changed
// keys, so the error below is written only when a database is open and its final write failed.
SqliteStore::~SqliteStore() {
    Flush();
    if (db_ != nullptr && !dirty_.empty()) {
        log_.Error("Saved progress closed before changes to " + std::to_string(dirty_.size()) +
                   " key(s) could be written to " + path_.string() + ".");
    }
    Close();
}

void SqliteStore::OpenFile() {
    const fs::path folder = path_.has_parent_path() ? path_.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        log_.Error("Cannot create the saved-progress folder " + folder.string() + " (" + ec.message() +
                   "); progress is kept in memory only for this run.");
        return;
    }

    Attempt attempt = TryOpen();
    if (attempt.fault == Fault::kNone) return;

    // Covers whatever is not damage, such as a locked or read-only file or a full disk. The file
    // stays in place, and the values read from it are served although `db_` stays null, so later
    // changes end with the run.
    if (attempt.fault == Fault::kUnavailable) {
        LoadReadOnly();
        const std::string kept = values_.empty()
                                     ? "progress is kept in memory only for this run."
                                     : "its " + std::to_string(values_.size()) +
                                           " saved values are used and changes are kept in memory only for this run.";
        log_.Error("Cannot write saved progress to " + path_.string() + " (" + attempt.reason + "); " + kept);
        return;
    }

    fs::path moved;
    std::string error;
    if (!MoveAside(moved, error)) {
        log_.Error("Saved progress file " + path_.string() + " is damaged (" + attempt.reason +
                   ") and could not be moved aside (" + error + "); progress is kept in memory only for this run.");
        return;
    }
    log_.Error("Saved progress file " + path_.string() + " is damaged (" + attempt.reason + "); moved it to " +
               moved.string() + " and started with empty progress.");

    // This is the last attempt: another fault leaves the store empty and in memory, so opening
    // cannot loop.
    attempt = TryOpen();
    if (attempt.fault != Fault::kNone) {
        log_.Error("Cannot create a new saved-progress file " + path_.string() + " (" + attempt.reason +
                   "); progress is kept in memory only for this run.");
    }
}

SqliteStore::Attempt SqliteStore::TryOpen() {
    Attempt attempt;
    // A file that is plainly not a database is never handed to SQLite, which
    // could otherwise reset the side files that belong with it.
    if (!LooksLikeDatabase(path_)) {
        attempt.fault = Fault::kDamaged;
        attempt.reason = "file is not a database";
        return attempt;
    }

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Shared exit for failures: sorts the code into damaged or unavailable and releases what was
    // prepared so far. Finalizing a null statement does nothing, so it works at any step. Callers
    // build `reason` beforehand, because closing the connection ends its error message.
    auto fail = [&](int code, std::string reason) {
        attempt.fault = IsDamage(code) ? Fault::kDamaged : Fault::kUnavailable;
        attempt.reason = std::move(reason);
        sqlite3_finalize(begin_);
        sqlite3_finalize(upsert_);
        sqlite3_finalize(commit_);
        sqlite3_finalize(rollback_);
        begin_ = upsert_ = commit_ = rollback_ = nullptr;
        sqlite3_close_v2(db);
        return attempt;
    };
    if (rc != SQLITE_OK) return fail(rc, FaultText(db, rc, path_));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    // Everything is checked and read before the first change to the file, so
    // a file found damaged is moved aside exactly as it was found.
    std::string check;
    rc = RunPragma(db, "PRAGMA quick_check", &check);
    if (rc != SQLITE_OK) return fail(rc, FaultText(db, rc, path_));
    if (check != "ok") return fail(SQLITE_CORRUPT, "integrity check: " + check);

    std::string has_table;
    rc = RunPragma(db, kHasTable, &has_table);
    if (rc != SQLITE_OK) return fail(rc, FaultText(db, rc, path_));
    std::map<std::string, std::int32_t, std::less<>> loaded;
    if (!has_table.empty()) {
        std::string reason;
        // A `kv` table without the expected columns fails while the query is prepared, with the
        // general SQLITE_ERROR. That code is turned into SQLITE_FORMAT below, so the file is moved
        // aside and not left in place as unavailable.
        rc = ReadAll(db, loaded, reason);
        // A table that cannot be read as text keys with integers is not ours.
        if (rc != SQLITE_OK) return fail((rc & 0xff) == SQLITE_ERROR ? SQLITE_FORMAT : rc, reason);
    }

    // SQLite may open a write-protected file read-only although writing was asked for, so the
    // successful open proves nothing. This counts as unavailable and sends OpenFile() to
    // LoadReadOnly().
    if (sqlite3_db_readonly(db, "main") == 1) return fail(SQLITE_READONLY, "the file is read-only");
    std::string mode;
    rc = RunPragma(db, "PRAGMA journal_mode=WAL", &mode);
    if (rc != SQLITE_OK) return fail(rc, FaultText(db, rc, path_));
    rc = RunPragma(db, "PRAGMA synchronous=NORMAL", nullptr);
    if (rc != SQLITE_OK) return fail(rc, FaultText(db, rc, path_));
    if (has_table.empty()) {
        rc = RunPragma(db, kCreateTable, nullptr);
        if (rc != SQLITE_OK) return fail(rc, FaultText(db, rc, path_));
    }

    const struct {
        const char* sql;
        sqlite3_stmt** out;
    } statements[] = {
        {"BEGIN IMMEDIATE", &begin_},
        {kUpsert, &upsert_},
        {"COMMIT", &commit_},
        {"ROLLBACK", &rollback_},
    };
    // Prepared only after the table exists, since the upsert would not compile without it. Each
    // statement goes straight into its member, which is why `fail` clears the members too.
    for (const auto& s : statements) {
        rc = sqlite3_prepare_v3(db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.out, nullptr);
        if (rc != SQLITE_OK) return fail(rc, FaultText(db, rc, path_));
    }

    if (mode != "wal") {
        log_.Write("Saved progress file " + path_.string() + " could not use a write-ahead log (journal mode is " +
                   mode + "); it works, with slower flushes.");
    }
    db_ = db;
    values_ = std::move(loaded);
    return attempt;
}

void SqliteStore::LoadReadOnly() {
    if (!Exists(path_)) return;
    // A plain read-only open needs the shared-memory file; in a folder that
    // cannot be written only an immutable open can read a cleanly closed file.
    std::string uri = "file:";
    // In a file URI, % starts an escape, ? the parameters and # a fragment, so these three are
    // written as hex: a ? (0x3f) becomes %3f.
    for (const char c : path_.string()) {
        if (c == '%' || c == '?' || c == '#') {
            constexpr char kHex[] = "0123456789abcdef";
            uri += '%';
            uri += kHex[static_cast<unsigned char>(c) >> 4];
            uri += kHex[static_cast<unsigned char>(c) & 0xf];
        } else {
            uri += c;
        }
    }
    uri += "?immutable=1";
    const struct {
        const char* name;
        int flags;
    } ways[] = {
        {path_.c_str(), SQLITE_OPEN_READONLY},
        {uri.c_str(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI},
    };
    // Each way starts with a fresh map, so a read that broke off halfway leaves nothing behind. If
    // both fail, `values_` stays empty and OpenFile() words its message accordingly.
    for (const auto& way : ways) {
        sqlite3* db = nullptr;
        std::map<std::string, std::int32_t, std::less<>> loaded;
        std::string reason;
        const bool read =
            sqlite3_open_v2(way.name, &db, way.flags, nullptr) == SQLITE_OK && ReadAll(db, loaded, reason) == SQLITE_OK;
        sqlite3_close_v2(db);
        if (read) {
            values_ = std::move(loaded);
            return;
        }
    }
}

bool SqliteStore::MoveAside(fs::path& target, std::string& error) {
    const std::string stamp = Timestamp();
    target = WithSuffix(path_, ".corrupt-" + stamp);
    // Two files moved within the same second would share a name, and the rename could replace the
    // earlier one. The names go on with -2, -3 and so on until one is free.
    for (int n = 2; Exists(target); ++n) {
        target = WithSuffix(path_, ".corrupt-" + stamp + "-" + std::to_string(n));
    }
    std::error_code ec;
    fs::rename(path_, target, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    // A stale log left beside a new empty file would be replayed into it, so
    // the side files must follow the database or the new file is not made.
    for (std::string_view side : kSideFiles) {
        const fs::path from = WithSuffix(path_, side);
        if (!Exists(from)) continue;
        fs::rename(from, WithSuffix(target, side), ec);
        if (ec) {
            error = "moved the database to " + target.string() + " but not " + from.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

void SqliteStore::SetInt(std::string_view key, std::int32_t value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), value);
    } else if (it->second != value) {
        it->second = value;
    } else {
        return;
    }
    // A key set from 5 to 6 and back to 5 before a flush stays marked and is written once, as 5. A
    // new key is marked even when its value is 0, because HasKey() tells it apart from an absent
    // one.
    if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

std::int32_t SqliteStore::GetInt(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? 0 : it->second;
}

bool SqliteStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::map<std::string, std::int32_t, std::less<>> SqliteStore::All() const { return values_; }

void SqliteStore::Flush() {
    if (dirty_.empty()) return;
    if (db_ == nullptr) {
        dirty_.clear();
        return;
    }
    // On failure the marks stay, so the next flush writes those keys with the values they have by
    // then.
    if (!WriteDirty()) return;
    dirty_.clear();
    ++commits_;
    if (write_failing_) {
        write_failing_ = false;
        log_.Write("Saved progress is written to " + path_.string() + " again.");
    }
}

bool SqliteStore::WriteDirty() {
    auto step = [](sqlite3_stmt* stmt) {
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        return rc;
    };
    auto fail = [&](int rc) {
        // The text is read before the rollback, which would replace the connection's last error.
        const std::string text = FaultText(db_, rc, path_);
        // After some errors SQLite rolls back by itself; autocommit is then on again and another
        // ROLLBACK would fail. A failed BEGIN likewise leaves nothing to undo.
        if (!sqlite3_get_autocommit(db_)) step(rollback_);
        if (!write_failing_) {
            write_failing_ = true;
            log_.Error("Cannot write saved progress to " + path_.string() + " (" + text +
                       "); the changes are kept and written at the next flush.");
        }
        return false;
    };

    // Takes the write lock up front, so a lock held elsewhere shows here, after a wait of about 50
    // ms, and not halfway through the keys.
    int rc = step(begin_);
    if (rc != SQLITE_DONE) return fail(rc);
    for (const std::string& key : dirty_) {
        const auto value = values_.find(key);
        // SQLITE_STATIC lets SQLite read the key in place without a copy. That holds because
        // `dirty_` is not changed until Flush() clears it after the commit, and each step is
        // preceded by a fresh bind.
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int64(upsert_, 2, value->second);
        rc = step(upsert_);
        if (rc != SQLITE_DONE) return fail(rc);
    }
    rc = step(commit_);
    if (rc != SQLITE_DONE) return fail(rc);
    return true;
}

void SqliteStore::Close() {
    // Statements go first, since sqlite3_close_v2 cannot fully release a connection that still has
    // some. All pointers end up null, so a second call does nothing.
    sqlite3_finalize(begin_);
    sqlite3_finalize(upsert_);
    sqlite3_finalize(commit_);
    sqlite3_finalize(rollback_);
    begin_ = upsert_ = commit_ = rollback_ = nullptr;
    if (db_ != nullptr) {
        const int rc = sqlite3_close_v2(db_);
        if (rc != SQLITE_OK) {
            log_.Error("Closing saved progress " + path_.string() + " failed (" + sqlite3_errstr(rc) + ").");
        }
        db_ = nullptr;
    }
}

}  // namespace platform
