// The player and the result queue in the progress database.
#include "backends/sqlite/sqlite_online_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <utility>

#include "backends/sqlite/sqlite_util.h"

namespace platform {

namespace {

// Keeps one online player and a queue of results in memory, with a copy of both in two database
// tables. OpenFile loads the tables; after that SavePlayer, Enqueue, Reschedule and Remove change
// the memory copy and pass their SQL with a binding function to Write. Their result tells whether
// the statement succeeded, and a failed write does not undo the change in memory. Queue entries
// are found again by id, which comes from the database when the insert worked and is counted on in
// memory otherwise.
constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS online_player ("
    "slot INTEGER PRIMARY KEY CHECK (slot = 1), player_id TEXT NOT NULL, token TEXT NOT NULL, "
    "nickname TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS result_queue ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, ticket TEXT NOT NULL UNIQUE, level INTEGER NOT NULL, "
    "record TEXT NOT NULL, claimed_score INTEGER NOT NULL, attempts INTEGER NOT NULL, "
    "next_attempt_at INTEGER NOT NULL)";
// The table's check on slot allows no row but number 1, so this gives one player or none.
constexpr const char* kSelectPlayer = "SELECT player_id, token, nickname FROM online_player WHERE slot = 1";
// Ordering by id restores the order in which results were added and puts the highest id last,
// where Enqueue looks for it.
constexpr const char* kSelectQueue =
    "SELECT id, ticket, level, record, claimed_score, attempts, next_attempt_at FROM result_queue ORDER BY id";
constexpr const char* kSavePlayer =
    "INSERT INTO online_player (slot, player_id, token, nickname) VALUES (1, ?1, ?2, ?3) "
    "ON CONFLICT (slot) DO UPDATE SET player_id = excluded.player_id, token = excluded.token, "
    "nickname = excluded.nickname";
// The id is left out so that SQLite assigns it. With AUTOINCREMENT, the id of a removed result is
// not given out again.
constexpr const char* kEnqueue =
    "INSERT INTO result_queue (ticket, level, record, claimed_score, attempts, next_attempt_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
// The id is parameter 1 although it stands last in the SQL; the binding in Reschedule follows
// these numbers.
constexpr const char* kReschedule = "UPDATE result_queue SET attempts = ?2, next_attempt_at = ?3 WHERE id = ?1";
constexpr const char* kRemove = "DELETE FROM result_queue WHERE id = ?1";

std::string Column(sqlite3_stmt* stmt, int i) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))) : std::string();
}

