// The program's services: the backends chosen once at start (desktop, headless or browser) and wired.
#include "app/game_services.h"

#include <chrono>
#include <ctime>

#include "app/config.h"
#include "app/data_paths.h"
#include "app/game.h"
#include "app/house_campaign.h"
#include "app/options.h"
#include "app/recorder.h"
#include "backends/house_ads/house_adverts.h"
#include "backends/sdl/sdl_backend.h"
#include "backends/sdl/sdl_image_decoder.h"
#include "backends/sqlite/sqlite_leaderboard.h"
#include "backends/sqlite/sqlite_online_store.h"
#include "backends/sqlite/sqlite_store.h"
#include "doubles/memory_store.h"
#include "platform/files.h"
#include "platform/time.h"
#ifdef __EMSCRIPTEN__
#include "backends/web/download_photos.h"
#include "backends/web/fetch_http.h"
#include "backends/web/idbfs_sync.h"
#include "backends/web/tab_url_opener.h"
#include "platform/synced_store.h"
#else
#include "backends/curl/curl_http.h"
#include "backends/desktop/background_photos.h"
#include "backends/desktop/folder_photos.h"
#include "backends/desktop/user_folders.h"
#include "backends/headless/headless_backend.h"
#include "backends/xdg/xdg_url_opener.h"
#endif

#ifndef KEOBURST_VERSION
#define KEOBURST_VERSION "unknown"
#endif

namespace fs = std::filesystem;

