// The kill loop: the real binary plays and wins levels and is SIGKILLed at
// random moments, the results panel included. After every kill the saved
// progress must pass SQLite's integrity check and hold every value it held
// before, none of them lower.
//
//   app_kill_loop_test            12 kills (the test suite)
//   app_kill_loop_test --long     1,000 kills
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e_harness.h"

namespace {

using namespace e2e;

int gKills = 12;

using Values = std::map<std::string, std::int64_t>;

/// Opens the saved progress as the next start of the game would, checks it
/// and reads every value; fails the test on any fault.
Values CheckAndRead(const fs::path& db) {
    Values out;
    if (!fs::exists(db)) return out;
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << db << ": " << sqlite3_errmsg(handle);
        sqlite3_close_v2(handle);
        return out;
    }
    auto each = [&](const char* sql, auto&& row) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(handle);
            return;
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) row(stmt);
        if (rc != SQLITE_DONE) ADD_FAILURE() << sql << ": " << sqlite3_errmsg(handle);
        sqlite3_finalize(stmt);
    };
    std::string check;
    each("PRAGMA integrity_check",
         [&](sqlite3_stmt* s) { check += reinterpret_cast<const char*>(sqlite3_column_text(s, 0)); });
    EXPECT_EQ(check, "ok");
    bool hasTable = false;
    each("SELECT name FROM sqlite_schema WHERE type = 'table' AND name = 'kv'",
         [&](sqlite3_stmt*) { hasTable = true; });
    if (hasTable)
        each("SELECT key, value FROM kv", [&](sqlite3_stmt* s) {
            out[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] = sqlite3_column_int64(s, 1);
        });
    sqlite3_close_v2(handle);
    return out;
}

/// Keys whose value only ever grows: opened levels, best scores, the best level.
bool NeverLower(const std::string& key) {
    return key.rfind("LEVEL", 0) == 0 || key.rfind("HIGH", 0) == 0 || key == "BEST" || key == "THE_FIRST";
}

/// Taps over the whole board while a short match lasts (a target that any
/// burst meets wins it); the script quits once the results panel is up.
std::string MatchScript(const fs::path& dumpAt) {
    std::string text;
    const float xs[] = {68, 125, 182, 240, 297, 354, 411};
    for (int i = 0; i < 24; ++i)
        text += std::to_string(400 + 8 * i) + " tap " + std::to_string(xs[(i * 3) % 7]) + " " +
                std::to_string(162 + 57 * ((i * 5) % 9)) + "\n";
    text += "750 dump " + dumpAt.string() + "\n760 quit\n";
    return text;
}

TEST(KillLoopE2E, SavedProgressSurvivesKillsAtAnyMoment) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    const fs::path script = dir.path() / "script.txt";
    const fs::path dump = dir.path() / "last.json";
    {
        std::FILE* f = std::fopen(script.c_str(), "w");
        ASSERT_NE(f, nullptr);
        const std::string text = MatchScript(dump);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    auto args = [&](int i) {
        // A new level each run, so every win saves new values (LEVELn, HIGHn
        // and a higher BEST) and a kill after the save shows in what is kept.
        const int level = 1 + i;
        return std::vector<std::string>{
            "--headless",
            "--size",
            "120x200",
            "--seed",
            std::to_string(100 + i),
            "--clock",
            "2026-03-14T10:00:00",
            "--data-dir",
            data.string(),
            "--script",
            script.string(),
            "--level",
            R"({"level": )" + std::to_string(level) + R"(, "mission": "score", "target": 1, "time": 3})"};
    };

    // One whole run first: it wins, and tells how long a run lasts here.
    Outcome whole = RunProcess(BinaryPath(), args(0), dir.path(), std::chrono::seconds(120));
    ASSERT_EQ(whole.exitCode, 0) << whole.Describe();
    Values before = CheckAndRead(data / "progress.db");
    ASSERT_EQ(before.count("LEVEL1"), 1u) << "the first match was not won";
    // How long a run lasts here, kept up to date from the runs that finish:
    // the machine's load changes, and kills must keep falling inside runs.
    double seconds = whole.seconds;

    std::mt19937 random(20261224);
    int kills = 0, killedAfterASave = 0, finished = 0;
    // Runs go on past gKills kills until one fell after its run saved a win
    // (bounded): under a loaded machine runs slow down faster than the
    // estimate follows, and late kills then all land before the save.
    for (int i = 1; kills < gKills || (killedAfterASave == 0 && i <= 4 * gKills); ++i) {
        SCOPED_TRACE("run " + std::to_string(i));
        // Every other kill falls late in the run, where the results panel
        // saves the win; the others anywhere.
        const bool late = i % 2 == 0;
        std::uniform_real_distribution<double> when(late ? 0.6 * seconds : 0.0, late ? 1.0 * seconds : 1.1 * seconds);
        const auto delay = std::chrono::duration<double>(when(random));
        Process game(BinaryPath(), args(i), dir.path());
        const auto start = std::chrono::steady_clock::now();
        while (game.Running() && std::chrono::steady_clock::now() - start < delay)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        bool killed = game.Running();
        if (killed) game.Kill();
        Outcome o = game.Finish(std::chrono::seconds(120));
        if (killed) {
            if (++kills % 100 == 0) {
                std::printf("[kill loop] %d kills, %d after a save\n", kills, killedAfterASave);
                std::fflush(stdout);
            }
        } else {
            ++finished;
            EXPECT_EQ(o.exitCode, 0) << o.Describe();
            seconds = 0.7 * seconds + 0.3 * o.seconds;
        }

        Values after = CheckAndRead(data / "progress.db");
        for (const auto& [key, value] : before) {
            auto it = after.find(key);
            if (it == after.end()) {
                ADD_FAILURE() << key << " was lost (it was " << value << ")";
            } else if (NeverLower(key) && it->second < value) {
                ADD_FAILURE() << key << " went from " << value << " down to " << it->second;
            }
        }
        // A win is saved whole: no best score or best level without its
        // level marked completed.
        for (const auto& [key, value] : after) {
            if (key.rfind("HIGH", 0) == 0 && !after.count("LEVEL" + key.substr(4)))
                ADD_FAILURE() << key << " was saved without LEVEL" << key.substr(4);
            if (key == "BEST" && !after.count("LEVEL" + std::to_string(value)))
                ADD_FAILURE() << "BEST " << value << " was saved without LEVEL" << value;
        }
        if (killed && after != before) ++killedAfterASave;
        // A late kill that found nothing saved came before the save: the runs
        // take longer than the estimate, so stretch it.
        if (killed && late && after == before) seconds *= 1.25;
        for (auto& entry : fs::directory_iterator(data))
            EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos)
                << "the saved progress was found damaged: " << entry.path();
        if (HasFailure()) break;
        before = std::move(after);
    }
    std::printf("[kill loop] %d kills (%d after a save of that run), %d runs finished; BEST %lld, a run %.2f s\n",
                kills, killedAfterASave, finished, static_cast<long long>(before["BEST"]), seconds);
    std::fflush(stdout);
    EXPECT_GT(killedAfterASave, 0) << "no kill fell after the run had saved a win";
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--long") gKills = 1000;
    return RUN_ALL_TESTS();
}
