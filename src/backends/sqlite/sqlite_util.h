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

}  // namespace platform::sqlite
