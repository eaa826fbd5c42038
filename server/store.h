// The PostgreSQL store, through libpq: a pool of connections, queries whose
// values are always parameters, transactions, and the numbered migrations
// applied at start.
#pragma once

#include <semaphore.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;

namespace server {

/// The store cannot be reached, or a query failed for a reason that is not
/// the request's (a broken connection, a full disk, a timeout).
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// The rows of one query, values as text (null reads as nothing).
class Rows {
public:
    explicit Rows(pg_result* result);
    ~Rows();
    Rows(Rows&& other) noexcept;
    Rows& operator=(Rows&&) = delete;
    Rows(const Rows&) = delete;

    int size() const;
    bool null(int row, int column) const;
    std::string text(int row, int column) const;
    std::int64_t integer(int row, int column) const;
    bool boolean(int row, int column) const;
    /// Rows changed by an INSERT, UPDATE or DELETE.
    std::int64_t changed() const;
    pg_result* raw() const { return result_; }

private:
    pg_result* result_;
};

using Param = std::optional<std::string>;

/// One connection, borrowed from the pool for one request.
class Connection {
public:
    explicit Connection(pg_conn* conn) : conn_(conn) {}
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    /// Runs `sql` with $1, $2... bound to `params` (never spliced into the
    /// text). Throws StoreError when the store fails; a failed statement
    /// inside a transaction leaves it to be rolled back. A statement with
    /// parameters is prepared on the connection the first time it runs there
    /// and then only executed: a read is not parsed and planned again.
    Rows Query(const std::string& sql, const std::vector<Param>& params = {});
    /// The name `sql` is prepared under on this connection, preparing it
    /// first the first time (outside a pipeline).
    const std::string& Prepared(const std::string& sql, int params);
    /// Runs a script of several statements (no parameters: the migrations).
    void Script(const std::string& sql);
    /// Whether the connection still works (false after the server went away).
    bool healthy() const;

    pg_conn* raw() { return conn_; }

private:
    pg_conn* conn_;
    std::unordered_map<std::string, std::string> prepared_;  // statement text -> name
};

/// Runs `body` in a transaction on `c`; commits when it returns, rolls back
/// when it throws (and rethrows). Nothing is acknowledged before the commit
/// returned (synchronous_commit stays on).
template <typename Body>
auto InTransaction(Connection& c, Body&& body) {
    c.Query("BEGIN");
    try {
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            c.Query("COMMIT");
        } else {
            auto result = body();
            c.Query("COMMIT");
            return result;
        }
    } catch (...) {
        if (c.healthy()) {
            try {
                c.Query("ROLLBACK");
            } catch (...) {
            }
        }
        throw;
    }
}

/// Reads from many request threads sent down a few connections in libpq's
/// pipeline mode: each connection's thread takes every read waiting (up to a
/// batch), sends them in one write and hands each its rows. PostgreSQL then
/// runs a batch's statements one after the other without a wake-up and a
/// round trip for each. A failing statement fails only itself: the ones
/// PostgreSQL skipped after it go again in the next batch.
class ReadPipeline {
public:
    ReadPipeline(std::string conninfo, int connections);
    ~ReadPipeline();
    ReadPipeline(const ReadPipeline&) = delete;
    ReadPipeline& operator=(const ReadPipeline&) = delete;

    /// Runs one read-only statement (prepared once on each connection) and
    /// waits up to `wait` for its rows. Throws StoreError as Connection::Query.
    Rows Query(const std::string& sql, std::vector<Param> params, std::chrono::milliseconds wait);

private:
    struct Read;
    void Serve();
    void RunBatch(std::unique_ptr<Connection>& c, std::vector<std::shared_ptr<Read>>& batch);

    std::string conninfo_;
    std::mutex mutex_;
    std::condition_variable waiting_;
    std::vector<std::shared_ptr<Read>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

class Store {
public:
    /// `conninfo`: libpq's connection string (a password belongs in
    /// PGPASSFILE or PGPASSWORD, not here). At most `poolSize` connections
    /// lent to requests, and `readConnections` more for reads in a pipeline
    /// (none: reads borrow from the pool).
    Store(std::string conninfo, int poolSize, int readConnections = 0);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    /// A connection, waiting up to `wait` for one to come free; throws
    /// StoreError when the store cannot be reached.
    class Lease {
    public:
        Lease(Store& store, std::unique_ptr<Connection> c) : store_(&store), c_(std::move(c)) {}
        Lease(Lease&& o) noexcept : store_(o.store_), c_(std::move(o.c_)) {}
        ~Lease();
        Connection* operator->() { return c_.get(); }
        Connection& operator*() { return *c_; }

    private:
        Store* store_;
        std::unique_ptr<Connection> c_;
    };
    Lease Acquire(std::chrono::milliseconds wait = std::chrono::milliseconds(2000));

    /// Runs a read-only statement of one row set, through the read pipeline
    /// when there is one, else on a connection of the pool.
    Rows Read(const std::string& sql, std::vector<Param> params,
              std::chrono::milliseconds wait = std::chrono::milliseconds(5500));

    /// Applies the migrations the database lacks, each in one transaction,
    /// recorded in schema_version; several servers starting at once take
    /// turns. Returns the schema version.
    int Migrate();

private:
    void Return(std::unique_ptr<Connection> c);

    std::string conninfo_;
    // One slot a connection that may be open (lent or idle): a request waits
    // for a slot, then takes an idle connection or opens one. Only the idle
    // list needs the mutex, for a moment; waiting is the semaphore's, so a
    // crowd of requests waiting for a connection does not queue on the mutex.
    sem_t slots_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::unique_ptr<ReadPipeline> reads_;
};

/// The migrations built into the server: number and SQL, in order.
struct Migration {
    int version;
    const char* name;
    const char* sql;
};
const std::vector<Migration>& Migrations();

}  // namespace server
