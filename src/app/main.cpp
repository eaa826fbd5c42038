// Start-up: parse the command line, choose the backends, run the frame loop
// (FrameLoop on the desktop, the browser's animation frames on the web).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/data_paths.h"
#include "app/frame_loop.h"
#include "app/game.h"
#include "app/options.h"
#include "app/recorder.h"
#include "app/script.h"
#include "app/script_run.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/house_ads/house_adverts.h"
#include "platform/memory_store.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_image_decoder.h"
#include "platform/sqlite/sqlite_leaderboard.h"
#include "platform/sqlite/sqlite_store.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <functional>

#include "app/state_dump.h"
#include "platform/synced_store.h"
#include "platform/web/download_photos.h"
#include "platform/web/fetch_http.h"
#include "platform/web/idbfs_sync.h"
#include "platform/web/tab_url_opener.h"
#else
#include "platform/curl/curl_http.h"
#include "platform/desktop/folder_photos.h"
#include "platform/desktop/user_folders.h"
#include "platform/headless/headless_backend.h"
#include "platform/xdg/xdg_url_opener.h"
#endif
#include "state/level_def.h"

// The build tree's data, for a binary run where it was built.
#ifndef KEOBURST_ASSET_DIR
#define KEOBURST_ASSET_DIR "assets"
#endif
#ifndef KEOBURST_VERSION
#define KEOBURST_VERSION "unknown"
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

/// The local date and time now, as --clock takes it, in whole seconds.
std::string LocalNow(double& secondsOfDay) {
    std::time_t t = std::time(nullptr);
    std::tm now{};
    localtime_r(&t, &now);
    secondsOfDay = now.tm_hour * 3600.0 + now.tm_min * 60.0 + now.tm_sec % 60;
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &now);
    return text;
}

#ifdef __EMSCRIPTEN__
/// The running engine, for the page's debug hook Module.dumpState().
platform::Engine* webEngine = nullptr;
/// One animation frame of the browser's main loop.
std::function<void()> webFrame;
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
    const app::DataPaths data =
        app::FindDataPaths(app::ExecutablePath(argv[0]), KEOBURST_BIN_TO_DATA, {KEOBURST_ASSET_DIR, KEOBURST_SOUND_DIR});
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

    // --- services; the screens are known before anything touches the disk
    platform::Services services;
    app::RegisterGame(services, app::GameSettingsFrom(config));
    services.app = {.identifier = config.storeAppId,
                    .version = config.appVersion.empty() ? KEOBURST_VERSION : config.appVersion,
                    .storeLink = config.storeLink};
    std::string first = opt.scene.empty() ? (level ? "MainGame" : app::DefaultScreen()) : opt.scene;
    if (!services.screens.Has(first)) return Fail("--scene: no screen named \"" + first + "\" (Map, MainGame)", 2);

    // A --level run is a trial: unless a folder is named, its progress is
    // thrown away, so a made-up level never opens levels of the real map.
    const bool throwAwayStore = level && opt.dataDir.empty();
    std::string dataDir = opt.dataDir.empty() ? app::UserDataDir() : opt.dataDir;
    // One game per data folder: two would each save over the other's progress.
    std::optional<platform::FolderLock> dataLock;
    if (!throwAwayStore) {
        std::string error;
        if (!app::PrepareDataDir(dataDir, error)) return Fail(error);
        dataLock = platform::FolderLock::Acquire(dataDir, "progress.lock", error);
        if (!dataLock) return Fail(error);
    }

    // --- backends
#ifdef __EMSCRIPTEN__
    services.log.SetKeepLines(true);  // for Module.dumpState()
#else
    services.log.SetKeepLines(opt.headless || !opt.scriptPath.empty());
#endif
    services.texts = platform::TextAssets(assetDir);
    services.log.Write("assets from " + assetDir + ", sounds from " + data.sounds);
    for (auto& w : configWarnings) services.log.Write(opt.configPath + ": " + w);

    std::uint64_t seed = opt.seedGiven ? opt.seed
                                       : static_cast<std::uint64_t>(
                                             std::chrono::steady_clock::now().time_since_epoch().count());
    services.random.Seed(seed);
    if (!opt.seedGiven) services.log.Write("random seed " + std::to_string(seed) + " (replay with --seed)");

    // Headless runs read a clock that advances with game time only, so a seed
    // and a script replay the same at any speed; without --clock it starts at
    // the real time of day, logged for the replay. The window keeps the real clock.
    // A recorded window run reads the same clock, so that its recording
    // replays the match clock exactly.
    const bool recording = !opt.recordPath.empty();
