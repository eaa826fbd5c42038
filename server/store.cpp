// The PostgreSQL store on libpq.
#include "store.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <utility>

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

// libpq's messages end in a line break.
std::string WithoutTrailingSpace(std::string message) {
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return message;
}

void Check(pg_conn* conn, pg_result* result) {
    const auto status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        // The message names the statement's problem; values are not in it
        // (they travel apart from the text).
        const std::string message = WithoutTrailingSpace(result ? PQresultErrorMessage(result) : PQerrorMessage(conn));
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
    Rows rows(PQexecPrepared(conn_, Prepared(sql, count).c_str(), count, values.data(), nullptr, nullptr, 0));
    Check(conn_, rows.raw());
    return rows;
}

const std::string& Connection::Prepared(const std::string& sql, int params) {
    auto named = prepared_.find(sql);
    if (named == prepared_.end()) {
        std::string name = "kb" + std::to_string(prepared_.size() + 1);
        Rows made(PQprepare(conn_, name.c_str(), sql.c_str(), params, nullptr));
        Check(conn_, made.raw());
        named = prepared_.emplace(sql, std::move(name)).first;
    }
    return named->second;
}

void Connection::Script(const std::string& sql) {
    pg_result* result = PQexec(conn_, sql.c_str());
    Rows rows(result);
    const auto status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if ((status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) || PQstatus(conn_) != CONNECTION_OK) {
        throw StoreError(WithoutTrailingSpace(PQerrorMessage(conn_)));
    }
}

// --- opening a connection -----------------------------------------------------------
namespace {
// A statement never holds a request for long.
const std::string kStatementTimeout = "SET statement_timeout = '5s'";

std::unique_ptr<Connection> OpenConnection(const std::string& conninfo) {
    pg_conn* conn = PQconnectdb(conninfo.c_str());
    auto c = std::make_unique<Connection>(conn);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        throw StoreError("cannot connect to the store: " +
                         WithoutTrailingSpace(conn ? PQerrorMessage(conn) : "out of memory"));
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

}  // namespace

// --- the read pipeline --------------------------------------------------------------
struct ReadPipeline::Read {
    std::string sql;
    std::vector<Param> params;
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    pg_result* result = nullptr;  // owned until taken
    std::string error;
    ~Read() {
        if (result) PQclear(result);
    }
    void Answer(pg_result* r, std::string why) {
        {
            std::lock_guard lock(mutex);
            result = r;
            error = std::move(why);
            done = true;
        }
        answered.notify_one();
    }
};

ReadPipeline::ReadPipeline(std::string conninfo, int connections) : conninfo_(std::move(conninfo)) {
    for (int i = 0; i < connections; ++i) threads_.emplace_back([this] { Serve(); });
}

ReadPipeline::~ReadPipeline() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    waiting_.notify_all();
    for (auto& t : threads_) t.join();
    for (auto& read : queue_) read->Answer(nullptr, "the server is stopping");
}

Rows ReadPipeline::Query(const std::string& sql, std::vector<Param> params, std::chrono::milliseconds wait) {
    auto read = std::make_shared<Read>();
    read->sql = sql;
    read->params = std::move(params);
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(read);
    }
    waiting_.notify_one();
    std::unique_lock lock(read->mutex);
    if (!read->answered.wait_for(lock, wait, [&] { return read->done; }))
        throw StoreError("the store did not answer in time");
    if (!read->result) throw StoreError(read->error.empty() ? "the query failed" : read->error);
    return Rows(std::exchange(read->result, nullptr));
}

void ReadPipeline::Serve() {
    std::unique_ptr<Connection> c;
    std::vector<std::shared_ptr<Read>> batch;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            waiting_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            // A batch small enough that its answers fit the socket's buffers
            // while it is still being sent (blocking mode).
            const std::size_t take = std::min<std::size_t>(queue_.size(), 64);
            batch.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(take));
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(take));
        }
        if (!batch.empty()) waiting_.notify_one();  // more waiting: another connection's turn
        RunBatch(c, batch);
        batch.clear();
    }
}

