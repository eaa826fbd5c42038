// Tests of the leaderboard backends: the shared contract (answers in a later
// frame, best score per player, newest report first), then the SQLite table
// beside the store in the progress database.
#include "backends/sqlite/sqlite_leaderboard.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "backends/sqlite/sqlite_store.h"
#include "doubles/memory_leaderboard.h"
#include "platform/leaderboard.h"
#include "platform/log.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::Completions;
using platform::Leaderboard;
using platform::LeaderboardEntry;
using platform::Log;
using platform::SqliteLeaderboard;
using test_support::TempFolder;
using Entries = std::vector<LeaderboardEntry>;

/// What a completion was told, if it ran.
struct Answer {
    // Stays empty until the completion runs, so a test can tell "not answered yet" from "answered
    // with false".
    std::optional<bool> ok;
    // The returned callback holds a pointer to this Answer, so the object has to stay alive and in
    // place until the frame that runs the callback.
    Leaderboard::Completion Callback() {
        return [this](bool success) { ok = success; };
    }
};

/// What every leaderboard test has: a progress database in a folder of its
/// own, a quiet log that keeps its lines, the frame's answers and a clock.
class BoardFiles {
protected:
    // The tests count and search the kept lines, so quiet must not be confused with dropping them:
    // both switches are set.
    BoardFiles() {
        log_.SetKeepLines(true);
        log_.SetQuiet(true);
    }
    /// The engine's next frame: the answers posted so far run.
    void NextFrame() {
        // BeginFrame has to come first: RunDue alone leaves an answer posted in the current frame
        // waiting, which the sign-in contract test checks.
        completions_.BeginFrame();
        completions_.RunDue();
    }

    // Declared before db_, whose initializer calls folder_.Path(); members are initialized in
    // order of declaration.
    TempFolder folder_{"kb-board"};
    fs::path db_ = folder_.Path() / "progress.db";
    Log log_;
    Completions completions_;
    // The clock stands still until a test moves it. The fixtures pass the boards a lambda that
    // reads this member at each call, so a test can change the time without opening the board
    // again.
    std::int64_t now_ = 1'800'000'000;
};

// One backend under test. The factory signature carries everything either backend could need, and
// a backend ignores the arguments it has no use for.
struct Backend {
    const char* name;
    std::function<std::unique_ptr<Leaderboard>(const fs::path& db, std::string player, Completions&, Log&,
                                               std::function<std::int64_t()> now)>
        open;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const Backend& backend, std::ostream* out) { *out << backend.name; }

class LeaderboardContractTest : public ::testing::TestWithParam<Backend>, protected BoardFiles {
protected:
    LeaderboardContractTest() {
        // The returned store is a temporary, closed again at the end of this statement, so the
        // file exists but no store holds it open when a test opens its board. Without the file the
        // SQLite board would fall back to memory, and the contract would not be tested against a
        // table.
        platform::SqliteStore::Open(db_, log_);  // the store makes the file, as at start-up
    }
    std::unique_ptr<Leaderboard> Open(std::string player = "alice") {
        // Captures the fixture and not the current value of now_, so that time added after opening
        // shows up in later reports.
        return GetParam().open(db_, std::move(player), completions_, log_, [this] { return now_; });
    }
    // Passes no completion, so a board has to accept a null one. The frame must turn before the
    // check, because the player counts as signed in once the answer is due and not at the call.
    void SignIn(Leaderboard& board) {
        board.Authenticate(nullptr);
        NextFrame();
        ASSERT_TRUE(board.IsAuthenticated());
    }
};