#ifdef __EMSCRIPTEN__
    // In the browser too: the page's frame rate is the device's and the
    // tab's (a slow phone, a busy one), and the match clock counts seconds of
    // this clock, so on the real one a slow frame rate would take play time
    // from the player while the candies still fall at game speed.
    constexpr bool kGameTimeClock = true;
#else
    constexpr bool kGameTimeClock = false;
#endif
    platform::SystemClock systemClock;
    double startOfDay = opt.clockSecondsOfDay.value_or(0);
    std::string clockText = opt.clockText;
    if ((opt.headless || recording || kGameTimeClock) && !opt.clockSecondsOfDay) {
        clockText = LocalNow(startOfDay);
        services.log.Write("local clock starts at " + clockText + " (replay with --clock)");
    }
    platform::SimulatedClock simulatedClock(startOfDay);
    services.clock = opt.clockSecondsOfDay || opt.headless || recording || kGameTimeClock
                         ? static_cast<platform::LocalClock*>(&simulatedClock)
                         : &systemClock;

    std::unique_ptr<platform::KeyValueStore> store;
    fs::path storePath;  // the database on disk; empty when progress is kept in memory
    if (throwAwayStore) {
        services.log.Write("--level without --data-dir: progress is kept in memory only for this run");
        store = std::make_unique<platform::MemoryStore>();
    } else {
        auto sqlite = platform::SqliteStore::Open(dataDir + "/progress.db", services.log);
        if (sqlite->Persistent()) storePath = sqlite->Path();
        store = std::move(sqlite);
    }
    services.store = store.get();
#ifdef __EMSCRIPTEN__
    // Each flush is followed by a copy of the folder to IndexedDB.
    platform::IdbfsSync idbfs;
    platform::SyncedStore syncedStore(*store, idbfs, services.log);
    services.store = &syncedStore;
    const std::string player = "Player";  // a page knows no login name
#else
    const std::string player = platform::desktop::LoginName();
#endif
    // The leaderboard keeps its own table in the same database once the store
    // has opened (or replaced) the file; the desktop user signs in by login name.
    auto leaderboard = platform::SqliteLeaderboard::Open(
        {.path = storePath, .player = player, .now = [] { return static_cast<std::int64_t>(std::time(nullptr)); }},
        services.completions, services.log);
    services.leaderboard = leaderboard.get();
#ifdef __EMSCRIPTEN__
    // Kept screenshots are handed to the browser as downloads.
    platform::DownloadPhotos photos;
#else
    // Shared screenshots go to the user's pictures, in a folder of the game's,
    // looked up when the first one is kept.
    platform::desktop::FolderPhotos photos(
        [&services] {
            const fs::path pictures = platform::desktop::PicturesFolder(services.log);
            return platform::desktop::FolderPhotos::Place{pictures.empty() ? fs::path() : pictures / "Keo Burst",
                                                          pictures.filename().string() + "/Keo Burst"};
        },
        [](const platform::RgbImage& image) { return platform::EncodePng(image); },
        [] {
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            return local;
        });
#endif
    services.photos = &photos;

    platform::BackendOptions backendOptions;
    backendOptions.headless = opt.headless;
    backendOptions.width = opt.width;
    backendOptions.height = opt.height;
    using Drawing = platform::BackendOptions::Drawing;
    backendOptions.drawing = opt.renderer == "software"      ? Drawing::Software
                             : opt.renderer == "accelerated" ? Drawing::Accelerated
                                                             : Drawing::Auto;
    backendOptions.assetDir = assetDir;
    backendOptions.soundDir = data.sounds;
    // A window keeps its pictures' rasters for the next start; a headless
    // run (tests, scripts) leaves the user's folders alone, and a page has
    // no folder that outlives it.
    if (!opt.headless && !kGameTimeClock) {
        const std::string cache = app::UserCacheDir();
        if (!cache.empty()) backendOptions.rasterDir = cache + "/pictures";
    }
    std::string backendError;
#ifdef __EMSCRIPTEN__
    auto backend = platform::CreateSdlBackend(backendOptions, services.log, &backendError);