void ReadPipeline::RunBatch(std::unique_ptr<Connection>& c, std::vector<std::shared_ptr<Read>>& batch) {
    // (an answered read's place in the batch is emptied)
    auto failRest = [&](const std::string& why) {
        for (auto& read : batch)
            if (read) read->Answer(nullptr, why);
    };
    try {
        if (!c || !c->healthy()) c = OpenConnection(conninfo_);
        // Statements new to this connection are prepared first, the usual way.
        std::vector<const std::string*> names;
        names.reserve(batch.size());
        for (const auto& read : batch) names.push_back(&c->Prepared(read->sql, static_cast<int>(read->params.size())));
        if (PQenterPipelineMode(c->raw()) != 1) throw StoreError(PQerrorMessage(c->raw()));
        // The whole batch in one write: the statements, then one sync point.
        for (std::size_t i = 0; i < batch.size(); ++i) {
            std::vector<const char*> values;
            for (const auto& p : batch[i]->params) values.push_back(p ? p->c_str() : nullptr);
            if (PQsendQueryPrepared(c->raw(), names[i]->c_str(), static_cast<int>(values.size()), values.data(),
                                    nullptr, nullptr, 0) != 1)
                throw StoreError(PQerrorMessage(c->raw()));
        }
        if (PQpipelineSync(c->raw()) != 1) throw StoreError(PQerrorMessage(c->raw()));
        // Each read's rows (or its error) and the end of its results. After a
        // statement that fails, PostgreSQL skips the rest of the batch: those
        // go back to the front of the queue for another batch.
        std::vector<std::shared_ptr<Read>> skipped;
        for (std::size_t i = 0; i < batch.size(); ++i) {
            pg_result* result = PQgetResult(c->raw());
            if (!result) throw StoreError(PQerrorMessage(c->raw()));
            const auto status = PQresultStatus(result);
            while (pg_result* more = PQgetResult(c->raw())) PQclear(more);  // up to the NULL ending its results
            if (status == PGRES_PIPELINE_ABORTED) {
                PQclear(result);
                skipped.push_back(batch[i]);
                continue;
            }
            std::string why;
            if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
                why = WithoutTrailingSpace(PQresultErrorMessage(result));
                if (why.empty()) why = "the query failed";
                PQclear(result);
                result = nullptr;
            }
            batch[i]->Answer(result, why);
            batch[i].reset();
        }
        pg_result* sync = PQgetResult(c->raw());
        const bool synced = sync && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
        if (sync) PQclear(sync);
        if (!skipped.empty()) {
            {
                std::lock_guard lock(mutex_);
                queue_.insert(queue_.begin(), skipped.begin(), skipped.end());
            }
            waiting_.notify_one();
        }
        if (!synced) {
            c.reset();
            return;
        }
        if (PQexitPipelineMode(c->raw()) != 1) c.reset();
    } catch (const std::exception& e) {
        // Those not answered yet fail with it; the connection starts afresh.
        failRest(e.what());
        c.reset();
    }
}

// --- the pool -----------------------------------------------------------------------
Store::Store(std::string conninfo, int poolSize, int readConnections) : conninfo_(std::move(conninfo)) {
    ::sem_init(&slots_, 0, static_cast<unsigned>(poolSize));
    if (readConnections > 0) reads_ = std::make_unique<ReadPipeline>(conninfo_, readConnections);
}
Store::~Store() {
    reads_.reset();
    ::sem_destroy(&slots_);
}

Rows Store::Read(const std::string& sql, std::vector<Param> params, std::chrono::milliseconds wait) {
    if (reads_) return reads_->Query(sql, std::move(params), wait);
    Lease c = Acquire();
    return c->Query(sql, params);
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
        return Lease(*this, OpenConnection(conninfo_));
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
