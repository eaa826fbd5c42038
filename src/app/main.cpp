// Start-up: parse the command line, choose the backends, run the frame loop.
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
#include "platform/curl/curl_http.h"
#include "platform/desktop/folder_photos.h"
#include "platform/desktop/user_folders.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/house_ads/house_adverts.h"
#include "platform/memory_store.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_image_decoder.h"
#include "platform/sqlite/sqlite_leaderboard.h"
#include "platform/sqlite/sqlite_store.h"
#include "platform/xdg/xdg_url_opener.h"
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

}  // namespace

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
    services.log.SetKeepLines(opt.headless || !opt.scriptPath.empty());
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
    platform::SystemClock systemClock;
    double startOfDay = opt.clockSecondsOfDay.value_or(0);
    std::string clockText = opt.clockText;
    if ((opt.headless || recording) && !opt.clockSecondsOfDay) {
        clockText = LocalNow(startOfDay);
        services.log.Write("local clock starts at " + clockText + " (replay with --clock)");
    }
    platform::SimulatedClock simulatedClock(startOfDay);
    services.clock = opt.clockSecondsOfDay || opt.headless || recording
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
    // The leaderboard keeps its own table in the same database once the store
    // has opened (or replaced) the file; the desktop user signs in by login name.
    auto leaderboard = platform::SqliteLeaderboard::Open(
        {.path = storePath,
         .player = platform::desktop::LoginName(),
         .now = [] { return static_cast<std::int64_t>(std::time(nullptr)); }},
        services.completions, services.log);
    services.leaderboard = leaderboard.get();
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
    // run (tests, scripts) leaves the user's folders alone.
    if (!opt.headless) {
        const std::string cache = app::UserCacheDir();
        if (!cache.empty()) backendOptions.rasterDir = cache + "/pictures";
    }
    std::string backendError;
    auto backend = opt.headless ? platform::CreateHeadlessBackend(backendOptions, services.log, &backendError)
                                : platform::CreateSdlBackend(backendOptions, services.log, &backendError);
    if (!backend) return Fail(backendError);
    services.audio = &backend->audio();
    services.display = &backend->display();

    // The network is real in both backends.
    platform::SdlImageDecoder imageDecoder;
    platform::CurlHttp http({.connectTimeoutSeconds = config.httpConnectTimeout, .totalTimeoutSeconds = config.httpTimeout},
                            &imageDecoder);
    services.http = &http;

    // Addresses open in the desktop's browser or software centre; a headless
    // run only records them (its log and dumps show them).
    platform::XdgUrlOpener desktopOpener(services.log);
    platform::RecordingUrlOpener recordingOpener(services.log);
    services.urls = opt.headless ? static_cast<platform::UrlOpener*>(&recordingOpener) : &desktopOpener;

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
