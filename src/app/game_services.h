// The platform's services for one run of the game: which backend serves
// each of them (the desktop's, a headless run's or the browser's), chosen
// here alone, and the objects behind them, kept alive while the game runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend.h"
#include "engine/services.h"

namespace platform {
class FolderLock;
class SystemClock;
class SimulatedClock;
class KeyValueStore;
class SyncedStore;
class IdbfsSync;
class SdlImageDecoder;
class XdgUrlOpener;
}  // namespace platform

namespace app {

struct Config;
struct Options;
class InputRecorder;

/// Owns every service the engine is given. Made in two steps: the
/// constructor registers the game (its screens and settings) and touches
/// nothing outside the program, so the command line can be checked against
/// the screens first; Open() then claims the data folder and starts the
/// backends, in the order their log lines tell.
class GameServices {
public:
    /// What the command line asked for, checked.
    struct Start {
        const Options& options;
        const Config& config;
        /// The config file's warnings, logged once the log keeps its lines.
        const std::vector<std::string>& configWarnings;
        std::string assetDir;
        std::string soundDir;
        /// Progress is kept in memory only and no data folder is claimed.
        bool throwAwayStore = false;
    };
    /// Why the game cannot start: one sentence, and the exit status.
    struct Failure {
        std::string message;
        int status = 1;
    };

    /// `firstHelp` off starts the first match without the rules card.
    explicit GameServices(const Config& config, bool firstHelp = true);
    ~GameServices();
    GameServices(const GameServices&) = delete;
    GameServices& operator=(const GameServices&) = delete;

    /// Claims the data folder, opens the store and starts every backend, and
    /// the input recorder when --record names a file. On failure the game
    /// must not start; what was opened is closed again with this object.
    std::optional<Failure> Open(const Start& start);

    platform::Services& services() { return services_; }
    /// Valid after a successful Open().
    platform::Backend& backend() { return *backend_; }
    /// Null unless the run is recorded.
    InputRecorder* recorder() { return recorder_.get(); }

    /// Runs after each frame step of `seconds` of game time: in the browser
    /// the saved progress follows the store's flushes to IndexedDB.
    void AfterStep(float seconds);

private:
    void ChooseClock(const Options& opt, bool playsOnline);
    void OpenStore(bool throwAwayStore);
    void OpenPhotos(bool headless);
    std::optional<Failure> OpenBackend(const Start& start);
    void OpenNetwork(const Config& config, bool headless);

    // Declared in the order they are made: each is closed before what it uses.
    platform::Services services_;
    std::string dataDir_;
    std::unique_ptr<platform::FolderLock> dataLock_;
    std::uint64_t seed_ = 0;
    std::string clockText_;                        // the clock's start as --clock takes it
    std::unique_ptr<platform::LocalClock> clock_;  // the one ChooseClock picked
    std::unique_ptr<platform::KeyValueStore> store_;
    std::filesystem::path storePath_;  // the database on disk; empty when progress is kept in memory
#ifdef __EMSCRIPTEN__
    std::unique_ptr<platform::IdbfsSync> idbfs_;
    std::unique_ptr<platform::SyncedStore> syncedStore_;
#endif
    std::unique_ptr<platform::Leaderboard> leaderboard_;
    std::unique_ptr<platform::OnlineStore> online_;
    std::unique_ptr<platform::Photos> photos_;
    std::unique_ptr<platform::Backend> backend_;
    std::unique_ptr<platform::SdlImageDecoder> imageDecoder_;
    std::unique_ptr<platform::HttpClient> http_;
    std::unique_ptr<platform::UrlOpener> urls_;
    platform::XdgUrlOpener* xdgOpener_ = nullptr;  // urls_ in a window on the desktop, reaped after each step
    std::unique_ptr<platform::Adverts> adverts_;
    std::unique_ptr<InputRecorder> recorder_;
};

}  // namespace app
