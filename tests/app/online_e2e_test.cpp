// End-to-end runs against a fake of the leaderboard server on 127.0.0.1: a
// ticketed match reaches the server and the results panel shows its place; a
// match played while the server is away waits in progress.db and reaches it
// on a later start; the token stays out of the dump and the log; and a kill
// loop that kills the game while results are queued loses none and counts
// none twice.
//
//   app_online_e2e_test             8 kills in the loop
//   app_online_e2e_test --long      200 kills
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "e2e_harness.h"
#include "support/fake_board_server.h"
#include "support/http_server.h"

namespace {

using namespace e2e;

int gKills = 8;

/// A game with a short level 1 (5 s, a target of 30) and the leaderboard at `url`.
struct OnlineGame {
    explicit OnlineGame(const std::string& url) : game(7, "2026-03-14T10:00:00", {"--size", "120x200"}) {
        std::ifstream in(fs::path(AssetDir()) / "levels.json");
        std::stringstream text;
        text << in.rdbuf();
        Json set = Json::parse(text.str());
        set.at("levels").at(0) = Json{{"level", 1}, {"mission", "score"}, {"target", 30}, {"time", 5}};
        more = {"--assets", game.AssetsWithLevels(set).string(), "--config", Settings(url)};
    }
    std::string Settings(const std::string& url) {
        const fs::path path = game.root() / ("settings-" + std::to_string(settingsFiles++) + ".json");
        std::ofstream(path) << Json{{"leaderboard_url", url}, {"http_timeout", 2}}.dump();
        return path.string();
    }
    /// Points the next runs at another server address.
    void Use(const std::string& url) { more.back() = Settings(url); }
    GameRun Play(const Script& s) { return game.Play(s, more); }

    Game game;
    std::vector<std::string> more;
    int settingsFiles = 0;
};

/// The quick way into a match of level 1, then the whole match, its results
/// panel and `idle` frames more; dumps at the end. Headless frames run far
/// faster than a loaded machine's server answers, so runs that wait for
/// one idle some 3000 frames.
constexpr std::int64_t kPlay = 12;
constexpr std::int64_t kJudged = kPlay + 84 + 267 + 300 + 60 + 60;  // map, countdown, 5 s, clock, verdict
Script Match(std::int64_t idle) {
    Script s;
    s.Back(2).Press(4, "GoMap").Press(8, "Level1").Press(kPlay, "playButton");
    s.Dump(kJudged + idle).Quit(kJudged + idle);
    return s;
}

/// The result queue in progress.db: the tickets waiting.
std::vector<std::string> QueuedTickets(const fs::path& db) {
    std::vector<std::string> out;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT ticket FROM result_queue ORDER BY id", -1, &s, nullptr) == SQLITE_OK)
            while (sqlite3_step(s) == SQLITE_ROW)
                out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        sqlite3_finalize(s);
    }
    sqlite3_close_v2(h);
    return out;
}

class OnlineE2E : public ::testing::Test {
protected:
    OnlineE2E() {
        fake.Serve(server.server());
        server.Start();
    }
    test_support::FakeBoardServer fake;
    test_support::HttpServer server;
};

