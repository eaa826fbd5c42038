// The worst frame of a Share: a capture of the candy board kept as a PNG in
// the pictures folder, the folder looked up with xdg-user-dir as on a first
// Share. "OnTheFrame" does it all inside the frame of the press, as the game
// once did; "OffTheFrame" hands it to BackgroundPhotos and steps frames (Poll
// and the Completions, one per millisecond) until the answer has run. The
// time of an iteration is its worst frame; a fixed 20 Shares each, since a
// worst frame of microseconds would otherwise ask for thousands of them.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "backends/desktop/background_photos.h"
#include "backends/desktop/folder_photos.h"
#include "backends/desktop/user_folders.h"
#include "backends/headless/headless_backend.h"
#include "backends/sdl/sdl_backend.h"
#include "candy_scene.h"
#include "doubles/memory_services.h"
#include "engine/engine.h"
#include "support/temp_folder.h"

namespace render_bench {
namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

/// The candy board at 480x800 as the capture button takes it.
std::shared_ptr<const RgbImage> CandyFrame(std::string& error) {
    static test_support::TempFolder assets("kb-share-bench");
    WriteAssets(assets.Path(), KEOBURST_ASSET_DIR);
    MemoryServices memory;
    memory.services.log.SetQuiet(true);
    BackendOptions options;
    options.assetDir = assets.Path().string();
    options.soundDir = (assets.Path() / "sounds").string();
    auto backend = CreateHeadlessBackend(options, memory.services.log, &error);
    if (!backend) return nullptr;
    memory.services.display = &backend->display();
    memory.services.audio = &backend->audio();
    Engine engine(memory.services, nullptr);
    BuildCandyScene(engine.scene(), {"Dau", "Dua", "Ot", "Tao", "Hanh", "Ngo"});
    backend->renderer().Draw(engine.scene(), memory.services);
    backend->Present();
    return std::make_shared<const RgbImage>(backend->display().Capture());
}

/// The game's own keeper: the pictures folder of HOME (asked of
/// xdg-user-dir), PNG encoding, a new file.
desktop::FolderPhotos Album() {
    return desktop::FolderPhotos(
        [] {
            Log quiet;
            quiet.SetQuiet(true);
            return desktop::FolderPhotos::Place{desktop::PicturesFolder(quiet) / "Keo Burst", "Pictures/Keo Burst"};
        },
        [](const RgbImage& image) { return EncodePng(image); },
        [] {
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            return local;
        });
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_ShareWorstFrame(benchmark::State& state, bool offTheFrame) {
    std::string error;
    const auto image = CandyFrame(error);
    if (!image) {
        state.SkipWithError(error.c_str());
        return;
    }
    test_support::TempFolder home("kb-share-home");
    setenv("HOME", home.Path().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    double frames = 0;
    for (auto _ : state) {
        desktop::FolderPhotos folder = Album();  // a first Share: the folder is looked up again
        Clock::duration worst{};
        if (!offTheFrame) {
            const auto start = Clock::now();
            const Photos::Kept kept = folder.Keep(*image);
            worst = Clock::now() - start;
            if (!kept.ok) state.SkipWithError(kept.error.c_str());
        } else {
            Completions completions;
            desktop::BackgroundPhotos album([&folder](const RgbImage& picture) { return folder.Keep(picture); },
                                            completions);
            bool answered = false;
            auto start = Clock::now();
            album.Keep(image, [&](const Photos::Kept& kept) {
                answered = true;
                if (!kept.ok) state.SkipWithError(kept.error.c_str());
            });
            worst = Clock::now() - start;
            while (!answered) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                start = Clock::now();
                album.Poll();
                completions.BeginFrame();
                completions.RunDue();
                worst = std::max(worst, Clock::now() - start);
                ++frames;
            }
        }
        state.SetIterationTime(Seconds(worst));
        state.PauseTiming();
        fs::remove_all(home.Path() / "Pictures");
        state.ResumeTiming();
    }
    state.counters["frames_to_answer"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(BM_ShareWorstFrame, OnTheFrame, false)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShareWorstFrame, OffTheFrame, true)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace render_bench

BENCHMARK_MAIN();
