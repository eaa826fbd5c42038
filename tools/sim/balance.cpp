// Summaries, CSV, the intended curve, its chart and the retuning of levels.
#include "sim/balance.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace sim {

namespace {

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/// A whole number as it is, anything else with up to four decimals.
std::string Number(double value) {
    char text[48];
    if (value == std::floor(value) && std::abs(value) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

/// A count or score so large no match reaches it: the player keeps wanting
/// the target kinds for the whole match, and nothing is met.
constexpr std::int32_t kOutOfReach = 1'000'000;

/// The threshold among `values` (whole numbers, rounded down to a multiple of
/// `step`, at least `step`) at which the share of values reaching it comes
/// closest to `rate`.
std::int32_t ThresholdFor(const std::vector<std::int32_t>& values, double rate, std::int32_t step) {
    std::vector<std::int32_t> sorted(values);
    std::sort(sorted.begin(), sorted.end());
    std::int32_t best = step;
    double bestGap = 2;
    for (std::int32_t v : sorted) {
        const std::int32_t t = std::max(step, v / step * step);
        const auto reaching = sorted.end() - std::lower_bound(sorted.begin(), sorted.end(), t);
        const double gap = std::abs(static_cast<double>(reaching) / static_cast<double>(sorted.size()) - rate);
        if (gap < bestGap - 1e-12) {
            bestGap = gap;
            best = t;
        }
    }
    return best;
}

/// The level with its collection counts set to `scale` times `base`.
void ScaleCounts(LevelDef& level, const std::vector<std::int32_t>& base, double scale) {
    auto list = std::make_shared<std::vector<GameData::Collection>>(*level.collect);
    for (std::size_t k = 0; k < list->size(); ++k)
        (*list)[k].Count = std::max(1, static_cast<std::int32_t>(std::lround(base[k] * scale)));
    level.collect = std::move(list);
}

/// Plays `runs` matches of each level `which` names, level by level.
bool PlayRuns(const std::vector<LevelDef>& levels, const std::vector<std::size_t>& which, PlayerKind player, int runs,
              std::uint64_t seed, int jobs, std::vector<MatchResult>& results, std::string& error,
              const Progress& progress) {
    const auto perLevel = static_cast<std::size_t>(runs);
    return PlayMatches(
        which.size() * perLevel,
        [&](std::size_t i) {
            const LevelDef& level = levels[which[i / perLevel]];
            return MatchSetup{level, player, MatchSeed(seed, level.level, static_cast<int>(i % perLevel)), {}};
        },
        jobs, results, error, progress);
}

}  // namespace

LevelSummary Summarise(const LevelDef& level, PlayerKind player, const std::vector<MatchResult>& results) {
    LevelSummary s;
    s.level = level.level;
    s.player = player;
    s.mission = level.mission;
    s.runs = static_cast<int>(results.size());
    std::vector<double> scores, first, second, seconds;
    for (const MatchResult& r : results) {
        if (r.won) ++s.wins;
        scores.push_back(r.score);
        first.push_back(r.collected[0]);
        second.push_back(r.collected[1]);
        if (r.secondsToTarget >= 0) seconds.push_back(r.secondsToTarget);
    }
    s.medianScore = Median(scores);
    s.medianCollected[0] = Median(first);
    s.medianCollected[1] = Median(second);
    if (!seconds.empty()) s.medianSecondsToTarget = Median(seconds);
    return s;
}

std::string BalanceCsv(const std::vector<LevelSummary>& summaries) {
    std::string csv =
        "level,player,runs,win_rate,mission,median_score,median_collected_1,median_collected_2,"
        "median_seconds_to_target\n";
    for (const LevelSummary& s : summaries) {
        csv += std::to_string(s.level) + ',' + std::string(PlayerName(s.player)) + ',' + std::to_string(s.runs) + ',' +
               Number(s.winRate()) + ',' + (s.mission == GameData::SCORE ? "score" : "collection") + ',' +
               Number(s.medianScore) + ',' + Number(s.medianCollected[0]) + ',' + Number(s.medianCollected[1]) + ',' +
               (s.medianSecondsToTarget ? Number(*s.medianSecondsToTarget) : std::string()) + '\n';
    }
    return csv;
}

double IntendedWinRate(int level, int levelCount) {
    const double along = levelCount > 1 ? static_cast<double>(level - 1) / (levelCount - 1) : 0;
    double rate = 0.95 - (0.95 - 0.46) * along;
    if (level % 5 == 0)
        rate -= 0.06;
    else if (level % 5 == 1 && level > 1)
        rate += 0.04;
    return rate;
}

std::string ChartScript(const std::string& csvPath, const std::string& pngPath, const std::string& svgPath,
                        int levelCount, const std::vector<PlayerKind>& players) {
    const std::string n = std::to_string(std::max(levelCount, 1));
    // The intended curve and its band, level by level, as inline data.
    std::string intended = "$intended << EOD\n";
    for (int level = 1; level <= levelCount; ++level)
        intended += std::to_string(level) + ',' + Number(100 * IntendedWinRate(level, levelCount)) + '\n';
    intended += "EOD\n";
    const std::string tolerance = Number(100 * kCurveTolerance);
    std::string plots = "$intended using 1:($2-" + tolerance + "):($2+" + tolerance +
                        ") with filledcurves fs solid 0.15 noborder lc rgb '#7f7f7f' title 'intended ±" + tolerance +
                        " points', $intended using 1:2 with lines dt 2 lw 2 lc rgb '#7f7f7f' title 'intended (casual)'";
    const char* colours[] = {"#d62728", "#1f77b4", "#2ca02c"};
    for (std::size_t i = 0; i < players.size(); ++i) {
        const std::string name(PlayerName(players[i]));
        plots += ", '" + csvPath + "' using 1:(strcol(2) eq '" + name +
                 "' ? 100*$4 : NaN) with linespoints pt 7 ps 0.7 lw 2 lc rgb '" + colours[i % 3] + "' title '" + name +
                 "'";
    }
    const std::string body = intended +
                             "set datafile separator ','\n"
                             "set key bottom left box opaque\n"
                             "set grid\n"
                             "set xrange [0.5:" +
                             n +
                             ".5]\nset yrange [0:100]\n"
                             "set xtics 5\nset mxtics 5\nset ytics 10\n"
                             "set xlabel 'level'\nset ylabel 'win rate (%)'\n"
                             "set title 'Win rate per level'\n";
    return body + "set terminal pngcairo size 1000,560 font 'DejaVu Sans,11'\nset output '" + pngPath + "'\nplot " +
           plots + "\nset terminal svg size 1000,560 dynamic font 'DejaVu Sans,11'\nset output '" + svgPath +
           "'\nplot " + plots + "\nset output\n";
}

bool TuneLevels(std::vector<LevelDef>& levels, PlayerKind player, int runs, std::uint64_t seed, int jobs,
                std::string& error, const Progress& progress) {
    const int count = static_cast<int>(levels.size());
    // One batch with every target out of reach: a score level's final scores
    // and a one-kind level's final counts do not depend on the target (the
    // player wants the kind until it is met, and afterwards the match is won
    // whatever it does), so the threshold can be read off them directly.
    std::vector<LevelDef> open = levels;
    std::vector<std::size_t> all;
    std::vector<std::vector<std::int32_t>> base(levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        all.push_back(i);
        if (open[i].mission == GameData::SCORE) {
            open[i].target = kOutOfReach;
        } else {
            for (const auto& c : *levels[i].collect) base[i].push_back(c.Count);
            ScaleCounts(open[i], std::vector<std::int32_t>(base[i].size(), kOutOfReach), 1);
        }
    }
    std::vector<MatchResult> results;
    if (!PlayRuns(open, all, player, runs, seed, jobs, results, error, progress)) return false;

    // Two-kind levels: the player's wants change once one count is met, so
    // the open batch only brackets the scale; bisection on real matches finds it.
    std::vector<std::size_t> twoKinds;
    std::vector<double> lo(levels.size()), hi(levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const double rate = IntendedWinRate(levels[i].level, count);
        std::vector<std::int32_t> values;
        for (int run = 0; run < runs; ++run) {
            const MatchResult& r = results[i * static_cast<std::size_t>(runs) + static_cast<std::size_t>(run)];
            if (levels[i].mission == GameData::SCORE) {
                values.push_back(r.score);
            } else if (base[i].size() == 1) {
                values.push_back(r.collected[0]);
            } else {
                // The scale at which this match would still have met both counts.
                values.push_back(
                    static_cast<std::int32_t>(1000 * std::min(static_cast<double>(r.collected[0]) / base[i][0],
                                                              static_cast<double>(r.collected[1]) / base[i][1])));
            }
        }
        if (levels[i].mission == GameData::SCORE) {
            levels[i].target = ThresholdFor(values, rate, 10);
        } else if (base[i].size() == 1) {
            ScaleCounts(levels[i], {ThresholdFor(values, rate, 1)}, 1);
        } else {
            lo[i] = std::max(1, ThresholdFor(values, rate, 1)) / 1000.0;  // a scale that is met at least this often
            hi[i] = lo[i] * 2;
            twoKinds.push_back(i);
        }
    }
    constexpr int kBisections = 6;
    for (int step = 0; step < kBisections && !twoKinds.empty(); ++step) {
        std::vector<LevelDef> trial = levels;
        for (std::size_t i : twoKinds) ScaleCounts(trial[i], base[i], (lo[i] + hi[i]) / 2);
        if (!PlayRuns(trial, twoKinds, player, runs, seed, jobs, results, error, progress)) return false;
        for (std::size_t k = 0; k < twoKinds.size(); ++k) {
            const std::size_t i = twoKinds[k];
            int wins = 0;
            for (int run = 0; run < runs; ++run)
                if (results[k * static_cast<std::size_t>(runs) + static_cast<std::size_t>(run)].won) ++wins;
            const double mid = (lo[i] + hi[i]) / 2;
            if (static_cast<double>(wins) / runs > IntendedWinRate(levels[i].level, count))
                lo[i] = mid;
            else
                hi[i] = mid;
        }
    }
    for (std::size_t i : twoKinds) ScaleCounts(levels[i], base[i], (lo[i] + hi[i]) / 2);
    return true;
}

}  // namespace sim
