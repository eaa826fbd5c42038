// Tests of the key-value store backends: the shared contract, then the SQLite
// file's persistence, damage handling and crash safety.
#include "backends/sqlite/sqlite_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "doubles/memory_store.h"
#include "platform/log.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::KeyValueStore;
using platform::Log;
using platform::SqliteStore;
using test_support::ReadBytes;
using test_support::TempFolder;
using test_support::WriteBytes;
using Values = std::map<std::string, std::int32_t, std::less<>>;

/// The files in `folder` whose names start with `prefix`, sorted.
std::vector<fs::path> FilesStartingWith(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // rfind with position 0 can match only at the start of the name, which makes this a prefix
        // test that does not search the rest.
        if (entry.path().filename().string().rfind(prefix, 0) == 0) out.push_back(entry.path());
    }
    // A directory is listed in no particular order, and tests rely on the position of the files in
    // the result.
    std::sort(out.begin(), out.end());
    return out;
}

// ---------------------------------------------------------------------------
// The contract every backend keeps.

struct Backend {
    // Serves both as the suffix of the test name and as the text that PrintTo writes.
    const char* name;
    // Receives the folder and not a file, so each backend decides what, if anything, it puts
    // there.
    std::function<std::unique_ptr<KeyValueStore>(const fs::path& folder, Log& log)> open;
};

void PrintTo(const Backend& backend, std::ostream* out) { *out << backend.name; }

class StoreContractTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        log_.SetKeepLines(true);
        log_.SetQuiet(true);
        store_ = GetParam().open(folder_.Path(), log_);
    }

    // Declared first so that it is destroyed last: the store closes its file, then the log goes,
    // then the folder.
    TempFolder folder_{"kb-store"};
    Log log_;
    std::unique_ptr<KeyValueStore> store_;
};

TEST_P(StoreContractTest, AbsentKeysReadZeroAndAreNotCreated) {
    EXPECT_EQ(store_->GetInt("Gold"), 0);
    EXPECT_FALSE(store_->HasKey("Gold"));
    // If reading an absent key had queued it with the value 0, this flush would bring it out and
    // All() would no longer be empty.
    store_->Flush();
    EXPECT_TRUE(store_->All().empty());
}

TEST_P(StoreContractTest, KeepsEveryValueUnderEveryKey) {
    // Keys that a careless comparison would merge or cut: one is a prefix of another, two differ
    // only in case, and others hold quotes, bytes outside ASCII or a zero byte. The values include
    // both 32-bit limits and a stored 0, which must differ from an absent key. The explicit length
    // 10 keeps the part after the zero byte, where a plain literal would end at "nul".
    const Values values{
        {"", 3},
        {"LEVEL1", 1},
        {"LEVEL10", 10},
        {"level1", -1},
        {"Gold", 0},
        {"min", std::numeric_limits<std::int32_t>::min()},
        {"max", std::numeric_limits<std::int32_t>::max()},
        {"it's; DROP TABLE kv; --", 7},
        {"\xc4\x91\xe1\xba\xadu", 8},
        {std::string("nul\0inside", 10), 9},
    };
    for (const auto& [key, value] : values) store_->SetInt(key, value);
    store_->SetInt("Gold", 0);
    store_->Flush();

    EXPECT_EQ(store_->All(), values);
    for (const auto& [key, value] : values) {
        EXPECT_TRUE(store_->HasKey(key)) << key;
        EXPECT_EQ(store_->GetInt(key), value) << key;
    }
    // A backend that cut keys at the zero byte would have this one.
    EXPECT_FALSE(store_->HasKey("nul"));
    EXPECT_TRUE(log_.Lines().empty());
}