TEST_P(LeaderboardContractTest, SignInIsAnsweredInALaterFrame) {
    auto board = Open();
    Answer answer;
    board->Authenticate(answer.Callback());
    EXPECT_FALSE(board->IsAuthenticated());
    EXPECT_FALSE(answer.ok.has_value()) << "never inside the call";
    // Runs the due answers without beginning a new frame, which stands for the rest of the frame
    // in which the request was made.
    completions_.RunDue();
    EXPECT_FALSE(answer.ok.has_value()) << "nor in the frame it was asked in";
    NextFrame();
    // Comparing the optional itself with true fails both for a refused sign-in and for an answer
    // that did not come, without reading an empty optional.
    EXPECT_EQ(answer.ok, true);
    EXPECT_TRUE(board->IsAuthenticated());
    EXPECT_EQ(board->PlayerName(), "alice");
}

// Failing to sign in must not silence later calls: the report below is still answered in the next
// frame, with false, and leaves neither an entry nor a last reported score.
TEST_P(LeaderboardContractTest, PlayerWithoutANameCannotSignInAndReportsNothing) {
    auto board = Open("");
    Answer signIn, report;
    board->Authenticate(signIn.Callback());
    NextFrame();
    EXPECT_EQ(signIn.ok, false);
    EXPECT_FALSE(board->IsAuthenticated());
    EXPECT_EQ(board->PlayerName(), "");
    board->ReportScore(12, "levels", report.Callback());
    NextFrame();
    EXPECT_EQ(report.ok, false);
    EXPECT_TRUE(board->Entries("levels", 0, 100).empty());
    EXPECT_FALSE(board->LastReportedScore().has_value());
}

TEST_P(LeaderboardContractTest, ReportBeforeSignInStoresNothing) {
    auto board = Open();
    Answer report;
    // Authenticate was not called on this board, so the report is refused through its completion
    // and not by leaving the caller without an answer.
    board->ReportScore(3, "levels", report.Callback());
    NextFrame();
    EXPECT_EQ(report.ok, false);
    EXPECT_TRUE(board->Entries("levels", 0, 100).empty());
}

TEST_P(LeaderboardContractTest, KeepsTheBestScoreAndTheLatestReportTime) {
    auto board = Open();
    SignIn(*board);
    Answer first, lower, higher;
    board->ReportScore(7, "levels", first.Callback());
    now_ += 60;
    board->ReportScore(5, "levels", lower.Callback());
    // Read before the next frame: the entry is already up to date and just the answers are
    // waiting. The lower score 5 leaves the best at 7 but moves the time on to the start plus 60
    // seconds.
    EXPECT_EQ(board->Entries("levels", 0, 100), (Entries{{"alice", 7, now_}}));
    now_ += 60;
    board->ReportScore(12, "levels", higher.Callback());
    NextFrame();
    EXPECT_EQ(first.ok, true);
    EXPECT_EQ(lower.ok, true);
    EXPECT_EQ(higher.ok, true);
    // The higher score replaces 7, and the time is now the start plus 120 seconds. There is one
    // entry for the player after three reports.
    EXPECT_EQ(board->Entries("levels", 0, 100), (Entries{{"alice", 12, now_}}));
    EXPECT_EQ(board->LastReportedScore(), 12);
    EXPECT_TRUE(board->Entries("other", 0, 100).empty()) << "boards are apart";
}

// Runs each contract test once per backend and uses the backend's name as the suffix of the test
// name, so a failure shows which one broke the contract.
INSTANTIATE_TEST_SUITE_P(
    Backends, LeaderboardContractTest,
    ::testing::Values(Backend{"Memory",
                              [](const fs::path&, std::string player, Completions& c, Log&,
                                 std::function<std::int64_t()> now) -> std::unique_ptr<Leaderboard> {
                                  // Keeps nothing on disk, so the path and the log are left
                                  // unnamed.
                                  return std::make_unique<platform::MemoryLeaderboard>(c, std::move(player),
                                                                                       std::move(now));
                              }},
                      Backend{"Sqlite",
                              [](const fs::path& db, std::string player, Completions& c, Log& log,
                                 std::function<std::int64_t()> now) -> std::unique_ptr<Leaderboard> {
                                  return SqliteLeaderboard::Open({db, std::move(player), std::move(now)}, c, log);
                              }}),
    [](const ::testing::TestParamInfo<Backend>& test) { return std::string(test.param.name); });

