// The PostgreSQL store on libpq.
#include "store.h"

#include <libpq-fe.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace server {

// --- rows ---------------------------------------------------------------------
Rows::Rows(pg_result* result) : result_(result) {}
Rows::~Rows() {
    if (result_) PQclear(result_);
}
Rows::Rows(Rows&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
int Rows::size() const { return PQntuples(result_); }
bool Rows::null(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }
std::string Rows::text(int row, int column) const {
    return std::string(PQgetvalue(result_, row, column), static_cast<std::size_t>(PQgetlength(result_, row, column)));
}
std::int64_t Rows::integer(int row, int column) const {
    return std::strtoll(PQgetvalue(result_, row, column), nullptr, 10);
}
bool Rows::boolean(int row, int column) const { return PQgetvalue(result_, row, column)[0] == 't'; }
std::int64_t Rows::changed() const {
    const char* n = PQcmdTuples(result_);
    return n && *n ? std::strtoll(n, nullptr, 10) : 0;
}

// --- a connection ---------------------------------------------------------------
Connection::~Connection() { PQfinish(conn_); }

bool Connection::healthy() const { return PQstatus(conn_) == CONNECTION_OK; }

namespace {

void Check(pg_conn* conn, pg_result* result) {
    const auto status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        // The message names the statement's problem; values are not in it
        // (they travel apart from the text).
        std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(conn);
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        throw StoreError(message.empty() ? "the query failed" : message);
    }
}

}  // namespace

Rows Connection::Query(const std::string& sql, const std::vector<Param>& params) {
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    const int count = static_cast<int>(values.size());
    if (params.empty()) {
        // (BEGIN, COMMIT, SET...: nothing to plan, and not all can be prepared)
        Rows rows(PQexecParams(conn_, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0));
        Check(conn_, rows.raw());
        return rows;
    }
    auto named = prepared_.find(sql);
    if (named == prepared_.end()) {
        std::string name = "kb" + std::to_string(prepared_.size() + 1);
        Rows made(PQprepare(conn_, name.c_str(), sql.c_str(), count, nullptr));
        Check(conn_, made.raw());
        named = prepared_.emplace(sql, std::move(name)).first;
    }
    Rows rows(PQexecPrepared(conn_, named->second.c_str(), count, values.data(), nullptr, nullptr, 0));
    Check(conn_, rows.raw());
    return rows;
}

void Connection::Script(const std::string& sql) {
    pg_result* result = PQexec(conn_, sql.c_str());
    Rows rows(result);
    const auto status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if ((status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) || PQstatus(conn_) != CONNECTION_OK) {
        std::string message = PQerrorMessage(conn_);
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        throw StoreError(message);
    }
}

// --- the pool -----------------------------------------------------------------------
namespace {
// A statement never holds a request for long.
const std::string kStatementTimeout = "SET statement_timeout = '5s'";
}  // namespace

Store::Store(std::string conninfo, int poolSize) : conninfo_(std::move(conninfo)) {
    ::sem_init(&slots_, 0, static_cast<unsigned>(poolSize));
}
Store::~Store() { ::sem_destroy(&slots_); }

std::unique_ptr<Connection> Store::Open() {
    pg_conn* conn = PQconnectdb(conninfo_.c_str());
    auto c = std::make_unique<Connection>(conn);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        std::string message = conn ? PQerrorMessage(conn) : "out of memory";
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        throw StoreError("cannot connect to the store: " + message);
    }
    // A lock is not waited for without end, nor a statement (above).
    c->Query("SET client_min_messages = warning");
    c->Query(kStatementTimeout);
    c->Query("SET lock_timeout = '3s'");
    c->Query("SET idle_in_transaction_session_timeout = '10s'");
    // Each statement is planned once, when it is prepared on the connection.
    // Left to choose, PostgreSQL plans a board's page again at every run
    // (0.3 to 0.7 ms, more than the page's reading), since a plan made without
    // the values of its LIMIT looks dearer; the statements here are written so
    // that their plan does not depend on the values.
    c->Query("SET plan_cache_mode = force_generic_plan");
    return c;
}

Store::Lease::~Lease() {
    if (store_ && c_) store_->Return(std::move(c_));
}

void Store::Return(std::unique_ptr<Connection> c) {
    if (c->healthy() && PQtransactionStatus(c->raw()) == PQTRANS_IDLE) {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(c));
    } else {
        c.reset();  // a broken connection is closed; the next Acquire opens a new one
    }
    ::sem_post(&slots_);
}

Store::Lease Store::Acquire(std::chrono::milliseconds wait) {
    timespec until{};
    ::clock_gettime(CLOCK_MONOTONIC, &until);
    const auto ns = until.tv_nsec + std::chrono::nanoseconds(wait).count();
    until.tv_sec += static_cast<time_t>(ns / 1000000000);
    until.tv_nsec = static_cast<long>(ns % 1000000000);
    int waited;
    while ((waited = ::sem_clockwait(&slots_, CLOCK_MONOTONIC, &until)) != 0 && errno == EINTR) {
    }
    if (waited != 0) throw StoreError("every store connection is busy");
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(c));
        }
    }
    try {
        return Lease(*this, Open());
    } catch (...) {
        ::sem_post(&slots_);
        throw;
    }
}

int Store::Migrate() {
    Lease c = Acquire();
    c->Query("SELECT pg_advisory_lock(727100)");
    struct Unlock {
        Connection& c;
        ~Unlock() {
            try {
                if (c.healthy()) c.Query("SELECT pg_advisory_unlock(727100)");
            } catch (...) {
            }
        }
    } unlock{*c};
    // A migration rewrites whole tables (millions of rows on a live board),
    // which takes longer than a request's statement may: no time limit while
    // migrating; the connection goes back to the pool with the usual one.
    c->Query("SET statement_timeout = 0");
    struct RestoreTimeout {
        Connection& c;
        ~RestoreTimeout() {
            try {
                if (c.healthy()) c.Query(kStatementTimeout);
            } catch (...) {
            }
        }
    } restore{*c};
    c->Query(
        "CREATE TABLE IF NOT EXISTS schema_version (version integer PRIMARY KEY, name text NOT NULL, "
        "applied_at timestamptz NOT NULL DEFAULT now())");
    Rows current = c->Query("SELECT coalesce(max(version), 0) FROM schema_version");
    int version = static_cast<int>(current.integer(0, 0));
    for (const Migration& m : Migrations()) {
        if (m.version <= version) continue;
        InTransaction(*c, [&] {
            c->Script(m.sql);
            c->Query("INSERT INTO schema_version (version, name) VALUES ($1, $2)", {std::to_string(m.version), m.name});
        });
        version = m.version;
    }
    return version;
}

}  // namespace server