TEST_P(StoreContractTest, LaterSetReplacesEarlierOne) {
    store_->SetInt("HIGH3", 800);
    // Flushed in between, so that the second value has to replace a stored one and not just a
    // pending one. It must be readable at once, before its own flush.
    store_->Flush();
    store_->SetInt("HIGH3", 801);
    EXPECT_EQ(store_->GetInt("HIGH3"), 801);
    store_->Flush();
    EXPECT_EQ(store_->All(), (Values{{"HIGH3", 801}}));
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreContractTest,
                         ::testing::Values(Backend{"Memory",
                                                   [](const fs::path&, Log&) -> std::unique_ptr<KeyValueStore> {
                                                       // Has no file and no use for the log, so both
                                                       // arguments stay unnamed.
                                                       return std::make_unique<platform::MemoryStore>();
                                                   }},
                                           Backend{
                                               "Sqlite",
                                               [](const fs::path& folder, Log& log) -> std::unique_ptr<KeyValueStore> {
                                                   return SqliteStore::Open(folder / "prefs.db", log);
                                               }}),
                         [](const ::testing::TestParamInfo<Backend>& test) { return std::string(test.param.name); });

// ---------------------------------------------------------------------------
// The SQLite file.

class SqliteStoreTest : public ::testing::Test {
protected:
    SqliteStoreTest() {
        log_.SetKeepLines(true);
        log_.SetQuiet(true);
    }

    // Reads path_ at each call, so a test can point it elsewhere before opening. Calling this
    // again after the previous store is gone stands for a restart.
    std::unique_ptr<SqliteStore> Open() { return SqliteStore::Open(path_, log_); }

    /// Writes `values` into a cleanly closed database file.
    void Prepare(const Values& values) {
        // The store goes out of scope at the end of this function, so callers may alter the file
        // directly afterwards.
        auto store = Open();
        for (const auto& [key, value] : values) store->SetInt(key, value);
        store->Flush();
        ASSERT_TRUE(store->Persistent());
    }

    TempFolder folder_{"kb-store"};
    fs::path path_ = folder_.Path() / "prefs.db";
    Log log_;
};