// ---------------------------------------------------------------------------
// The table in the progress database.

class SqliteLeaderboardTest : public ::testing::Test, protected BoardFiles {
protected:
    // Returns the concrete type, because these tests also ask Persistent(), and takes its clock
    // from now_ in the same way as the contract fixture.
    std::unique_ptr<SqliteLeaderboard> Open(std::string player = "alice") {
        return SqliteLeaderboard::Open({db_, std::move(player), [this] { return now_; }}, completions_, log_);
    }
    /// Signs in and reports, as a press of the leaderboard button twice would.
    bool Report(SqliteLeaderboard& board, std::int64_t score, const std::string& id = "levels") {
        // Signing in on each call lets the helper work on a board that was just opened as well as
        // on one already in use. Its frame has to turn before ReportScore, since a report made
        // before sign-in is refused.
        board.Authenticate(nullptr);
        NextFrame();
        Answer answer;
        board.ReportScore(score, id, answer.Callback());
        NextFrame();
        // A completion that did not run counts as a failed report.
        return answer.ok.value_or(false);
    }
};

TEST_F(SqliteLeaderboardTest, TableSurvivesARestartBesideTheStore) {
    {
        // Store and board have the same file open together here. The end of the block closes both,
        // so what is read below comes from the file and not from memory.
        auto store = platform::SqliteStore::Open(db_, log_);
        store->SetInt("BEST", 12);
        store->Flush();
        auto board = Open();
        ASSERT_TRUE(board->Persistent());
        EXPECT_TRUE(Report(*board, 12));
        // The store's next flush and the report are separate transactions.
        store->SetInt("Gold", 9);
        store->Flush();
    }
    auto store = platform::SqliteStore::Open(db_, log_);
    auto board = Open();
    EXPECT_EQ(store->GetInt("BEST"), 12);
    EXPECT_EQ(store->GetInt("Gold"), 9);
    // The store must list its own keys and not take the neighbouring table for one of them.
    EXPECT_EQ(store->All().count("leaderboard"), 0u);
    EXPECT_EQ(board->Entries("levels", 0, 100), (Entries{{"alice", 12, now_}}));
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log_.Lines().empty()) << log_.Lines().front();
    EXPECT_TRUE(fs::exists(db_));
    // A copy set aside as damaged would mean that the store had rejected the file because of the
    // extra table.
    for (const auto& entry : fs::directory_iterator(folder_.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".corrupt"), std::string::npos) << entry.path();
}

TEST_F(SqliteLeaderboardTest, EveryPlayerOfTheDeviceIsListedNewestReportFirst) {
    platform::SqliteStore::Open(db_, log_);
    const std::int64_t start = now_;
    // Each score is the length of the name: bob has 3 at the start, carol 5 ten seconds later and
    // alice 5 after twenty.
    for (const char* player : {"bob", "carol", "alice"}) {
        // The temporary board lives until the whole expression ends, so the reference passed to
        // Report stays valid; the board is closed before the next player's is opened.
        EXPECT_TRUE(Report(*Open(player), static_cast<std::int64_t>(std::string(player).size())));
        now_ += 10;
    }
    // This board has not signed in, so reading entries needs no sign-in. Carol and alice tie at 5,
    // which leaves the later report to decide which of them comes first.
    EXPECT_EQ(Open()->Entries("levels", 0, 100),
              (Entries{{"alice", 5, start + 20}, {"carol", 5, start + 10}, {"bob", 3, start}}));
}

