// Small helpers shared by the SQLite backends.
#pragma once

#include <sqlite3.h>

#include <string>

namespace platform::sqlite {

/// How long a write waits for another program holding the file's write lock.
/// Kept short: writes run inside a frame step, and a failed one is reported.
inline constexpr int kBusyTimeoutMs = 50;

/// Owns a prepared statement for the length of one function.
class Statement {
public:
    Statement() = default;
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt** Out() { return &stmt_; }
    sqlite3_stmt* Get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

/// The connection's message when it belongs to `rc`, else SQLite's text for the code.
inline std::string ErrorText(sqlite3* db, int rc) {
    if (db != nullptr && sqlite3_errcode(db) == rc) return sqlite3_errmsg(db);
    return sqlite3_errstr(rc);
}

/// Opens a database file that the store has already made (a missing one is
/// not created), with extended result codes, the busy timeout and normal
/// syncing, and runs `create` (its tables, if not there yet). Returns
/// SQLITE_OK, or the code with `reason` set; `db` is set either way (close it).
inline int OpenMadeFile(const std::string& path, const char* create, sqlite3*& db, std::string& reason) {
    db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, create, nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) reason = ErrorText(db, rc);
    return rc;
}

}  // namespace platform::sqlite