#else
    auto backend = opt.headless ? platform::CreateHeadlessBackend(backendOptions, services.log, &backendError)
                                : platform::CreateSdlBackend(backendOptions, services.log, &backendError);
#endif
    if (!backend) return Fail(backendError);
    services.audio = &backend->audio();
    services.display = &backend->display();

    // The network is real in both backends.
    platform::SdlImageDecoder imageDecoder;
    const platform::HttpSettings httpSettings{.connectTimeoutSeconds = config.httpConnectTimeout,
                                              .totalTimeoutSeconds = config.httpTimeout};
#ifdef __EMSCRIPTEN__
    platform::FetchHttp http(httpSettings, &imageDecoder);  // the browser's fetch
#else
    platform::CurlHttp http(httpSettings, &imageDecoder);
#endif
    services.http = &http;

    // Addresses open in the desktop's browser or software centre; a headless
    // run only records them (its log and dumps show them).
#ifdef __EMSCRIPTEN__
    platform::TabUrlOpener tabOpener(services.log);  // in the browser: a new tab
    services.urls = &tabOpener;
#else
    platform::XdgUrlOpener desktopOpener(services.log);
    platform::RecordingUrlOpener recordingOpener(services.log);
    services.urls = opt.headless ? static_cast<platform::UrlOpener*>(&recordingOpener) : &desktopOpener;
#endif

    platform::HouseAdverts adverts(services, {.loadSeconds = config.advertLoadSeconds,
                                              .failLoads = config.advertLoadsFail,
                                              .serverUrl = config.advertServerUrl,
                                              .videoSeconds = 5});
    services.adverts = &adverts;

    if (level) {
        ApplyLevel(*level);
        ApplyLevelPictures(*level);
    }

    std::unique_ptr<app::InputRecorder> recorder;
    if (recording) {
        std::string error;
        recorder = app::InputRecorder::Create(
            opt.recordPath, app::RecordingHeader(opt, seed, clockText, throwAwayStore ? "" : dataDir, *services.store), error);
        if (!recorder) return Fail(error, 2);
    }

    // --- the frame loop
    platform::Engine engine(services, &backend->renderer());
    app::ScriptRun run(std::move(script), engine, platform::SavePng);
    engine.LoadFirstScreen(first);
#ifdef __EMSCRIPTEN__
    // The browser calls webFrame on each animation frame; a step is taken
    // when its 1/60 s has come, so a 120 Hz screen does not run the game at
    // double speed, and a slow one slows the game down rather than skipping.
    // main() does not return (simulate_infinite_loop), so everything above
    // stays alive.
    using Clock = std::chrono::steady_clock;
    constexpr auto kStep =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(app::FrameLoop::kStepSeconds));
    auto due = Clock::now();
    webEngine = &engine;
    webFrame = [&] {
        const auto now = Clock::now();
        if (now - due > std::chrono::milliseconds(100)) due = now;
        if (now + kStep / 4 < due) return;  // this step's time has not come
        due += kStep;
        bool more = backend->PollEvents(services.input);
        if (more) run.FeedInput();  // after the device's own input
        if (more && !run.stopped()) {
            engine.Step(app::FrameLoop::kStepSeconds);
            syncedStore.Advance(app::FrameLoop::kStepSeconds);
            if (engine.frameDrawn()) backend->Present();
            // Page load to first drawn frame, in ms since navigation start.
            if (engine.framesDrawn() == 1) EM_ASM({ Module.firstFrameMs = Module.firstFrameMs || performance.now(); });
            if (!engine.quitRequested()) return;
        }
        engine.Shutdown();
        webEngine = nullptr;
        emscripten_cancel_main_loop();
    };
    emscripten_set_main_loop([] { webFrame(); }, 0, 1);
#endif
    app::FrameLoop(*backend, engine, run, recorder.get(), {.paced = !opt.headless, .maxFrames = opt.frames}).Run();
    engine.Shutdown();  // the store flushes what is left when it closes
    if (opt.stats) {
        const platform::Renderer& r = backend->renderer();
        std::printf("frame steps %lld, frames drawn %llu, pictures rasterised %llu (%llu at a size seen before)\n",
                    static_cast<long long>(run.frame()), static_cast<unsigned long long>(engine.framesDrawn()),
                    static_cast<unsigned long long>(r.picturesRasterised()),
                    static_cast<unsigned long long>(r.picturesRasterisedAgain()));
    }
    return run.status();
}
