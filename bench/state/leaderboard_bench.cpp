// Benchmarks of the on-device leaderboard: one report written to its table in
// the progress database, as the leaderboard button does it inside a frame.
// The file goes under $TMPDIR (or /tmp); point TMPDIR at the disk to measure.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "backends/sqlite/sqlite_leaderboard.h"
#include "backends/sqlite/sqlite_store.h"
#include "platform/completions.h"
#include "platform/log.h"
#include "support/temp_folder.h"

namespace {

void BM_ReportOneScore(benchmark::State& state) {
    const test_support::TempFolder temp("kb-board-bench");
    const auto& folder = temp.Path();
    platform::Log log;
    log.SetQuiet(true);
    platform::Completions completions;
    {
        auto store = platform::SqliteStore::Open(folder / "progress.db", log);
        store->SetInt("BEST", 12);
        store->Flush();
        std::int64_t now = 1'800'000'000;
        auto board = platform::SqliteLeaderboard::Open({folder / "progress.db", "player", [&now] { return now++; }},
                                                       completions, log);
        board->Authenticate(nullptr);
        completions.BeginFrame();
        completions.RunDue();
        if (!board->Persistent() || !board->IsAuthenticated()) state.SkipWithError("the leaderboard cannot be written");
        std::int64_t score = 0;
        for (auto _ : state) {
            board->ReportScore(++score, "highest_level", nullptr);
            completions.BeginFrame();
            completions.RunDue();
        }
        if (board->LastReportedScore() != score) state.SkipWithError("a report was not stored");
    }
}
BENCHMARK(BM_ReportOneScore)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
