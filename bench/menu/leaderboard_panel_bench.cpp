// Benchmarks of the open leaderboard panel over a board of 300,000 entries: a
// frame step while the board stays as it is, and one after a new report.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "doubles/memory_services.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "menu/leaderboard_view.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kEntries = 300'000;

/// The panel as the map screen builds it (five rows of three texts), over
/// a board of kEntries players.
struct Panel : platform::MemoryServices {
    Panel() : MemoryServices({.player = "player", .reportTime = [this] { return ++now; }}) {
        services.log.SetQuiet(true);
        for (int i = 0; i < kEntries; ++i)
            leaderboard.Put("highest_level", {"player" + std::to_string(i), i % 50, 1'700'000'000 + i});
        engine = std::make_unique<platform::Engine>(services, nullptr);
        auto& root = engine->scene().CreateObject("LeaderboardView");
        view = &root.AddComponent<LeaderboardView>();
        view->leaderboard = "highest_level";
        for (int r = 0; r < 5; ++r) {
            auto& row = engine->scene().CreateObject("Row" + std::to_string(r + 1), &root);
            for (const char* part : {"Player", "Level", "When"})
                engine->scene().CreateObject(part, &row).AddComponent<platform::TextElement>();
            view->rows.push_back(&row);
        }
        engine->Step(kFrame);
        view->Open();
    }
    std::int64_t now = 1'800'000'000;
    std::unique_ptr<platform::Engine> engine;
    LeaderboardView* view = nullptr;
};

void BM_LeaderboardPanelFrame(benchmark::State& state) {
    Panel p;
    const std::size_t read = p.leaderboard.entriesRead();
    for (auto _ : state) p.engine->Step(kFrame);
    if (p.leaderboard.entriesRead() != read) state.SkipWithError("the panel read the board again");
}
BENCHMARK(BM_LeaderboardPanelFrame)->Unit(benchmark::kMicrosecond);

void BM_LeaderboardPanelFrameAfterAReport(benchmark::State& state) {
    Panel p;
    p.leaderboard.Authenticate(nullptr);
    p.engine->Step(kFrame);
    std::int64_t score = 0;
    for (auto _ : state) {
        p.leaderboard.ReportScore(++score, "highest_level", nullptr);
        p.engine->Step(kFrame);
    }
}
BENCHMARK(BM_LeaderboardPanelFrameAfterAReport)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