TEST_F(OnlineE2E, ATicketedMatchReachesTheServerAndThePanelShowsItsPlace) {
    OnlineGame online(server.Url(""));
    GameRun run = online.Play(Match(3000));
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();
    Json dump = run.Dump(kJudged + 3000);

    ASSERT_EQ(fake.results.size(), 1u) << dump.at("online").dump();
    const std::string& record = fake.results[0].record;
    EXPECT_EQ(record.rfind("record 1\nlevel 1\nseed 1234567890\nx2 0\nextra_seconds 0\nlevels_digest 00ff\n", 0), 0u)
        << record;
    EXPECT_NE(record.find("\nend "), std::string::npos) << record;
    EXPECT_EQ(dump.at("online").at("placement").at("state"), "placed");
    EXPECT_EQ(TextOf(dump, "GlobalPlace"), "Level 1 board: #1 of 1");
    EXPECT_TRUE(dump.at("online").at("queue").empty());

    // The token is the device's secret: not in the dump (log included), and
    // the database that keeps it is the owner's alone.
    EXPECT_EQ(dump.dump().find("-secret"), std::string::npos);
    EXPECT_EQ(run.outcome.stderrText.find("-secret"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(stat((online.game.dataDir / "progress.db").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(fake.players(), 1u);
}

TEST_F(OnlineE2E, AMatchPlayedWhileTheServerIsAwayReachesItOnALaterStart) {
    OnlineGame online(server.Url(""));
    Script first;
    first.Back(2).Dump(3000).Quit(3000);  // registers
    ASSERT_EQ(online.Play(first).exitCode(), 0);
    ASSERT_EQ(fake.players(), 1u);

    // The ticket comes, then the connection goes before the result is sent.
    fake.failNext = 0;
    Script match = Match(3000);
    GameRun away = [&] {
        std::thread cut([&] {
            while (fake.TicketLevel("t-1") == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            fake.failNext = 1'000'000;
        });
        GameRun r = online.Play(match);
        cut.join();
        return r;
    }();
    ASSERT_EQ(away.exitCode(), 0) << away.outcome.Describe();
    Json dump = away.Dump(kJudged + 3000);
    EXPECT_EQ(dump.at("online").at("placement").at("state"), "queued");
    EXPECT_EQ(TextOf(dump, "GlobalPlace"), "Offline: sent to the leaderboard later");
    EXPECT_EQ(QueuedTickets(online.game.dataDir / "progress.db"), std::vector<std::string>{"t-1"});
    EXPECT_TRUE(fake.results.empty());

    fake.failNext = 0;
    Script later;
    later.Back(2).Dump(3000).Quit(3000);
    GameRun back = online.Play(later);
    ASSERT_EQ(back.exitCode(), 0) << back.outcome.Describe();
    EXPECT_TRUE(QueuedTickets(online.game.dataDir / "progress.db").empty());
    ASSERT_EQ(fake.results.size(), 1u);
    EXPECT_EQ(fake.results[0].ticket, "t-1");
}

TEST_F(OnlineE2E, WithoutTheServerTheMatchIsPlayedAndCountsOnThisDevice) {
    OnlineGame online(test_support::RefusingUrl(""));
    GameRun run = online.Play(Match(60));
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();
    Json dump = run.Dump(kJudged + 60);
    EXPECT_FALSE(dump.at("online").at("registered").get<bool>());
    EXPECT_EQ(dump.at("online").at("placement").at("state"), "none");
    EXPECT_EQ(TextOf(dump, "GlobalPlace"), "");
    EXPECT_TRUE(LogHas(dump, "Cannot register with the leaderboard server"));
}

// The leaderboard panel with a world of players: the top 10, the player's
// rank among them after a match, and a new name typed into the entry.
TEST_F(OnlineE2E, TheLeaderboardPanelShowsTheWorldsBoardAndTakesANewName) {
    const char* names[] = {"Linh",     "Quang Huy", "Mai Anh", "Bao",    "Thu Trang", "Duc", "Hoa",
                           "Khanh Vy", "Tuan",      "Ngoc",    "Phuong", "Long",      "Vy",  "An"};
    for (int i = 0; i < 14; ++i) fake.AddPlayer(names[i], 50 - 3 * i);
    OnlineGame online(server.Url(""));
    online.game.args = {"--size", "480x800"};         // shots to look at
    ASSERT_EQ(online.Play(Match(30)).exitCode(), 0);  // level 1 for this player: the last place

    // Headless frames run faster than the server answers: generous gaps.
    Script s;
    s.Back(2).Press(10, "Leaderboard").Shot(2000).Dump(2000);
    s.Press(2001, "RenameButton").Dump(2005);
    for (int i = 0; i < 11; ++i) s.Raw(std::to_string(2006 + i) + " key erase");
    s.Raw("2020 type Minh Khoa");
    s.Shot(2022).Raw("2023 key enter").Dump(9000).Shot(9000).Quit(9000);
    GameRun run = online.Play(s);
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();

    Json board = run.Dump(2000);
    EXPECT_EQ(board.at("online").at("global").at("state"), "loaded");
    EXPECT_EQ(board.at("online").at("global").at("size"), 15);
    EXPECT_EQ(board.at("online").at("global").at("me_rank"), 15);
    EXPECT_EQ(TextOf(board, "txtGlobalStatus"), "You: #15 of 15, level 1");
    EXPECT_EQ(TextsOf(board, "Rank").size(), 12u);  // 10 at the top, the player and the one above
    EXPECT_TRUE(Shown(board, "txtAroundYou"));
    EXPECT_FALSE(Shown(board, "LeaderboardPost")) << "the board of this device is not shown";

    EXPECT_TRUE(Shown(run.Dump(2005), "NicknameField"));
    Json renamed = run.Dump(9000);
    EXPECT_EQ(renamed.at("online").at("nickname"), "Minh Khoa");
    EXPECT_FALSE(Shown(renamed, "NicknameField"));
    EXPECT_EQ(TextOf(renamed, "txtNickname"), "Name:\nMinh Khoa");
    EXPECT_EQ(renamed.at("online").at("global").at("state"), "loaded");
    EXPECT_EQ(TextsOf(renamed, "Player").back(), "Minh Khoa (you)");
    std::cerr << "shots: " << run.ShotPath(2000) << " " << run.ShotPath(2022) << " " << run.ShotPath(9000) << "\n";
}

// Kills the game at random moments of matches whose results go to the
// server; after each kill the queue in progress.db is read. Every ticket
// ever seen queued must reach the server by the end, and the server must
// never be sent a result it has already answered with 200 more than once per
// kill (a kill between the answer and the removal may repeat one send, which
// the server answers the same way and counts once).
TEST_F(OnlineE2E, KillsWhileResultsAreQueuedLoseNoneAndCountNoneTwice) {
    OnlineGame online(server.Url(""));
    std::mt19937 random(11);
    std::set<std::string> seen;
    const fs::path scriptDir = online.game.root() / "kill";
    fs::create_directories(scriptDir);
    std::ofstream(online.game.root() / "kill-script.txt") << Match(600).Text(scriptDir);
    for (int kill = 0; kill < gKills; ++kill) {
        // In every other run the server takes no result, so results pile up
        // in the queue, and the game is killed at a random moment after its
        // result was queued; in the others, at any moment.
        const bool away = kill % 2 == 1;
        fake.resultsAway = away;
        const fs::path db = online.game.dataDir / "progress.db";
        const std::size_t before = QueuedTickets(db).size();
        Process p(online.game.binary,
                  {"--headless", "--seed", std::to_string(kill), "--clock", "2026-03-14T10:00:00", "--data-dir",
                   online.game.dataDir.string(), "--script", (online.game.root() / "kill-script.txt").string(),
                   online.more[0], online.more[1], online.more[2], online.more[3]},
                  online.game.root());
        if (away) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (QueuedTickets(db).size() <= before && p.Running() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 500)(random)));
        p.Kill();
        for (auto& t : QueuedTickets(online.game.dataDir / "progress.db")) seen.insert(t);
    }
    // The server takes results again: later starts send what is queued (one
    // at a time, each start trying every one at once), however slow the
    // machine's answers are next to headless frames.
    fake.resultsAway = false;
    Script drain;
    drain.Back(2).Dump(3000).Quit(3000);
    for (int start = 0; start < 10 && !QueuedTickets(online.game.dataDir / "progress.db").empty(); ++start) {
        GameRun last = online.Play(drain);
        ASSERT_EQ(last.exitCode(), 0) << last.outcome.Describe();
    }
    EXPECT_TRUE(QueuedTickets(online.game.dataDir / "progress.db").empty());
    std::set<std::string> taken;
    for (auto& r : fake.results) EXPECT_TRUE(taken.insert(r.ticket).second) << "counted twice: " << r.ticket;
    for (auto& t : seen) EXPECT_TRUE(taken.count(t)) << "lost: " << t;
    std::cerr << gKills << " kills, " << seen.size() << " results queued at a kill, " << taken.size()
              << " on the server\n";
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--long") gKills = 200;
    return RUN_ALL_TESTS();
}