namespace app {

namespace {

#ifdef __EMSCRIPTEN__
// In the browser the game runs on game time too: the page's frame rate is
// the device's and the tab's (a slow phone, a busy one), and the match clock
// counts seconds of this clock, so on the real one a slow frame rate would
// take play time from the player while the candies still fall at game speed.
constexpr bool kInBrowser = true;
#else
constexpr bool kInBrowser = false;
#endif
/// The run's log, in the data folder; each start writes it afresh.
constexpr const char* kLogFile = "keoburst.log";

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

GameServices::GameServices(const Config& config, bool firstHelp) {
    RegisterGame(services_, GameSettingsFrom(config, firstHelp));
    services_.app = {.identifier = config.storeAppId,
                     .version = config.appVersion.empty() ? KEOBURST_VERSION : config.appVersion,
                     .storeLink = config.storeLink,
                     .canQuit = !kInBrowser};
}

GameServices::~GameServices() = default;

std::optional<GameServices::Failure> GameServices::Open(const Start& start) {
    const Options& opt = start.options;
    platform::Log& log = services_.log;

    dataDir_ = opt.dataDir.empty() ? UserDataDir() : opt.dataDir;
    // One game per data folder: two would each save over the other's progress.
    if (!start.throwAwayStore) {
        std::string error;
        if (!PrepareDataDir(dataDir_, error)) return Failure{error};
        auto lock = platform::FolderLock::Acquire(dataDir_, "progress.lock", error);
        if (!lock) return Failure{error};
        dataLock_ = std::make_unique<platform::FolderLock>(std::move(*lock));
    }

    log.SetKeepLines(kInBrowser || opt.headless || !opt.scriptPath.empty());  // the page's for Module.dumpState()
    // The page's console is its terminal; elsewhere lines go to the log file
    // and reach the terminal with --verbose.
    log.SetEcho(kInBrowser || opt.verbose);
    if (!start.throwAwayStore && !kInBrowser) {
        std::string error;
        if (!log.OpenFile(dataDir_ + "/" + kLogFile, &error))
            log.Error("cannot write the log file " + dataDir_ + "/" + kLogFile + " (" + error + ")");
    }
    services_.texts = platform::TextAssets(start.assetDir);
    log.Write("assets from " + start.assetDir + ", sounds from " + start.soundDir);
    for (auto& w : start.configWarnings) log.Error(opt.configPath + ": " + w);

    seed_ = opt.seedGiven ? opt.seed
                          : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    services_.random.Seed(seed_);
    if (!opt.seedGiven) log.Write("random seed " + std::to_string(seed_) + " (replay with --seed)");

    ChooseClock(opt, !start.config.leaderboardUrl.empty());
    OpenStore(start.throwAwayStore);
    // The leaderboard keeps its own table in the same database once the store
    // has opened (or replaced) the file; the desktop user signs in by login name.
#ifdef __EMSCRIPTEN__
    const std::string player = "Player";  // a page knows no login name
#else
    const std::string player = platform::desktop::LoginName();
#endif
    leaderboard_ = platform::SqliteLeaderboard::Open(
        {.path = storePath_, .player = player, .now = [] { return static_cast<std::int64_t>(std::time(nullptr)); }},
        services_.completions, log);
    services_.leaderboard = leaderboard_.get();
    // The global leaderboard's player and queued results: tables of their own
    // in the same file, which is then made the owner's alone (the token).
    online_ = platform::SqliteOnlineStore::Open({.path = storePath_, .now = {}}, log);
    services_.online = online_.get();
    OpenPhotos(opt.headless);
    if (auto failure = OpenBackend(start)) return failure;
    OpenNetwork(start.config, opt.headless);

    if (!opt.recordPath.empty()) {
        std::string error;
        recorder_ = InputRecorder::Create(
            opt.recordPath,
            RecordingHeader(opt, seed_, clockText_, start.throwAwayStore ? "" : dataDir_, *services_.store), error);
        if (!recorder_) return Failure{error, 2};
    }
    return std::nullopt;
}

void GameServices::ChooseClock(const Options& opt, bool playsOnline) {
    // Headless runs read a clock that advances with game time only, so a seed
    // and a script replay the same at any speed; without --clock it starts at
    // the real time of day, logged for the replay. A desktop window keeps the
    // real clock; a recorded one reads game time too, so that its recording
    // replays the match clock exactly, and so does one that plays for the
    // global leaderboard, whose server replays each match's record.
    const bool gameTime = opt.clockSecondsOfDay || opt.headless || !opt.recordPath.empty() || kInBrowser || playsOnline;
    double startOfDay = opt.clockSecondsOfDay.value_or(0);
    clockText_ = opt.clockText;
    if (gameTime && !opt.clockSecondsOfDay) {
        clockText_ = LocalNow(startOfDay);
        services_.log.Write("local clock starts at " + clockText_ + " (replay with --clock)");
    }
    if (gameTime)
        clock_ = std::make_unique<platform::SimulatedClock>(startOfDay);
    else
        clock_ = std::make_unique<platform::SystemClock>();
    services_.clock = clock_.get();
}

void GameServices::OpenStore(bool throwAwayStore) {
    if (throwAwayStore) {
        // Said on the terminal too: whoever plays should know nothing is kept.
        services_.log.Error("--level without --data-dir: progress is kept in memory only for this run");
        store_ = std::make_unique<platform::MemoryStore>();
    } else {
        auto sqlite = platform::SqliteStore::Open(dataDir_ + "/progress.db", services_.log);
        if (sqlite->Persistent()) storePath_ = sqlite->Path();
        store_ = std::move(sqlite);
    }
    services_.store = store_.get();
#ifdef __EMSCRIPTEN__
    // Each flush is followed by a copy of the folder to IndexedDB.
    idbfs_ = std::make_unique<platform::IdbfsSync>();
    syncedStore_ = std::make_unique<platform::SyncedStore>(*store_, *idbfs_, services_.log);
    services_.store = syncedStore_.get();
#endif
}

void GameServices::OpenPhotos(bool headless) {
#ifdef __EMSCRIPTEN__
    // Kept screenshots are handed to the browser as downloads.
    photos_ = std::make_unique<platform::DownloadPhotos>(services_.completions);
    (void)headless;
#else
    // Shared screenshots go to the user's pictures, in a folder of the game's,
    // looked up when the first one is kept; the lookup, the encoding and the
    // writing happen on a worker thread, never in a frame.
    auto folder = std::make_shared<platform::desktop::FolderPhotos>(
        [] {
            platform::Log lookup;  // the worker's own: the game's log belongs to the frame loop
            lookup.SetQuiet(true);
            const fs::path pictures = platform::desktop::PicturesFolder(lookup);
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
    photos_ = std::make_unique<platform::desktop::BackgroundPhotos>(
        [folder](const platform::RgbImage& image) { return folder->Keep(image); }, services_.completions, headless);
#endif
    services_.photos = photos_.get();
}

std::optional<GameServices::Failure> GameServices::OpenBackend(const Start& start) {
    const Options& opt = start.options;
    platform::BackendOptions backendOptions;
    backendOptions.headless = opt.headless;
    backendOptions.width = opt.width;
    backendOptions.height = opt.height;
    using Drawing = platform::BackendOptions::Drawing;
    backendOptions.drawing = opt.renderer == "software"      ? Drawing::Software
                             : opt.renderer == "accelerated" ? Drawing::Accelerated
                                                             : Drawing::Auto;
    backendOptions.assetDir = start.assetDir;
    backendOptions.soundDir = start.soundDir;
    backendOptions.lateSounds = kInBrowser;  // the sounds come after the first frame
#ifdef KEOBURST_INTERIM_FONT
    backendOptions.interimFontPath = KEOBURST_INTERIM_FONT;  // and so do the whole fonts
#endif
    // A window keeps its pictures' rasters for the next start; a headless
    // run (tests, scripts) leaves the user's folders alone, and a page has
    // no folder that outlives it.
    if (!opt.headless && !kInBrowser) {
        const std::string cache = UserCacheDir();
        if (!cache.empty()) backendOptions.rasterDir = cache + "/pictures";
    }
    std::string error;
#ifdef __EMSCRIPTEN__
    backend_ = platform::CreateSdlBackend(backendOptions, services_.log, &error);
#else
    backend_ = opt.headless ? platform::CreateHeadlessBackend(backendOptions, services_.log, &error)
                            : platform::CreateSdlBackend(backendOptions, services_.log, &error);
#endif
    if (!backend_) return Failure{error};
    services_.audio = &backend_->audio();
    services_.display = &backend_->display();
    services_.text = &backend_->textMeasure();
    return std::nullopt;
}

void GameServices::OpenNetwork(const Config& config, bool headless) {
    // The network is real in every backend.
    imageDecoder_ = std::make_unique<platform::SdlImageDecoder>();
    const platform::HttpSettings httpSettings{.connectTimeoutSeconds = config.httpConnectTimeout,
                                              .totalTimeoutSeconds = config.httpTimeout};
#ifdef __EMSCRIPTEN__
    http_ = std::make_unique<platform::FetchHttp>(httpSettings, imageDecoder_.get());  // the browser's fetch
    // Addresses open in a new tab.
    urls_ = std::make_unique<platform::TabUrlOpener>(services_.log);
    (void)headless;
#else
    http_ = std::make_unique<platform::CurlHttp>(httpSettings, imageDecoder_.get());
    // Addresses open in the desktop's browser or software centre; a headless
    // run only records them (its log and dumps show them).
    if (headless)
        urls_ = std::make_unique<platform::RecordingUrlOpener>(services_.log);
    else {
        auto opener = std::make_unique<platform::XdgUrlOpener>(services_.log);
        xdgOpener_ = opener.get();
        urls_ = std::move(opener);
    }
#endif
    services_.http = http_.get();
    services_.urls = urls_.get();

    adverts_ = std::make_unique<platform::HouseAdverts>(
        services_, platform::HouseAdvertsOptions{.loadSeconds = config.advertLoadSeconds,
                                                 .failLoads = config.advertLoadsFail,
                                                 .serverUrl = config.advertServerUrl,
                                                 .videoSeconds = 5,
                                                 .campaign = KeoBurstCampaign()});
    services_.adverts = adverts_.get();
}

void GameServices::AfterStep(float seconds) {
#ifdef __EMSCRIPTEN__
    syncedStore_->Advance(seconds);
#else
    (void)seconds;
    // An opener that has ended is reaped at once, not left a zombie until the next.
    if (xdgOpener_) xdgOpener_->ReapFinished();
#endif
}

}  // namespace app
