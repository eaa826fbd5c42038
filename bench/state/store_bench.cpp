// Benchmarks of flushing the saved-progress store to its SQLite file.
// The file goes under $TMPDIR (or /tmp); point TMPDIR at the disk to measure.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "backends/sqlite/sqlite_store.h"
#include "doubles/memory_services.h"
#include "engine/engine.h"
#include "platform/kv_store.h"
#include "platform/log.h"
#include "state/prefs_controll.h"
#include "support/temp_folder.h"

namespace {

/// A store on a fresh file holding the progress of a player 60 levels in.
class BenchStore {
public:
    BenchStore() {
        log_.SetQuiet(true);
        store_ = platform::SqliteStore::Open(folder_.Path() / "prefs.db", log_);
        store_->SetInt("THE_FIRST", 1);
        store_->SetInt("Gold", 5);
        for (int level = 1; level <= 60; ++level) {
            store_->SetInt("LEVEL" + std::to_string(level), level);
            store_->SetInt("HIGH" + std::to_string(level), 1000 + level * 37);
        }
        store_->SetInt("BEST", 60);
        store_->Flush();
    }

    bool Ready() const { return store_->Persistent(); }
    platform::KeyValueStore& Store() { return *store_; }
    std::uint64_t Commits() const { return store_->Commits(); }

private:
    test_support::TempFolder folder_{"kb-store-bench"};  // outlives the store
    platform::Log log_;
    std::unique_ptr<platform::SqliteStore> store_;
};

void BM_FlushOneChangedKey(benchmark::State& state) {
    BenchStore bench;
    if (!bench.Ready()) {
        state.SkipWithError("the store could not open its file");
        return;
    }
    platform::KeyValueStore& store = bench.Store();
    std::int32_t gold = 0;
    const std::uint64_t commits = bench.Commits();
    for (auto _ : state) {
        store.SetInt("Gold", ++gold);
        store.Flush();
    }
    if (bench.Commits() - commits != static_cast<std::uint64_t>(state.iterations())) {
        state.SkipWithError("a flush did not commit");
    }
}
BENCHMARK(BM_FlushOneChangedKey)->Unit(benchmark::kMicrosecond);

void BM_FlushNothingChanged(benchmark::State& state) {
    BenchStore bench;
    platform::KeyValueStore& store = bench.Store();
    const std::uint64_t commits = bench.Commits();
    for (auto _ : state) {
        store.Flush();
        benchmark::ClobberMemory();
    }
    if (bench.Commits() != commits) state.SkipWithError("a flush without changes committed");
}
BENCHMARK(BM_FlushNothingChanged)->Unit(benchmark::kNanosecond);

// One frame step of the completed results panel once its values are saved:
// two flushes with nothing changed, as the game makes them every frame.
void BM_ResultsPanelFrame(benchmark::State& state) {
    BenchStore bench;
    // The operations reach the store through the running engine's services.
    platform::MemoryServices memory;
    memory.services.store = &bench.Store();
    platform::Engine engine(memory.services, nullptr);
    for (auto _ : state) {
        PrefsControll::SaveHigh(42, 900);
        PrefsControll::SetBest(42);
        PrefsControll::SaveLevel(42);
    }
}
BENCHMARK(BM_ResultsPanelFrame)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