// The text is not copied, so it must stay alive and unchanged until the statement has been
// stepped. Write binds and steps within one call, while the caller's objects still exist.
void BindText(sqlite3_stmt* stmt, int i, const std::string& text) {
    sqlite3_bind_text(stmt, i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

/// Reads both tables; explains the first row that is not ours.
bool ReadAll(sqlite3* db, std::optional<OnlinePlayer>& player, std::vector<QueuedResult>& queue, std::string& reason) {
    sqlite::Statement p;
    int rc = sqlite3_prepare_v2(db, kSelectPlayer, -1, p.Out(), nullptr);
    // A table without a player steps straight to SQLITE_DONE, which counts as success and leaves
    // the player unset.
    if (rc == SQLITE_OK && (rc = sqlite3_step(p.Get())) == SQLITE_ROW) {
        player = OnlinePlayer{Column(p.Get(), 0), Column(p.Get(), 1), Column(p.Get(), 2)};
        // Only one row can exist, so a row found is treated as the end; the test below then has a
        // single success code to look for.
        rc = SQLITE_DONE;
    }
    if (rc != SQLITE_DONE) {
        reason = sqlite::ErrorText(db, rc);
        return false;
    }
    sqlite::Statement q;
    rc = sqlite3_prepare_v2(db, kSelectQueue, -1, q.Out(), nullptr);
    if (rc != SQLITE_OK) {
        reason = sqlite::ErrorText(db, rc);
        return false;
    }
    while ((rc = sqlite3_step(q.Get())) == SQLITE_ROW) {
        sqlite3_stmt* row = q.Get();
        // The types are checked before Column reads the text, since a TEXT column in SQLite can
        // still hold a blob.
        if (sqlite3_column_type(row, 1) != SQLITE_TEXT || sqlite3_column_type(row, 3) != SQLITE_TEXT) {
            reason = "a queued result has no ticket or record";
            return false;
        }
        queue.push_back({sqlite3_column_int64(row, 0), Column(row, 1), sqlite3_column_int(row, 2), Column(row, 3),
                         sqlite3_column_int64(row, 4), sqlite3_column_int(row, 5), sqlite3_column_int64(row, 6)});
    }
    if (rc != SQLITE_DONE) {
        reason = sqlite::ErrorText(db, rc);
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<SqliteOnlineStore> SqliteOnlineStore::Open(Options options, Log& log) {
    std::unique_ptr<SqliteOnlineStore> store(new SqliteOnlineStore(std::move(options), log));
    // Failure to open is logged inside and leaves a store that works in memory, so the caller gets
    // an object either way.
    store->OpenFile();
    return store;
}

SqliteOnlineStore::SqliteOnlineStore(Options options, Log& log) : options_(std::move(options)), log_(log) {
    // The fallback is the system clock in whole seconds.
    if (!options_.now) options_.now = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
}

SqliteOnlineStore::~SqliteOnlineStore() {
    if (db_ != nullptr) sqlite3_close_v2(db_);
}

void SqliteOnlineStore::OpenFile() {
    // Without a path there is no file to use and nothing to report; the store simply stays in
    // memory.
    if (options_.path.empty()) return;
    const std::string path = options_.path.string();
    // Owner-only before the token can be written into it.
    if (chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0)
        log_.Write("Cannot make " + path + " readable by its owner only; the leaderboard player is kept there anyway.");
    sqlite3* db = nullptr;
    std::string reason;
    int rc = sqlite::OpenMadeFile(path, kCreate, db, reason);
    // Both parts are read into locals and moved over only when everything succeeded, so a bad
    // queue row does not leave a loaded player behind with an empty queue.
    std::optional<OnlinePlayer> player;
    std::vector<QueuedResult> queue;
    // The reason is already set by ReadAll; this code only sends control into the failure branch.
    if (rc == SQLITE_OK && !ReadAll(db, player, queue, reason)) rc = SQLITE_FORMAT;
    if (rc != SQLITE_OK) {
        log_.Write("Cannot use the leaderboard player and results in " + path + " (" + reason +
                   "); they are kept in memory only for this run.");
        sqlite3_close_v2(db);
        return;
    }
    // From here on Write reaches the file; while db_ is null it refuses every statement.
    db_ = db;
    player_ = std::move(player);
    queue_ = std::move(queue);
}

// Prepares one statement, lets the caller bind its values, and steps it once in autocommit mode,
// so each call is a transaction of its own. The result is true only when the statement ran to its
// end.
bool SqliteOnlineStore::Write(const char* sql, const std::function<void(sqlite3_stmt*)>& bind, std::int64_t* rowId) {
    // Memory-only mode returns without a log line, since OpenFile has already explained any
    // failure to open.
    if (db_ == nullptr) return false;
    sqlite::Statement stmt;
    int rc = sqlite3_prepare_v2(db_, sql, -1, stmt.Out(), nullptr);
    if (rc == SQLITE_OK) {
        bind(stmt.Get());
        rc = sqlite3_step(stmt.Get());
    }
    // A failed prepare ends here too, as its code is not SQLITE_DONE. An update or delete that
    // matches no row still counts as success.
    const bool ok = rc == SQLITE_DONE;
    // The last row id has meaning only after an insert, so only Enqueue asks for it.
    if (ok && rowId) *rowId = sqlite3_last_insert_rowid(db_);
    if (!ok && !writeFailing_) {
        log_.Write("Cannot write the leaderboard player or results to " + options_.path.string() + " (" +
                   sqlite::ErrorText(db_, rc) + "); they are kept in memory for this run.");
    } else if (ok && writeFailing_) {
        log_.Write("The leaderboard player and results are written to " + options_.path.string() + " again.");
    }
    // Remembering the outcome limits the log to one line when writes begin to fail and one when
    // they work again.
    writeFailing_ = !ok;
    return ok;
}

bool SqliteOnlineStore::SavePlayer(const OnlinePlayer& player) {
    // Memory is changed first, so the new player is in use for this run even if the write fails.
    player_ = player;
    return Write(kSavePlayer, [&](sqlite3_stmt* s) {
        BindText(s, 1, player.playerId);
        BindText(s, 2, player.token);
        BindText(s, 3, player.nickname);
    });
}

bool SqliteOnlineStore::Enqueue(QueuedResult& result) {
    // The ticket identifies a result, so queueing it twice keeps the first entry and reports
    // success. The table's UNIQUE rule would refuse the second row anyway.
    if (std::any_of(queue_.begin(), queue_.end(), [&](const QueuedResult& q) { return q.ticket == result.ticket; }))
        return true;
    std::int64_t id = 0;
    const bool ok = Write(
        kEnqueue,
        [&](sqlite3_stmt* s) {
            BindText(s, 1, result.ticket);
            sqlite3_bind_int(s, 2, result.level);
            BindText(s, 3, result.record);
            sqlite3_bind_int64(s, 4, result.claimedScore);
            sqlite3_bind_int(s, 5, result.attempts);
            sqlite3_bind_int64(s, 6, result.nextAttemptAt);
        },
        &id);
    // In memory only, the ids go on from the last one read.
    const std::int64_t last = queue_.empty() ? lastMemoryId_ : std::max(lastMemoryId_, queue_.back().id);
    // If the highest id known is 7 and the insert fails, the result gets 8.
    result.id = ok ? id : last + 1;
    // The highest id is remembered apart from the queue: once result 8 has been removed, the next
    // one kept in memory gets 9, not 8 again.
    lastMemoryId_ = std::max(last, result.id);
    // The copy is made after the id is set, so the caller's object and the queue entry carry the
    // same id.
    queue_.push_back(result);
    return ok;
}

// Stores a new attempt count and time for one result. An id that is not in the queue changes
// nothing in memory.
bool SqliteOnlineStore::Reschedule(std::int64_t id, int attempts, std::int64_t nextAttemptAt) {
    for (auto& q : queue_)
        if (q.id == id) {
            q.attempts = attempts;
            q.nextAttemptAt = nextAttemptAt;
        }
    return Write(kReschedule, [&](sqlite3_stmt* s) {
        sqlite3_bind_int64(s, 1, id);
        sqlite3_bind_int(s, 2, attempts);
        sqlite3_bind_int64(s, 3, nextAttemptAt);
    });
}

bool SqliteOnlineStore::Remove(std::int64_t id) {
    // The entry leaves the queue even if the delete below fails; its row then stays in the file
    // and is read again at the next open.
    std::erase_if(queue_, [id](const QueuedResult& q) { return q.id == id; });
    return Write(kRemove, [&](sqlite3_stmt* s) { sqlite3_bind_int64(s, 1, id); });
}

}  // namespace platform
