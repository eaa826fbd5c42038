// Where the game's read-only data lies: beside an installed binary, or in the
// build tree for a binary that was never installed.
#pragma once

#include <string>

namespace app {

/// The folders the game reads its data from.
struct DataPaths {
    std::string assets;  ///< holds pictures/ and levels.json
    std::string sounds;  ///< holds the synthesised <clip>.wav files
};

/// The installed layout when there is one: the folder `<folder of
/// exePath>/<binToData>` holds the assets, and its sounds/ the clips.
/// Otherwise `buildTree`, so that a binary run from its build folder reads
/// the source tree's assets. Once that folder exists the binary counts as
/// installed: a damaged install is reported, never covered up by the build
/// tree it came from.
DataPaths FindDataPaths(const std::string& exePath, const std::string& binToData, const DataPaths& buildTree);

/// The per-user folder of saved progress: $XDG_DATA_HOME/keoburst, else
/// ~/.local/share/keoburst (.keoburst when neither is set); in the browser
/// /progress, the folder on IndexedDB.
std::string UserDataDir();

/// The per-user folder of files the game can make again (pictures
/// rasterised by an earlier start): $XDG_CACHE_HOME/keoburst, else
/// ~/.cache/keoburst; empty when neither is set (nothing is kept).
std::string UserCacheDir();

/// Creates the data folder `dir` and checks that files can be made in it;
/// false with a one-sentence error (naming --data-dir) when not.
bool PrepareDataDir(const std::string& dir, std::string& error);

/// The running program's own path (/proc/self/exe, resolved); `argv0` where
/// that cannot be read.
std::string ExecutablePath(const char* argv0);

}  // namespace app
