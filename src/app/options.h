// The command line of the game.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/math.h"

namespace app {

struct Options {
    bool headless = false;
    std::uint64_t seed = 0;
    bool seedGiven = false;
    std::string dataDir;                      ///< empty: the per-user data folder
    std::optional<double> clockSecondsOfDay;  ///< --clock, local time at start
    std::string clockText;
    std::int64_t frames = -1;  ///< --frames; -1 runs until quit
    std::string scriptPath;
    std::string recordPath;  ///< --record, the run's input as a script
    int width = platform::kReferenceFrame.width;
    int height = platform::kReferenceFrame.height;
    std::string configPath;
    std::string scene;      ///< empty: the default first screen
    std::string levelJson;  ///< --level, one level to play
    std::string assetDir;   ///< --assets, overrides the built-in path
    bool stats = false;     ///< --stats, work counters at the end
    bool verbose = false;   ///< --verbose, every log line on the terminal too
    /// --help-seen: the first match starts without the rules card, as for a
    /// player who has seen it (scripts and tests that start on a fresh profile).
    bool helpSeen = false;
    /// --renderer: "auto", "software" or "accelerated" (window only).
    std::string renderer = "auto";
};

/// Parses the command line. Returns nothing and fills `exitCode` when the
/// program should stop at once (help or version shown: 0; a bad flag: 2, message printed).
std::optional<Options> ParseOptions(int argc, char** argv, int& exitCode);

/// "2026-12-23T07:30:00" to seconds of that day; nothing when malformed.
std::optional<double> ParseClock(const std::string& text);

/// "480x800" to width and height; false when malformed.
bool ParseSize(const std::string& text, int& width, int& height);

}  // namespace app
