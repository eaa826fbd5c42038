// What the simulator makes of its matches: one summary per level and player,
// the CSV it writes, the intended win-rate curve, and the retuning of a level
// set toward that curve.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/batch.h"
#include "sim/match.h"

namespace sim {

struct LevelSummary {
    std::int32_t level = 0;
    PlayerKind player = PlayerKind::Casual;
    GameData::MISSIONTYPE mission = GameData::SCORE;
    int runs = 0;
    int wins = 0;
    double winRate() const { return runs > 0 ? static_cast<double>(wins) / runs : 0; }
    double medianScore = 0;
    /// Median collected counts of the first and second target kind (0 when the level has none).
    double medianCollected[2] = {0, 0};
    /// Median seconds to meet the mission over the matches that met it; nothing when none did.
    std::optional<double> medianSecondsToTarget;
};

/// Summarises the matches of one level and player.
LevelSummary Summarise(const LevelDef& level, PlayerKind player, const std::vector<MatchResult>& results);

/// The CSV of the summaries, with a header line: level, player, runs,
/// win_rate (0 to 1), mission, median_score, median_collected_1,
/// median_collected_2, median_seconds_to_target (empty when no match met it).
std::string BalanceCsv(const std::vector<LevelSummary>& summaries);

/// The win rate a casual player should have on `level` of `levelCount`
/// levels, 0 to 1: from 0.95 on the first level falling evenly to 0.46 on the
/// last, 6 points lower on every fifth level and 4 points higher on the
/// level after it (so the last of 50 levels sits at 0.40).
double IntendedWinRate(int level, int levelCount);
/// How far a level's casual win rate may stray from the intended one.
inline constexpr double kCurveTolerance = 0.10;

/// The gnuplot script that draws `csvPath` (win rate in percent by level,
/// one line per player, with the intended curve and its band) into `pngPath`
/// and `svgPath`.
std::string ChartScript(const std::string& csvPath, const std::string& pngPath, const std::string& svgPath,
                        int levelCount, const std::vector<PlayerKind>& players);

/// Retunes every level of `levels` so that `player` meets it about as often
/// as IntendedWinRate says: a score level's target and a collection level's
/// counts change; missions, kinds and clocks stay. Plays `runs` matches per
/// level and step with seeds from `seed`. Returns false with `error` when a
/// batch fails.
bool TuneLevels(std::vector<LevelDef>& levels, PlayerKind player, int runs, std::uint64_t seed, int jobs,
                std::string& error, const Progress& progress = {});

}  // namespace sim
