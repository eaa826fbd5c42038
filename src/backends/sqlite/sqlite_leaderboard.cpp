// The on-device leaderboard: loaded at open, one transaction per report.
#include "backends/sqlite/sqlite_leaderboard.h"

#include <sqlite3.h>

#include <utility>

#include "backends/sqlite/sqlite_util.h"

namespace platform {

namespace {

// Keeps the leaderboard in a table in memory, backed by a database table. OpenFile creates the
// database table if needed, prepares one insert-or-update statement and loads every row;
// ReportScore then writes through that statement first and changes the memory copy only if the
// write succeeded. A null db_ means memory only, and reports then skip the database. Reports are
// accepted only after a sign-in whose posted completion has run, and both operations hand their
// result to completions_.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS leaderboard ("
    "board TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT NULL, reported_at INTEGER NOT NULL, "
    "PRIMARY KEY (board, player)) WITHOUT ROWID";
// ReadAll reads these columns by position, so their order here must match its indices.
constexpr const char* kSelectAll = "SELECT board, player, score, reported_at FROM leaderboard";
// A single statement in autocommit mode: the report is its own transaction.
constexpr const char* kUpsert =
    "INSERT INTO leaderboard (board, player, score, reported_at) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (board, player) DO UPDATE SET score = max(score, excluded.score), "
    "reported_at = excluded.reported_at";

// The text is fetched before its byte count, so the count belongs to the UTF-8 form. Using the
// count keeps any embedded zero bytes, and a null column becomes an empty string.
std::string Column(sqlite3_stmt* stmt, int i) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))) : std::string();
}

/// Reads every row into `out`; explains the first row that is not ours.
bool ReadAll(sqlite3* db, LeaderboardTable& out, std::string& reason) {
    sqlite::Statement stmt;
    int rc = sqlite3_prepare_v2(db, kSelectAll, -1, stmt.Out(), nullptr);
    if (rc != SQLITE_OK) {
        reason = sqlite::ErrorText(db, rc);
        return false;
    }
    while ((rc = sqlite3_step(stmt.Get())) == SQLITE_ROW) {
        sqlite3_stmt* row = stmt.Get();
        // SQLite's declared column types do not stop a value of another type from being stored, so
        // each row is checked. The check comes before the values are read, because a conversion
        // would make the reported type meaningless.
        if (sqlite3_column_type(row, 0) != SQLITE_TEXT || sqlite3_column_type(row, 1) != SQLITE_TEXT ||
            sqlite3_column_type(row, 2) != SQLITE_INTEGER || sqlite3_column_type(row, 3) != SQLITE_INTEGER) {
            reason = "a row is not a board, a player, a score and a time";
            return false;
        }
        out.Put(Column(row, 0), {Column(row, 1), sqlite3_column_int64(row, 2), sqlite3_column_int64(row, 3)});
    }
    // The loop also ends on an error; only SQLITE_DONE means that every row was seen.
    if (rc != SQLITE_DONE) {
        reason = sqlite::ErrorText(db, rc);
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<SqliteLeaderboard> SqliteLeaderboard::Open(Options options, Completions& completions, Log& log) {
    std::unique_ptr<SqliteLeaderboard> board(new SqliteLeaderboard(std::move(options), completions, log));
    // A failure in here is logged and leaves db_ null, so the object returned still works in
    // memory.
    board->OpenFile();
    return board;
}

SqliteLeaderboard::SqliteLeaderboard(Options options, Completions& completions, Log& log)
    : options_(std::move(options)), completions_(completions), log_(log) {
    // ReportScore calls the clock unconditionally, and calling an empty std::function throws.
    // Without a clock, reports carry the time 0.
    if (!options_.now) options_.now = [] { return std::int64_t{0}; };
}

SqliteLeaderboard::~SqliteLeaderboard() { Close(); }

void SqliteLeaderboard::OpenFile() {
    if (options_.path.empty()) return;
    const std::string path = options_.path.string();
    sqlite3* db = nullptr;
    // The store has made (or moved aside and remade) the file; one that is
    // missing now is not created a second time here.
    std::string reason;
    int rc = sqlite::OpenMadeFile(path, kCreateTable, db, reason);
    if (rc == SQLITE_OK) {
        // The persistent flag tells SQLite that the statement will be kept for long and used
        // again.
        rc = sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
        if (rc != SQLITE_OK) reason = sqlite::ErrorText(db, rc);
    }
    // Rows go into a local table first, so a read that fails halfway leaves table_ without a
    // partial load.
    LeaderboardTable loaded;
    // ReadAll has already filled in the reason; the code set here only marks the failure for the
    // test below.
    if (rc == SQLITE_OK && !ReadAll(db, loaded, reason)) rc = SQLITE_FORMAT;
    if (rc != SQLITE_OK) {
        log_.Error("Cannot use the leaderboard in " + path + " (" + reason +
                   "); scores are kept in memory only for this run.");
        // The statement may still be null here, which sqlite3_finalize accepts.
        sqlite3_finalize(upsert_);
        upsert_ = nullptr;
        sqlite3_close_v2(db);
        return;
    }
    // Set last, so a non-null db_ implies that upsert_ is prepared and the stored rows were read.
    db_ = db;
    table_ = std::move(loaded);
}

void SqliteLeaderboard::Close() {
    sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void SqliteLeaderboard::Authenticate(Completion done) {
    const bool ok = !options_.player.empty();
    if (!ok && !signedIn_) log_.Write("Leaderboard sign-in failed: this desktop user has no login name.");
    completions_.Post([this, done = std::move(done), ok] {
        // The state changes when the completion runs, not during the call. Once signed in, the
        // player stays so.
        signedIn_ = signedIn_ || ok;
        if (done) done(ok);
    });
}

void SqliteLeaderboard::ReportScore(std::int64_t score, std::string_view board, Completion done) {
    bool ok = signedIn_;
    const std::int64_t at = options_.now();
    if (ok && db_ != nullptr) {
        // Bound values only: the board comes from a settings file and the
        // player from the system, and neither ever becomes SQL text.
        sqlite3_bind_text(upsert_, 1, board.data(), static_cast<int>(board.size()), SQLITE_STATIC);
        // SQLITE_STATIC makes SQLite use the caller's bytes without a copy; they need to last only
        // until the bindings are cleared below.
        sqlite3_bind_text(upsert_, 2, options_.player.data(), static_cast<int>(options_.player.size()), SQLITE_STATIC);
        sqlite3_bind_int64(upsert_, 3, score);
        sqlite3_bind_int64(upsert_, 4, at);
        // The statement keeps the higher score but always takes the new time: with 900 stored, a
        // report of 700 leaves 900 with the later time.
        const int rc = sqlite3_step(upsert_);
        // A stepped statement must be reset before it can be bound again for the next report.
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
        ok = rc == SQLITE_DONE;
        // Only a change of state is logged: three failed writes and then a good one give two
        // lines, not four.
        if (!ok && !writeFailing_) {
            log_.Error("Cannot write the leaderboard to " + options_.path.string() + " (" + sqlite::ErrorText(db_, rc) +
                       "); the score was not reported.");
        } else if (ok && writeFailing_) {
            log_.Write("The leaderboard is written to " + options_.path.string() + " again.");
        }
        writeFailing_ = !ok;
    }
    // In memory-only mode ok is still the sign-in state, so a signed-in player's score is recorded
    // here without a write.
    if (ok) {
        table_.Record(board, options_.player, score, at);
        // This is the latest accepted score, even when it is below the player's best.
        last_ = score;
    }
    completions_.Post([done = std::move(done), ok] {
        if (done) done(ok);
    });
}

}  // namespace platform
