// Start-up: check the command line, make the services (app::GameServices
// chooses the backends), make the engine, run the frame loop (FrameLoop's own
// on the desktop, driven by the browser's animation frames on the web).
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/data_paths.h"
#include "app/frame_loop.h"
#include "app/game.h"
#include "app/game_services.h"
#include "app/options.h"
#include "app/recorder.h"
#include "app/script.h"
#include "app/script_run.h"
#include "backends/sdl/sdl_backend.h"
#include "engine/engine.h"
#include "platform/files.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "app/state_dump.h"
#endif
#include "state/level_def.h"

// The build tree's data, for a binary run where it was built.
#ifndef KEOBURST_ASSET_DIR
#define KEOBURST_ASSET_DIR "assets"
#endif
#ifndef KEOBURST_SOUND_DIR
#define KEOBURST_SOUND_DIR "sounds"
#endif
// The installed data relative to the installed binary ("../share/keoburst").
#ifndef KEOBURST_BIN_TO_DATA
#define KEOBURST_BIN_TO_DATA "../share/keoburst"
#endif

namespace fs = std::filesystem;

namespace {

int Fail(const std::string& message, int code = 1) {
    std::fprintf(stderr, "keoburst: %s\n", message.c_str());
    return code;
}

constexpr std::size_t kMaxScriptBytes = 16 * platform::kMiB;

#ifdef __EMSCRIPTEN__
/// The running engine, for the page's debug hook Module.dumpState().
platform::Engine* webEngine = nullptr;
#endif

#ifndef __EMSCRIPTEN__
/// --stats: how much work the run took (a page never ends its run).
void PrintStats(const app::ScriptRun& run, const platform::Engine& engine, const platform::Renderer& r) {
    std::printf("frame steps %lld, frames drawn %llu, pictures rasterised %llu (%llu at a size seen before)\n",
                static_cast<long long>(run.frame()), static_cast<unsigned long long>(engine.framesDrawn()),
                static_cast<unsigned long long>(r.picturesRasterised()),
                static_cast<unsigned long long>(r.picturesRasterisedAgain()));
}
#endif

}  // namespace

#ifdef __EMSCRIPTEN__
/// The state dump of the running game as JSON text (web/pre.js wraps it as
/// Module.dumpState()); the text stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* keoburst_dump_state() {
    static std::string text;
    text = webEngine ? app::StateDump(*webEngine).dump() : "null";
    return text.c_str();
}
#endif

int main(int argc, char** argv) {
    int exitCode = 0;
    auto options = app::ParseOptions(argc, argv, exitCode);
    if (!options) return exitCode;
    const app::Options& opt = *options;

    // --- everything the command line names is checked before anything starts
    const app::DataPaths data = app::FindDataPaths(app::ExecutablePath(argv[0]), KEOBURST_BIN_TO_DATA,
                                                   {KEOBURST_ASSET_DIR, KEOBURST_SOUND_DIR});
    std::string assetDir = opt.assetDir.empty() ? data.assets : opt.assetDir;
    if (!fs::is_directory(fs::path(assetDir) / "pictures"))
        return Fail("the game's assets are missing (no " + assetDir + "/pictures); rebuild, or pass --assets DIR");

    app::Config config;
    std::vector<std::string> configWarnings;
    if (!opt.configPath.empty()) {
        std::string error;
        auto loaded = app::LoadConfig(opt.configPath, configWarnings, error);
        if (!loaded) return Fail(error, 2);
        config = *loaded;
    }

    std::vector<app::ScriptCommand> script;
    if (!opt.scriptPath.empty()) {
        std::string error;
        auto text = platform::ReadFileLimited(opt.scriptPath, kMaxScriptBytes, error);
        if (!text) return Fail("--script: " + error, 2);
        auto parsed = app::ParseScript(*text, error);
        if (!parsed) return Fail(opt.scriptPath + ": " + error, 2);
        script = std::move(*parsed);
    }

    std::optional<LevelDef> level;
    if (!opt.levelJson.empty()) {
        std::string error;
        level = ParseLevel(opt.levelJson, &error);
        if (!level) return Fail("--level: " + error, 2);
    }

    // --- the services; the screens are known before anything touches the disk
    // A --level trial plays its level at once: the rules card is the player's
    // first match on the map's road.
    app::GameServices game(config, !opt.helpSeen && !level);
    platform::Services& services = game.services();
    std::string first = opt.scene.empty() ? (level ? "MainGame" : app::DefaultScreen()) : opt.scene;
    if (!services.screens.Has(first)) return Fail("--scene: no screen named \"" + first + "\" (Map, MainGame)", 2);
    // A --level run is a trial: unless a folder is named, its progress is
    // thrown away, so a made-up level never opens levels of the real map.
    if (auto failure = game.Open({.options = opt,
                                  .config = config,
                                  .configWarnings = configWarnings,
                                  .assetDir = assetDir,
                                  .soundDir = data.sounds,
                                  .throwAwayStore = level && opt.dataDir.empty()}))
        return Fail(failure->message, failure->status);
    if (level) {
        ApplyLevel(*level);
        ApplyLevelPictures(*level);
    }

    // --- the engine and the frame loop
    platform::Engine engine(services, &game.backend().renderer());
    app::ScriptRun run(std::move(script), engine, platform::SavePng);
    engine.LoadFirstScreen(first);
    app::FrameLoop loop(game.backend(), engine, run, game.recorder(),
                        {.paced = !opt.headless, .maxFrames = opt.frames, .afterStep = [&game] {
                             game.AfterStep(app::FrameLoop::kStepSeconds);
                         }});
#ifdef __EMSCRIPTEN__
    webEngine = &engine;
    loop.RunInBrowser([&engine] {
        engine.Shutdown();
        webEngine = nullptr;
    });
#else
    loop.Run();
    engine.Shutdown();  // the store flushes what is left when it closes
    if (opt.stats) PrintStats(run, engine, game.backend().renderer());
    // The recording takes its name once the run is over, whole or not at all.
    if (app::InputRecorder* recorder = game.recorder(); recorder && !recorder->Finish()) return Fail(recorder->error());
#endif
    return run.status();
}
