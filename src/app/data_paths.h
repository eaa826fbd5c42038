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

/// The running program's own path (/proc/self/exe, resolved); `argv0` where
/// that cannot be read.
std::string ExecutablePath(const char* argv0);

}  // namespace app
