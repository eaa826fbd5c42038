// Speed of the balance simulator: whole simulated matches per second on one
// core, from the board screen's opening to the results panel's verdict.
#include <benchmark/benchmark.h>

#include "sim/match.h"

namespace {

/// One full 60 s match of level 1's form (a score mission) per iteration, a
/// new seed each time, by the given player.
void BM_Match60s(benchmark::State& state) {
    const auto player = static_cast<sim::PlayerKind>(state.range(0));
    std::string error;
    auto level = ParseLevel(R"({"level": 1, "mission": "score", "target": 2000, "time": 60})", &error);
    if (!level) {
        state.SkipWithError(error.c_str());
        return;
    }
    int run = 0;
    std::int64_t frames = 0, taps = 0;
    for (auto _ : state) {
        const sim::MatchResult r = sim::PlayMatch({*level, player, sim::MatchSeed(7, 1, run++), {}});
        frames += r.frames;
        taps += r.taps;
        benchmark::DoNotOptimize(r.score);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::string(sim::PlayerName(player)));
    state.counters["frames/match"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["taps/match"] = static_cast<double>(taps) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Match60s)
    ->Arg(static_cast<int>(sim::PlayerKind::Greedy))
    ->Arg(static_cast<int>(sim::PlayerKind::Casual))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
