// The win-rate chart: gnuplot run on a script the simulator writes, its
// pictures checked and moved into the output folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "sim/players.h"

namespace sim {

/// What DrawChart wrote: balance.gnuplot, balance.png and balance.svg in the
/// output folder.
struct ChartFiles {
    std::filesystem::path script, png, svg;
};

/// Draws the chart of `csv` (in `outDir`) with gnuplot into `outDir`'s
/// balance.png and balance.svg, and keeps the script as balance.gnuplot.
/// Every file is written as the game writes its own (platform/files.h): a
/// link, device or folder under a name is refused and left as it is. gnuplot
/// is started without a shell (`gnuplot` on PATH, or `program`), on a copy of
/// the script whose paths are absolute, so that no path reads as an option;
/// it draws into a private folder, and a picture reaches its name only once
/// it is there and is a PNG or an SVG. False and one sentence in `error`
/// otherwise.
bool DrawChart(const std::filesystem::path& outDir, const std::filesystem::path& csv, int levelCount,
               const std::vector<PlayerKind>& players, ChartFiles& files, std::string& error,
               const std::string& program = "gnuplot");

}  // namespace sim
