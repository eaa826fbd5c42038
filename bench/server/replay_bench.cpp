// The cost of checking a result: a recorded 60 s match replayed from its
// record to the verdict, on the board alone, as a replay worker does it.
#include <benchmark/benchmark.h>

#include "replay/replay.h"
#include "sim/match.h"

namespace {

/// A 60 s match of level 1's form, played greedily at a casual pace (a tap
/// every 0.5 s on a settled board), and its record.
replay::MatchRecord Recorded(const LevelDef& level, std::uint32_t seed) {
    platform::Random player(seed);
    return sim::PlayTicket(level, seed, std::string(64, '0'), sim::PlayerKind::Casual, 30, player).record;
}

void BM_Replay60s(benchmark::State& state) {
    std::string error;
    auto level = ParseLevel(R"({"level": 1, "mission": "score", "target": 2000, "time": 60})", &error);
    std::vector<replay::MatchRecord> records;
    for (std::uint32_t seed = 1; seed <= 8; ++seed) records.push_back(Recorded(*level, seed));
    std::size_t i = 0;
    std::int64_t frames = 0, taps = 0;
    for (auto _ : state) {
        const auto& r = records[i++ % records.size()];
        const replay::ReplayResult result = replay::Replay(r, *level);
        if (!result.replayed()) {
            state.SkipWithError(result.refusal.c_str());
            return;
        }
        frames += result.frames;
        taps += static_cast<std::int64_t>(r.inputs.size());
        benchmark::DoNotOptimize(result.score);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["frames/match"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["taps/match"] = static_cast<double>(taps) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Replay60s)->Unit(benchmark::kMillisecond)->MinTime(2.0);

/// Reading a 60 s match's record text (the worker's first step).
void BM_ReadRecord(benchmark::State& state) {
    std::string error;
    auto level = ParseLevel(R"({"level": 1, "mission": "score", "target": 2000, "time": 60})", &error);
    const std::string text = replay::WriteMatchRecord(Recorded(*level, 3));
    for (auto _ : state) benchmark::DoNotOptimize(replay::ReadMatchRecord(text, &error));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadRecord)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
