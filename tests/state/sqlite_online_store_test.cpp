// The global leaderboard's device storage in the progress database: the player
// and the queue read back by a later run, one result per ticket, an owner-only
// file, and a database it cannot use.
#include "backends/sqlite/sqlite_online_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "backends/sqlite/sqlite_store.h"
#include "platform/log.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::OnlinePlayer;
using platform::QueuedResult;
using platform::SqliteOnlineStore;

class SqliteOnlineStoreTest : public ::testing::Test {
protected:
    // The committed key gives the tests something of the store's own to look for later. The store
    // then stays open, so the online storage works beside a live connection to the same file.
    SqliteOnlineStoreTest() {
        log.SetKeepLines(true);
        log.SetQuiet(true);
        store = platform::SqliteStore::Open(db, log);  // the store makes the file, as at start-up
        store->SetInt("Gold", 5);
        store->Flush();
    }
    std::unique_ptr<SqliteOnlineStore> Open() {
        // A fixed clock: stored times can be compared as exact numbers.
        return SqliteOnlineStore::Open({.path = db, .now = [] { return std::int64_t{1'800'000'000}; }}, log);
    }
    // Derives the record and the claimed score from the level, so level 3 claims 300. The id is
    // left alone, because Enqueue fills it in on the object passed to it.
    static QueuedResult Result(std::string ticket, int level) {
        QueuedResult r;
        r.ticket = std::move(ticket);
        r.level = level;
        r.record = "record 1\nlevel " + std::to_string(level) + "\nend 3600\n";
        r.claimedScore = 100 * level;
        return r;
    }

    test_support::TempFolder folder{"kb-online"};
    fs::path db = folder.Path() / "progress.db";
    platform::Log log;
    // Declared last and so destroyed first: the database is closed before the log and the folder
    // go.
    std::unique_ptr<platform::SqliteStore> store;
};

TEST_F(SqliteOnlineStoreTest, APlayerAndTheQueueAreReadBackByALaterRun) {
    {
        auto online = Open();
        ASSERT_TRUE(online->Persistent());
        EXPECT_FALSE(online->Player());
        EXPECT_TRUE(online->SavePlayer({"p-1", "tok-secret", "Player 4821"}));
        // "again" repeats the ticket of "a". Enqueue accepts it without adding a row, so removing
        // "b" leaves exactly one result for the later run.
        QueuedResult a = Result("t-1", 3), b = Result("t-2", 4), again = Result("t-1", 3);
        EXPECT_TRUE(online->Enqueue(a));
        EXPECT_TRUE(online->Enqueue(b));
        EXPECT_TRUE(online->Enqueue(again));  // one result per ticket
        EXPECT_LT(a.id, b.id);
        // Takes the number of attempts and a point in time, not a delay; both are expected back
        // unchanged below.
        EXPECT_TRUE(online->Reschedule(a.id, 2, 1'800'000'060));
        EXPECT_TRUE(online->Remove(b.id));
        // Saving again replaces the name of the one stored player.
        EXPECT_TRUE(online->SavePlayer({"p-1", "tok-secret", "Mai"}));
    }
    auto online = Open();
    EXPECT_EQ(online->Player(), (OnlinePlayer{"p-1", "tok-secret", "Mai"}));
    ASSERT_EQ(online->Queue().size(), 1u);
    QueuedResult expected = Result("t-1", 3);
    // The id is chosen by the storage, so it is copied over and the comparison covers the
    // remaining fields.
    expected.id = online->Queue()[0].id;
    expected.attempts = 2;
    expected.nextAttemptAt = 1'800'000'060;
    EXPECT_EQ(online->Queue()[0], expected);
    // The store's own keys are untouched beside the new tables.
    store.reset();
    store = platform::SqliteStore::Open(db, log);
    EXPECT_EQ(store->GetInt("Gold"), 5);
}

TEST_F(SqliteOnlineStoreTest, TheDatabaseHoldingTheTokenIsTheOwnersAlone) {
    // Widens the mode first, so that the test shows it being narrowed and does not depend on how
    // the file was created.
    ASSERT_EQ(chmod(db.c_str(), 0644), 0);
    auto online = Open();
    online->SavePlayer({"p-1", "tok-secret", "Player 4821"});
    struct stat st {};
    ASSERT_EQ(stat(db.c_str(), &st), 0);
    // The mask drops the file type, which stat returns in the same field.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    for (auto& line : log.Lines()) EXPECT_EQ(line.find("tok-secret"), std::string::npos) << line;
}

TEST_F(SqliteOnlineStoreTest, ATableItCannotReadLeavesItInMemoryAndTheFileAlone) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    // Has the name of the queue's table but no columns for the claimed score, the attempts or the
    // next attempt.
    ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE result_queue (id INTEGER PRIMARY KEY, ticket, level, record)", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    auto online = Open();
    EXPECT_FALSE(online->Persistent());
    QueuedResult r = Result("t-1", 3);
    EXPECT_FALSE(online->Enqueue(r));       // not on the device ...
    EXPECT_EQ(online->Queue().size(), 1u);  // ... but sent from memory this run
    // Looks through the whole log, since neither the number nor the order of lines is part of this
    // check.
    bool logged = false;
    for (auto& line : log.Lines())
        logged = logged || line.find("kept in memory only for this run") != std::string::npos;
    EXPECT_TRUE(logged);
}

}  // namespace