TEST_F(SqliteLeaderboardTest, IdentifierAndNameAreStoredAsTheyAre) {
    platform::SqliteStore::Open(db_, log_)->Flush();
    // Joined into the SQL text, this would end the string literal and drop the store's table.
    // Passed as a value, it is just an odd identifier that must come back unchanged.
    const std::string id = "x'); DROP TABLE kv; --";
    const std::string player = "o'brien\"; --";
    {
        auto board = Open(player);
        EXPECT_TRUE(Report(*board, 4, id));
    }
    EXPECT_EQ(Open(player)->Entries(id, 0, 100), (Entries{{player, 4, now_}}));
    auto store = platform::SqliteStore::Open(db_, log_);
    // The store must still find its file usable and have nothing to log after both strings were
    // written beside its table.
    EXPECT_TRUE(store->Persistent());
    EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(SqliteLeaderboardTest, ReportThatCannotBeWrittenFailsAndStoresNothing) {
    platform::SqliteStore::Open(db_, log_);
    auto board = Open();
    ASSERT_TRUE(Report(*board, 2));

    sqlite3* other = nullptr;  // another program holds the write lock
    ASSERT_EQ(sqlite3_open(db_.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once without changing any data, so the later
    // ROLLBACK leaves the file as it was.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    now_ += 5;
    EXPECT_FALSE(Report(*board, 3));
    EXPECT_FALSE(Report(*board, 4));
    // Neither 3 nor 4 may show, not even in memory: the entry keeps score 2 and the time of the
    // first report, five seconds ago.
    EXPECT_EQ(board->Entries("levels", 0, 100), (Entries{{"alice", 2, now_ - 5}}));
    EXPECT_EQ(board->LastReportedScore(), 2);
    ASSERT_EQ(log_.Lines().size(), 1u) << "one line for a run of failed reports";
    EXPECT_NE(log_.Lines()[0].find("not reported"), std::string::npos) << log_.Lines()[0];

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close_v2(other);
    EXPECT_TRUE(Report(*board, 5));
    // The first success after a run of failures adds a line of its own; only the count is checked
    // here.
    EXPECT_EQ(log_.Lines().size(), 2u);
    // Closing the board first makes the next one read the score from the file.
    board.reset();
    EXPECT_EQ(Open()->Entries("levels", 0, 100), (Entries{{"alice", 5, now_}}));
}

TEST_F(SqliteLeaderboardTest, MissingFileIsNotCreatedAndScoresStayInMemory) {
    // No store was opened in this test, so there is no file yet, and the board must not make one
    // in the store's place.
    auto board = Open();
    EXPECT_FALSE(board->Persistent());
    // A board in memory still accepts reports and answers true, so success here does not mean that
    // the score is on the disk; Persistent() tells the two apart.
    EXPECT_TRUE(Report(*board, 6));
    EXPECT_EQ(board->Entries("levels", 0, 100), (Entries{{"alice", 6, now_}}));
    EXPECT_FALSE(fs::exists(db_));
    ASSERT_EQ(log_.Lines().size(), 1u);
    EXPECT_NE(log_.Lines()[0].find("in memory only"), std::string::npos) << log_.Lines()[0];
}

TEST_F(SqliteLeaderboardTest, TableThatIsNotOursIsLeftAsItIs) {
    platform::SqliteStore::Open(db_, log_);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(db_.c_str(), &db), SQLITE_OK);
    // The table has the expected name and key, but its score column has no declared type, so
    // SQLite keeps 'many' there as text.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE leaderboard (board TEXT, player TEXT, score, reported_at, "
                           "PRIMARY KEY (board, player));"
                           "INSERT INTO leaderboard VALUES ('levels', 'alice', 'many', 0)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close_v2(db);

    auto board = Open();
    EXPECT_FALSE(board->Persistent());
    EXPECT_TRUE(Report(*board, 1));
    // Closed before the file is examined, so that anything written on closing would be seen too.
    board.reset();
    ASSERT_EQ(sqlite3_open(db_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT score FROM leaderboard", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "many");
    // A second row would mean that the report of score 1 had been added to the foreign table.
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    ASSERT_EQ(log_.Lines().size(), 1u);
    EXPECT_NE(log_.Lines()[0].find("not a board, a player, a score and a time"), std::string::npos);
}

}  // namespace
