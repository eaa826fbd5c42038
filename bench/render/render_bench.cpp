// Frame drawing speed: 63 alpha-blended candies and 20 texts at 480x800 (and
// on a phone's pixels, around the frame dark bars or the backdrop), with
// SDL's software renderer off screen and with the renderer a window gets
// (run under Xvfb: xvfb-run -a bench/render/bench_render). The plain Frame
// cases draw every frame whole; the others draw only what changed.
//
// --save-png=DIR writes the frames drawn by each case into DIR, to look at.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "backends/headless/headless_backend.h"
#include "backends/sdl/sdl_backend.h"
#include "backends/sdl/sdl_renderer.h"
#include "candy_scene.h"
#include "doubles/memory_services.h"
#include "engine/engine.h"
#include "share/screen_shot.h"
#include "support/temp_folder.h"

namespace render_bench {
namespace {

using namespace platform;

std::string g_saveDir;

/// A temporary asset folder for the whole run, removed at exit.
const std::filesystem::path& AssetDir() {
    static const struct Assets {
        Assets() { WriteAssets(folder.Path(), KEOBURST_ASSET_DIR); }
        test_support::TempFolder folder{"kb-render-bench"};
    } assets;
    return assets.folder.Path();
}

enum class Kind { Software, Window };
enum class Change { None, OneTextPerFrame, GrowingCandies, StillSteps, ScreenCapture };
/// The output: the reference frame, or a phone's 1170x2532 pixels with bars
/// above and below the frame, left dark or covered by the backdrop.
enum class Output { Reference, PhoneBars, PhoneBackdrop };

void RunFrames(benchmark::State& state, Kind kind, Change change, Output output = Output::Reference) {
    // The backend brings the display and the audio; the rest stays in memory.
    MemoryServices memory;
    Services& services = memory.services;
    services.log.SetKeepLines(true);
    services.log.SetQuiet(true);
    BackendOptions options;
    options.assetDir = AssetDir().string();
    options.soundDir = (AssetDir() / "sounds").string();
    options.vsync = false;  // measure drawing, not the display's rate
    if (output != Output::Reference) {
        options.width = 1170;
        options.height = 2532;
    }
    std::string error;
    std::unique_ptr<Backend> backend;
    if (kind == Kind::Window) {
        if (!std::getenv("DISPLAY")) {
            state.SkipWithError("no DISPLAY: run under Xvfb (xvfb-run -a bench_render)");
            return;
        }
        backend = CreateSdlBackend(options, services.log, &error);
    } else {
        backend = CreateHeadlessBackend(options, services.log, &error);
    }
    if (!backend) {
        state.SkipWithError(error.c_str());
        return;
    }
    state.SetLabel(backend->rendererName() + " " + std::to_string(backend->display().width()) + "x" +
                   std::to_string(backend->display().height()));
    services.display = &backend->display();
    services.text = &backend->textMeasure();
    services.audio = &backend->audio();
    if (change == Change::StillSteps) {
        // Engine steps of a scene that stands still: the frame digest finds
        // nothing changed, so nothing is drawn.
        Engine engine(services, &backend->renderer());
        BuildCandyScene(engine.scene(), {"Dau", "Dua", "Ot", "Tao", "Hanh", "Ngo"});
        engine.Step(1.0f / 60);
        for (auto _ : state) engine.Step(1.0f / 60);
        if (engine.framesDrawn() != 1) state.SkipWithError("a still scene was drawn again");
        return;
    }
    {
        Engine engine(services, nullptr);
        CandyScene scene = BuildCandyScene(engine.scene(), {"Dau", "Dua", "Ot", "Tao", "Hanh", "Ngo"});
        if (output == Output::PhoneBackdrop) engine.scene().Find("Background")->AddComponent<FillsScreen>();
        Renderer& renderer = backend->renderer();
        auto* sdlRenderer = dynamic_cast<SdlRenderer*>(&renderer);
        auto drawFrame = [&] {
            // The same scene again: drawn whole, as after an expose.
            if (change == Change::None && sdlRenderer) sdlRenderer->Invalidate();
            renderer.Draw(engine.scene(), services);
            backend->Present();  // the software renderer draws its queue here; a window swaps
        };
        // Warm the caches: the first frame rasterises and renders everything.
        drawFrame();
        long frame = 0;
        if (change == Change::ScreenCapture) {
            // What one press of the capture button costs: the finished frame
            // read back and kept at the screen's size.
            const int w = backend->display().width(), h = backend->display().height();
            for (auto _ : state) {
                platform::RgbImage shot = ScreenShot::Fit(backend->display().Capture(), w, h);
                benchmark::DoNotOptimize(shot.pixels.data());
            }
            return;
        }
        for (auto _ : state) {
            ++frame;
            if (change == Change::OneTextPerFrame) {
                scene.texts[3]->text = "00:" + std::to_string(10 + frame % 50);
            } else if (change == Change::GrowingCandies) {
                // Nine candies of a group swell in turn, as in a burst.
                float s = 0.38f * (1 + 0.3f * static_cast<float>(frame % 20) / 20);
                for (int i = 0; i < 9; ++i) scene.candies[i * 7]->localScale = {s, s, 1};
            }
            drawFrame();
        }
        if (!g_saveDir.empty()) {
            renderer.Draw(engine.scene(), services);
            RgbImage shot = backend->display().Capture();
            std::string name = std::string(kind == Kind::Window ? "window" : "software") + "_" +
                               std::to_string(static_cast<int>(change)) + "_" +
                               std::to_string(static_cast<int>(output)) + ".png";
            SavePng(shot, (std::filesystem::path(g_saveDir) / name).string());
            backend->Present();
        }
    }
}

void BM_SoftwareFrame(benchmark::State& state) { RunFrames(state, Kind::Software, Change::None); }
void BM_SoftwarePhoneFrameBars(benchmark::State& state) {
    RunFrames(state, Kind::Software, Change::None, Output::PhoneBars);
}
void BM_SoftwarePhoneFrameBackdrop(benchmark::State& state) {
    RunFrames(state, Kind::Software, Change::None, Output::PhoneBackdrop);
}
void BM_SoftwareStillStep(benchmark::State& state) { RunFrames(state, Kind::Software, Change::StillSteps); }
void BM_SoftwareFrameTextChanging(benchmark::State& state) {
    RunFrames(state, Kind::Software, Change::OneTextPerFrame);
}
void BM_SoftwareFrameCandiesGrowing(benchmark::State& state) {
    RunFrames(state, Kind::Software, Change::GrowingCandies);
}
void BM_SoftwareScreenCapture(benchmark::State& state) { RunFrames(state, Kind::Software, Change::ScreenCapture); }
void BM_WindowFrame(benchmark::State& state) { RunFrames(state, Kind::Window, Change::None); }
void BM_WindowFrameTextChanging(benchmark::State& state) { RunFrames(state, Kind::Window, Change::OneTextPerFrame); }

BENCHMARK(BM_SoftwareFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoftwarePhoneFrameBars)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoftwarePhoneFrameBackdrop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoftwareStillStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoftwareFrameTextChanging)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoftwareFrameCandiesGrowing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoftwareScreenCapture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowFrameTextChanging)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace render_bench

int main(int argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--save-png=", 11) == 0) {
            render_bench::g_saveDir = argv[i] + 11;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(render_bench::AssetDir(), ec);
    return 0;
}