TEST_F(SqliteStoreTest, FlushedValuesSurviveReopen) {
    const Values values{{"THE_FIRST", 1}, {"Gold", 5}, {"LEVEL1", 1},
                        {"HIGH1", 1250},  {"BEST", 1}, {"min", std::numeric_limits<std::int32_t>::min()}};
    {
        auto store = Open();
        ASSERT_TRUE(store->Persistent());
        for (const auto& [key, value] : values) store->SetInt(key, value);
        store->Flush();
        // Six keys were set, yet a single commit is counted.
        EXPECT_EQ(store->Commits(), 1u) << "one flush is one transaction";
        EXPECT_EQ(store->PendingKeys(), 0u);
    }
    {
        auto store = Open();
        EXPECT_EQ(store->All(), values);
        // One existing key and one new one: the flush must merge them with the values already
        // stored and leave the remaining keys as they were.
        store->SetInt("Gold", 3);
        store->SetInt("Ads", 2);
        store->Flush();
    }
    Values changed = values;
    changed["Gold"] = 3;
    changed["Ads"] = 2;
    EXPECT_EQ(Open()->All(), changed);
    EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(SqliteStoreTest, ClosingFlushesPendingChanges) {
    // The store is a temporary that is destroyed at the end of this statement. There is no call to
    // Flush, so the value reaches the file only if closing writes it.
    Open()->SetInt("MyLevel", 100);
    EXPECT_EQ(Open()->All(), (Values{{"MyLevel", 100}}));
}

TEST_F(SqliteStoreTest, CreatesMissingFolders) {
    // Neither "a" nor "b" exists yet, so more than one level has to be created.
    path_ = folder_.Path() / "a" / "b" / "prefs.db";
    Prepare({{"Gold", 5}});
    EXPECT_EQ(Open()->GetInt("Gold"), 5);
    EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(SqliteStoreTest, FlushWithoutChangesTouchesNoFile) {
    auto store = Open();
    store->SetInt("HIGH2", 400);
    store->Flush();
    const std::uint64_t commits = store->Commits();

    // The defaulted comparison lets two whole vectors of these be compared below.
    struct Snapshot {
        bool exists;
        off_t size;
        std::int64_t mtime_ns;
        bool operator==(const Snapshot&) const = default;
    };
    auto snapshot = [&] {
        std::vector<Snapshot> out;
        // The database and the two side files of write-ahead logging, in a fixed order: index 1 is
        // the log.
        for (const char* side : {"", "-wal", "-shm"}) {
            struct stat st {};
            fs::path file = path_;
            // += appends to the file name itself, where / would add another path component.
            file += side;
            if (stat(file.c_str(), &st) != 0) {
                // A missing file gets an entry too, so creating or removing one also shows as a
                // difference.
                out.push_back({false, 0, 0});
            } else {
                // Nanoseconds, because a write within the same second would not change the whole
                // seconds.
                out.push_back({true, st.st_size,
                               static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec});
            }
        }
        return out;
    };
    const auto before = snapshot();
    // The store has to stay open for this: SQLite normally removes the log when the last
    // connection closes.
    ASSERT_TRUE(before[1].exists) << "the write-ahead log is in use";

    for (int i = 0; i < 1000; ++i) store->Flush();
    // Setting a key to its present value must not leave anything pending, or the flush would count
    // another commit.
    store->SetInt("HIGH2", 400);  // equal to the stored value: not a change
    store->Flush();

    EXPECT_EQ(store->Commits(), commits);
    EXPECT_EQ(store->PendingKeys(), 0u);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SqliteStoreTest, UsesWriteAheadLogAndOneTableOfIntegers) {
    Prepare({{"Gold", 5}, {"HIGH1", 90}});

    sqlite3* db = nullptr;
    // Opened read-only, so the check cannot create or change the database it looks at.
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Joins cells with "=" and rows with ";", so the row for Gold becomes "Gold=5=integer". A
    // statement that cannot be prepared gives an empty string, which then fails the comparison.
    auto text = [&](const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                if (!out.empty()) out += ";";
                for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                    if (i > 0) out += "=";
                    // SQLite returns a null pointer for a NULL cell, and appending that to a
                    // string is undefined.
                    const unsigned char* cell = sqlite3_column_text(stmt, i);
                    out += cell != nullptr ? reinterpret_cast<const char*>(cell) : "NULL";
                }
            }
        }
        sqlite3_finalize(stmt);
        return out;
    };
    // Write-ahead mode is recorded in the database file, so this separate connection sees what the
    // store chose.
    EXPECT_EQ(text("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(text("SELECT name FROM sqlite_schema WHERE type = 'table'"), "kv");
    // typeof reports how each value is really stored; a number kept as text would look the same in
    // the value column.
    EXPECT_EQ(text("SELECT key, value, typeof(value) FROM kv ORDER BY key"), "Gold=5=integer;HIGH1=90=integer");
    sqlite3_close_v2(db);
}

/// Kinds of damage a saved-progress file can come back with.
struct Damage {
    const char* name;
    // Called with the path of a database that Prepare has closed. It may rewrite the bytes,
    // replace the file or edit it through SQLite.
    std::function<void(const fs::path&)> apply;
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

// Adds the parameter through WithParamInterface because SqliteStoreTest already derives from Test;
// TestWithParam would bring in a second Test base.
class SqliteDamageTest : public SqliteStoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(SqliteDamageTest, DamagedFileIsMovedAsideAndStoreStartsEmpty) {
    Prepare({{"Gold", 5}, {"BEST", 3}});
    GetParam().apply(path_);
    // Taken after the damage and before the store opens the file, for comparison with the copy
    // that is set aside.
    const std::string damaged = ReadBytes(path_);

    {
        auto store = Open();
        EXPECT_TRUE(store->Persistent());
        EXPECT_TRUE(store->All().empty());
        // Not flushed: closing the store writes it, and the reopening at the end of the test finds
        // it.
        store->SetInt("Gold", 5);
    }

    const auto moved = FilesStartingWith(folder_.Path(), "prefs.db.corrupt-");
    ASSERT_EQ(moved.size(), 1u);
    // The suffix is eight digits, a T and six digits, with nothing after it when the name is still
    // free.
    EXPECT_TRUE(std::regex_match(moved[0].filename().string(), std::regex(R"(prefs\.db\.corrupt-\d{8}T\d{6})")))
        << moved[0];
    // Compares inside EXPECT_TRUE, so a failure does not print the binary contents.
    EXPECT_TRUE(ReadBytes(moved[0]) == damaged) << "the damaged copy is kept as it was";

    ASSERT_EQ(log_.Lines().size(), 1u);
    const std::string& line = log_.Lines()[0];
    EXPECT_NE(line.find(path_.string()), std::string::npos) << line;
    EXPECT_NE(line.find(moved[0].string()), std::string::npos) << line;

    // The new file works like any other.
    EXPECT_EQ(Open()->All(), (Values{{"Gold", 5}}));
    // Still the one line from before: opening the replacement file finds nothing to report.
    EXPECT_EQ(log_.Lines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SqliteDamageTest,
    ::testing::Values(
        Damage{"GarbageBytes",
               [](const fs::path& path) {
                   // The bytes come from a formula, so each run sees the same ones. The first is
                   // 13, while a SQLite file begins with the letter S, so the header is already
                   // wrong.
                   std::string bytes(3000, '\0');
                   for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
                   WriteBytes(path, bytes);
               }},
        Damage{"TextFile", [](const fs::path& path) { WriteBytes(path, "Gold=5\nBEST=3\n"); }},
        Damage{"HeaderOnly", [](const fs::path& path) { WriteBytes(path, ReadBytes(path).substr(0, 100)); }},
        Damage{"TrashedTablePage",
               [](const fs::path& path) {
                   // Overwrites bytes 4096 to 8191 and leaves the first 4096, which hold the file
                   // header, intact. The file still looks like a database, and the damage shows
                   // only when later pages are read.
                   std::string bytes = ReadBytes(path);
                   ASSERT_GE(bytes.size(), 2u * 4096u);
                   for (std::size_t i = 4096; i < 2 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
                   WriteBytes(path, bytes);
               }},
        Damage{"ForeignTable",
               [](const fs::path& path) {
                   // A sound database whose kv table has other columns: SQLite has no complaint,
                   // so the store itself must check the shape of the table.
                   fs::remove(path);
                   sqlite3* db = nullptr;
                   sqlite3_open(path.c_str(), &db);
                   sqlite3_exec(db, "CREATE TABLE kv (name TEXT, data BLOB)", nullptr, nullptr, nullptr);
                   sqlite3_close(db);
               }},
        Damage{"TextValue",
               [](const fs::path& path) {
                   sqlite3* db = nullptr;
                   sqlite3_open(path.c_str(), &db);
                   // The text cannot be converted to a number, so it stays text. The file is
                   // intact for SQLite, and only a check of the value's type finds it.
                   sqlite3_exec(db, "UPDATE kv SET value = 'five' WHERE key = 'Gold'", nullptr, nullptr, nullptr);
                   sqlite3_close(db);
               }},
        Damage{"ValueBeyond32Bits",
               [](const fs::path& path) {
                   sqlite3* db = nullptr;
                   sqlite3_open(path.c_str(), &db);
                   // This is 2 to the power of 32, one step past what 32 bits can hold. Cut down
                   // to 32 bits it would read as 0 and pass for a real value.
                   sqlite3_exec(db, "UPDATE kv SET value = 4294967296 WHERE key = 'Gold'", nullptr, nullptr, nullptr);
                   sqlite3_close(db);
               }}),
    [](const ::testing::TestParamInfo<Damage>& test) { return std::string(test.param.name); });

TEST_F(SqliteStoreTest, SideFilesMoveWithTheDamagedFile) {
    // Not a database, so opening the store has to move it, and the two files beside it must go
    // along; left behind, they would lie next to a new database they do not belong to.
    WriteBytes(path_, std::string(4096, 'x'));
    fs::path wal = path_;
    wal += "-wal";
    WriteBytes(wal, "stale log");
    fs::path shm = path_;
    shm += "-shm";
    WriteBytes(shm, "stale index");

    Open()->SetInt("Gold", 1);

    const auto moved = FilesStartingWith(folder_.Path(), "prefs.db.corrupt-");
    // After sorting, the plain name comes first because it is the beginning of the others, then
    // "-shm" and then "-wal".
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_TRUE(ReadBytes(moved[0]) == std::string(4096, 'x'));
    EXPECT_EQ(moved[1].string(), moved[0].string() + "-shm");
    EXPECT_EQ(ReadBytes(moved[1]), "stale index");
    EXPECT_EQ(moved[2].string(), moved[0].string() + "-wal");
    EXPECT_EQ(ReadBytes(moved[2]), "stale log");
    EXPECT_EQ(Open()->All(), (Values{{"Gold", 1}}));
}

TEST_F(SqliteStoreTest, RepeatedDamageNeverOverwritesAnEarlierCopy) {
    for (char fill : {'a', 'b', 'c'}) {
        WriteBytes(path_, std::string(2048, fill));
        // Opening sets the damaged file aside and closing leaves a new one, which the next pass
        // overwrites with fresh damage. The passes can fall within the same second, so the time in
        // the name is not enough to keep the copies apart.
        EXPECT_TRUE(Open()->All().empty());
    }
    const auto moved = FilesStartingWith(folder_.Path(), "prefs.db.corrupt-");
    ASSERT_EQ(moved.size(), 3u);
    std::vector<std::string> contents;
    for (const auto& file : moved) contents.push_back(ReadBytes(file));
    // Sorted by content, since the names need not follow the order in which the copies were made.
    std::sort(contents.begin(), contents.end());
    EXPECT_TRUE(contents ==
                (std::vector<std::string>{std::string(2048, 'a'), std::string(2048, 'b'), std::string(2048, 'c')}));
    EXPECT_EQ(log_.Lines().size(), 3u);
}

TEST_F(SqliteStoreTest, EmptyFileIsAFreshStore) {
    // SQLite takes a file of zero bytes for a new database, so this is not damage: nothing is
    // moved and nothing is logged.
    WriteBytes(path_, "");
    auto store = Open();
    EXPECT_TRUE(store->Persistent());
    EXPECT_TRUE(log_.Lines().empty());
    EXPECT_TRUE(FilesStartingWith(folder_.Path(), "prefs.db.corrupt-").empty());
}

TEST_F(SqliteStoreTest, UnwritableFolderKeepsProgressInMemory) {
    // A plain file where a folder is needed stops even root, which ignores permission bits.
    const fs::path blocker = folder_.Path() / "not-a-folder";
    WriteBytes(blocker, "file");
    path_ = blocker / "prefs.db";

    auto store = Open();
    EXPECT_FALSE(store->Persistent());
    ASSERT_EQ(log_.Lines().size(), 1u);
    EXPECT_NE(log_.Lines()[0].find("memory only"), std::string::npos) << log_.Lines()[0];

    store->SetInt("Gold", 5);
    store->Flush();
    EXPECT_EQ(store->GetInt("Gold"), 5);
    // In memory there is nothing left to write, so a flush clears the pending keys while the
    // values stay readable.
    EXPECT_EQ(store->PendingKeys(), 0u);
    store.reset();
    // Closing must not repeat the warning given at opening.
    EXPECT_EQ(log_.Lines().size(), 1u);
    EXPECT_EQ(ReadBytes(blocker), "file");
}

// A full disk is named as such, with its folder: SQLite alone says only
// "disk I/O error". Needs a small file system of its own (root may mount one).
TEST_F(SqliteStoreTest, FullDiskAtOpenNamesTheFolder) {
    const fs::path folder = folder_.Path() / "small";
    fs::create_directory(folder);
    // Mounting needs privileges that an ordinary test run lacks; the test is then skipped and not
    // failed.
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    struct Unmount {
        const fs::path& at;
        // Runs after the store declared below it has closed and before the fixture's folder goes.
        // MNT_DETACH takes the mount out of the tree even if something still uses it.
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{folder};
    {
        std::ofstream filler(folder / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        // Writes until the file system refuses a block; 64 KiB has room for at most sixteen of
        // them. The surrounding scope closes the file before the store is opened.
        while (filler.write(block.data(), block.size())) {
        }
    }
    path_ = folder / "prefs.db";
    auto store = Open();
    EXPECT_FALSE(store->Persistent());
    ASSERT_EQ(log_.Lines().size(), 1u);
    EXPECT_NE(log_.Lines()[0].find("the disk holding " + folder.string() + " is full"), std::string::npos)
        << log_.Lines()[0];
}

TEST_F(SqliteStoreTest, ReadOnlyFolderKeepsSavedProgressForThisRun) {
    const fs::path folder = folder_.Path() / "locked";
    fs::create_directory(folder);
    path_ = folder / "prefs.db";
    Prepare({{"Gold", 5}, {"LEVEL1", 1}});
    // Lets other users pass through the fixture's folder, since the child may run as one of them
    // and still has to reach the database.
    fs::permissions(folder_.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // Takes write permission from everyone, so no side file can be created next to the database.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);

    // Root writes anywhere, so the check runs in a child without privileges.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group is changed first, because the process may no longer do so once it has given up
        // its user id. Status 77 tells the parent to skip the test.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(77);
        Log log;
        log.SetQuiet(true);
        log.SetKeepLines(true);
        auto store = SqliteStore::Open(path_, log);
        // Assertions in the child would not reach the parent's results, so each failed check sets
        // a bit in the exit status: 10 would mean lost values (2) and a wrong log (8).
        int faults = 0;
        if (store->Persistent()) faults |= 1;
        if (store->All() != Values{{"Gold", 5}, {"LEVEL1", 1}}) faults |= 2;
        store->SetInt("Gold", 4);
        store->Flush();
        if (store->GetInt("Gold") != 4) faults |= 4;
        // Closed before the log is counted, so a line written on closing would be noticed.
        store.reset();
        if (log.Lines().size() != 1 || log.Lines()[0].find("memory only") == std::string::npos) faults |= 8;
        // Leaves without running the destructors of the copied fixture or the exit handlers
        // inherited from the parent.
        _exit(faults);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Restored before the first check that can end the test, because the folder must be writable
    // again for the reopening below.
    fs::permissions(folder, fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status)) << "child status " << status;
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot drop root privileges here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "fault bits: 1 persistent, 2 values lost, 4 memory, 8 log";
    EXPECT_EQ(Open()->All(), (Values{{"Gold", 5}, {"LEVEL1", 1}})) << "the file is unchanged";
}

TEST_F(SqliteStoreTest, FolderInPlaceOfTheFileIsLeftAlone) {
    // The path exists but is no file, and it must not be treated as damage and renamed.
    fs::create_directory(path_);
    auto store = Open();
    EXPECT_FALSE(store->Persistent());
    EXPECT_EQ(log_.Lines().size(), 1u);
    EXPECT_TRUE(fs::is_directory(path_));
    EXPECT_TRUE(FilesStartingWith(folder_.Path(), "prefs.db.corrupt-").empty());
}

TEST_F(SqliteStoreTest, FailedFlushKeepsChangesForTheNextOne) {
    auto store = Open();
    store->SetInt("Gold", 5);
    store->Flush();

    // Another program holds the write lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    store->SetInt("Gold", 4);
    store->SetInt("LEVEL1", 1);
    // Both flushes meet the lock. The two changed keys must stay pending and readable, while the
    // second failure adds no line to the log.
    store->Flush();
    store->Flush();
    EXPECT_EQ(store->PendingKeys(), 2u);
    EXPECT_EQ(store->GetInt("Gold"), 4);
    ASSERT_EQ(log_.Lines().size(), 1u) << "one line for a run of failed flushes";
    EXPECT_NE(log_.Lines()[0].find("next flush"), std::string::npos) << log_.Lines()[0];

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close_v2(other);
    store->Flush();
    EXPECT_EQ(store->PendingKeys(), 0u);
    // The flush that succeeds after the failures adds the second line.
    EXPECT_EQ(log_.Lines().size(), 2u);
    store.reset();
    EXPECT_EQ(Open()->All(), (Values{{"Gold", 4}, {"LEVEL1", 1}}));
}

// ---------------------------------------------------------------------------
// Crash safety: a child process flushes in a loop and is killed at varied
// moments; every value it reported as flushed must be in the file, and every
// transaction must be whole.

constexpr int kCrashKeys = 8;

// Gives each pair of counter and key its own number, as the keys 0 to 7 stay below the factor 31:
// counter 2 and key 3 give 65. A value left over from another transaction therefore stands out.
std::int32_t CrashValue(std::int32_t counter, int key) { return counter * 31 + key; }

// Runs in the child until it is killed. A status of 2, 3 or 4 means that it stopped by itself: no
// usable file, a failed flush or a failed report.
[[noreturn]] void FlushForever(const fs::path& path, int report_fd) {
    Log log;
    log.SetQuiet(true);
    auto store = SqliteStore::Open(path, log);
    if (!store->Persistent()) _exit(2);
    // Continues from the stored counter, so the count keeps growing over the rounds and does not
    // begin again with each child.
    std::int32_t counter = store->GetInt("counter");
    for (;;) {
        ++counter;
        store->SetInt("counter", counter);
        for (int k = 0; k < kCrashKeys; ++k) store->SetInt("k" + std::to_string(k), CrashValue(counter, k));
        store->Flush();
        if (store->PendingKeys() != 0) _exit(3);
        // Sent only after the flush has succeeded, so a number in the pipe stands for a
        // transaction that is already committed.
        if (write(report_fd, &counter, sizeof counter) != sizeof counter) _exit(4);
    }
}

/// Kills and reaps the child however the test leaves.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    // Covers the assertions that leave the test early; without it the child would go on flushing.
    ~Child() {
        if (pid_ > 0) Kill();
    }
    int Kill() {
        // SIGKILL cannot be caught, so the child gets no chance to flush or close its store.
        kill(pid_, SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        // Marks the child as reaped. The system may give the same id to another process, which the
        // destructor must not kill.
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_;
};

TEST_F(SqliteStoreTest, EveryFlushedValueSurvivesKillDuringFlush) {
    constexpr int kRounds = 30;
    // The highest counter known to be committed, carried from one round to the next.
    std::int32_t reported = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child keeps just the writing end, and FlushForever does not return, so none of
            // the parent's code below runs in the child.
            close(fds[0]);
            FlushForever(path_, fds[1]);
        }
        // With the writing end closed here, the pipe reports its end once the child is dead;
        // otherwise the loop that empties it would wait for ever.
        close(fds[1]);
        Child child(pid);

        // Every fifth round kills the child while it opens the file; the
        // others let it report a few flushes first, then wait a varied time.
        const int reports_first = round % 5 == 0 ? 0 : round % 5;
        for (int i = 0; i < reports_first; ++i) {
            std::int32_t value = 0;
            // A read that returns 0 means that the child has ended and closed its end.
            ASSERT_EQ(read(fds[0], &value, sizeof value), static_cast<ssize_t>(sizeof value))
                << "the child stopped on its own";
            reported = value;
        }
        // Spreads the kills over 0 to 1699 microseconds. Round 7, for example, waits for two
        // reports and then 2779 % 1700 = 1079 microseconds.
        usleep(static_cast<useconds_t>((round * 397) % 1700));
        const int status = child.Kill();
        // An ordinary exit means that the child gave up before the kill, and its status tells why.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

        std::int32_t value = 0;
        while (read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) reported = value;
        close(fds[0]);

        auto store = Open();
        ASSERT_TRUE(store->Persistent());
        const std::int32_t counter = store->GetInt("counter");
        // The child may have committed one flush it had no time to report.
        ASSERT_GE(counter, reported);
        // A report follows each flush, so the file can be ahead by one commit at most: after a
        // last report of 40 it holds 40 or 41.
        ASSERT_LE(counter, reported + 1);
        for (int k = 0; k < kCrashKeys; ++k) {
            // A counter of 0 means that no transaction was committed yet, so the keys are absent
            // and read as 0.
            ASSERT_EQ(store->GetInt("k" + std::to_string(k)), counter == 0 ? 0 : CrashValue(counter, k))
                << "key k" << k << " is from another transaction";
        }
        // Takes over a commit that was not reported, because the next child counts on from the
        // file.
        reported = counter;
    }
    // The rounds wait for 0 to 4 reports in turn, which makes 60 over 30 rounds, and each raises
    // the counter by at least one.
    EXPECT_GT(reported, kRounds) << "the children flushed too little to test anything";
    // A killed writer must not leave a file that the store takes for damaged: no line in the log
    // and no copy set aside in any round.
    EXPECT_TRUE(log_.Lines().empty()) << log_.Lines().front();
    EXPECT_TRUE(FilesStartingWith(folder_.Path(), "prefs.db.corrupt-").empty());
}

}  // namespace
