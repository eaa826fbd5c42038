// keoburst-sim: plays every level of a level set many times with simulated
// players on the real board and writes the win rate per level as CSV and chart.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "sim/balance.h"
#include "sim/batch.h"
#include "sim/chart.h"
#include "state/level_def.h"

namespace fs = std::filesystem;

namespace {

/// A level set is read only as a regular file of at most this size, as the game reads it.
constexpr std::size_t kMaxLevelSetBytes = platform::kMiB;

// Gives the code back so that main can end with "return Fail(...)". Code 2 marks arguments or a
// level set that cannot be used, code 1 a run that failed later, such as a file that could not be
// written.
int Fail(const std::string& message, int code = 1) {
    std::fprintf(stderr, "keoburst-sim: %s\n", message.c_str());
    return code;
}

/// Prints "done/total matches, N matches/s" on one line at most twice a
/// second; a count that starts again (the next batch of a tuning) starts the
/// rate again too.
class ProgressLine {
public:
    // last_ copies start_, which works only while start_ is declared before last_, since members
    // are initialised in the order of their declaration.
    explicit ProgressLine(std::string what) : what_(std::move(what)), start_(Clock::now()), last_(start_) {}
    void operator()(std::size_t done, std::size_t total) {
        const auto now = Clock::now();
        // A smaller count or another total means a new batch. lastTotal_ begins at 0, so the first
        // report lands here too and the rate is measured from that report on.
        if (done < lastDone_ || total != lastTotal_) {
            // Only a line left unfinished needs its newline here; one that reached its total has
            // already been ended below.
            if (lastDone_ > 0 && lastDone_ < lastTotal_) std::fputc('\n', stderr);
            start_ = last_ = now;
        }
        lastDone_ = done;
        lastTotal_ = total;
        // The half-second limit does not hold for the last count, so a finished batch shows its
        // full total even when it took a few milliseconds.
        if (done < total && now - last_ < std::chrono::milliseconds(500)) return;
        last_ = now;
        // The carriage return rewrites the line in place, and the trailing blanks cover the end of
        // a longer line printed before. The floor of 1e-9 seconds keeps a report made right after
        // a restart from dividing by zero.
        std::fprintf(stderr, "\r%s: %zu/%zu matches, %.0f matches/s   ", what_.c_str(), done, total,
                     static_cast<double>(done) / std::max(1e-9, Seconds()));
        if (done == total) std::fputc('\n', stderr);
    }
    double Seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

private:
    using Clock = std::chrono::steady_clock;
    std::string what_;
    Clock::time_point start_, last_;
    std::size_t lastDone_ = 0, lastTotal_ = 0;
};

/// One range of --only, both ends included.
struct LevelRange {
    // Wider than a level number, because the parser accepts up to 12 digits and must compare them
    // with the level set's range before anything is narrowed to int.
    long long first = 0, last = 0;
    bool Holds(int level) const { return first <= level && level <= last; }
};

/// "1,5,10-12" as ranges of level numbers, each end checked against the
/// level set's numbers `lowest` to `highest` before anything is built.
bool ParseLevelList(const std::string& text, int lowest, int highest, std::vector<LevelRange>& out,
                    std::string& error) {
    // Accepts digits alone, so signs, blanks and an empty end such as the one in "5-" are turned
    // down. Twelve digits fit a long long, which means std::stoll cannot throw here.
    auto number = [](const std::string& digits, long long& value) {
        if (digits.empty() || digits.size() > 12 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        value = std::stoll(digits);
        return true;
    };
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        const auto dash = item.find('-');
        LevelRange range;
        // Without a dash, substr(0, npos) is the whole item and the range is that one level: "5"
        // becomes 5 to 5. With one, "10-12" splits into 10 and 12. A reversed range such as
        // "12-10" fails on the last test, and "1,,5" fails on its empty item.
        if (!number(item.substr(0, dash), range.first) ||
            !(dash == std::string::npos ? (range.last = range.first, true)
                                        : number(item.substr(dash + 1), range.last)) ||
            range.first < 1 || range.last < range.first) {
            error = "--only: \"" + text + "\" is not a list like 1,5,10-12";
            return false;
        }
        for (long long end : {range.first, range.last})
            if (end < lowest || end > highest) {
                error = "--only: the level set has no level " + std::to_string(end) + " (its levels are " +
                        std::to_string(lowest) + " to " + std::to_string(highest) + ")";
                return false;
            }
        out.push_back(range);
    }
    // Text without any item never enters the loop, so the empty list is reported here.
    if (out.empty()) error = "--only: \"" + text + "\" is not a list like 1,5,10-12";
    return !out.empty();
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"keoburst-sim: plays every level of a level set with simulated players and measures its win rate."};
    std::string levelsPath, outDir, playerList = "casual", only, tuneOut;
    int runs = 200, jobs = sim::AvailableCores(), extraSeconds = 0;
    std::uint64_t seed = 1;
    bool x2 = false, chart = true;
    cli.add_option("--levels", levelsPath, "Level set file ({\"levels\": [...]})")->required();
    // The lower bound matters beyond sense: the run count becomes perLevel, which setupAt and
    // collect divide by.
    cli.add_option("--runs", runs, "Matches per level and player")->check(CLI::Range(1, 1'000'000));
    cli.add_option("--player", playerList, "greedy, random or casual; several separated by commas")
        ->default_str("casual");
    cli.add_option("--jobs", jobs, "Worker processes (default: every core)")->check(CLI::Range(1, 1024));
    cli.add_option("--out", outDir, "Folder for balance.csv, balance.png and balance.svg")->required();
    cli.add_option("--seed", seed, "Base seed; a level's matches depend only on it, the level and the run number");
    cli.add_option("--only", only, "Play only these levels, e.g. 1,5,10-12");
    cli.add_flag("--x2", x2, "Every match with the double-score booster");
    cli.add_option("--extra-seconds", extraSeconds, "Every match with this many extra seconds")
        ->check(CLI::Range(0, 600));
    // The leading "!" makes this a negated flag: giving --no-chart stores false in chart.
    cli.add_flag("!--no-chart", chart, "Write the CSV only, without calling gnuplot");
    cli.add_option("--tune", tuneOut,
                   "Retune the levels toward the intended curve for the (first) player and write the new level set "
                   "to this file; the CSV then shows the retuned levels");
    // CLI11 also leaves parse() by an exception for --help; cli.exit prints what fits the case and
    // returns the exit code, 0 for help.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }

    std::vector<sim::PlayerKind> players;
    {
        std::stringstream in(playerList);
        // Names are matched exactly, without trimming. Their order is kept: it orders the matches
        // and the summaries, and --tune uses the first.
        for (std::string name; std::getline(in, name, ',');) {
            auto p = sim::ParsePlayer(name);
            if (!p) return Fail("--player: \"" + name + "\" is not a player (greedy, random, casual)", 2);
            players.push_back(*p);
        }
        if (players.empty()) return Fail("--player: name at least one player (greedy, random, casual)", 2);
    }

    std::string error;
    const auto text = platform::ReadFileLimited(levelsPath, kMaxLevelSetBytes, error);
    if (!text) return Fail("--levels: " + error, 2);
    auto parsed = ParseLevelSet(*text, &error);
    if (!parsed) return Fail(levelsPath + ": " + error, 2);
    std::vector<LevelDef> levels = std::move(*parsed);
    // Counted before --only drops levels, so the chart is given the size of the whole set even
    // when a few levels are played.
    const int levelCount = static_cast<int>(levels.size());
    if (!only.empty()) {
        int lowest = levels.front().level, highest = lowest;
        for (const LevelDef& def : levels) {
            lowest = std::min(lowest, def.level);
            highest = std::max(highest, def.level);
        }
        std::vector<LevelRange> wanted;
        if (!ParseLevelList(only, lowest, highest, wanted, error)) return Fail(error, 2);
        // Walks the level set and not the ranges, so the kept levels stay in the set's order and a
        // level named twice, as in "3,1-5", is played once.
        std::vector<LevelDef> kept;
        for (const LevelDef& def : levels)
            if (std::any_of(wanted.begin(), wanted.end(), [&](const LevelRange& r) { return r.Holds(def.level); }))
                kept.push_back(def);
        levels = std::move(kept);
    }

    std::error_code ec;
    fs::create_directories(outDir, ec);
    // The folder itself is the test, not ec: one that already existed is as good as a new one.
    if (!fs::is_directory(outDir)) return Fail("cannot create the folder " + outDir);

    if (!tuneOut.empty()) {
        // levels has already been cut down by --only at this point, and the file written below
        // would hold just the levels that were kept.
        if (!only.empty()) return Fail("--tune retunes the whole level set; leave out --only", 2);
        ProgressLine line("tuning for " + std::string(sim::PlayerName(players.front())));
        // Changes levels in place, so both the file written next and the matches played afterwards
        // use the retuned levels.
        if (!sim::TuneLevels(levels, players.front(), runs, seed, jobs, error, std::ref(line))) return Fail(error);
        if (!platform::WriteFileReplacing(tuneOut, FormatLevelSet(levels), error)) return Fail("--tune: " + error);
        std::fprintf(stderr, "retuned level set written to %s\n", tuneOut.c_str());
    }

    // Setups are made as the matches are played: player by player, level by
    // level, run by run.
    const auto perLevel = static_cast<std::size_t>(runs);
    const std::size_t perPlayer = levels.size() * perLevel;
    // Turns a match number into player, level and run. With 2 players, 3 levels and 200 runs,
    // perPlayer is 600; match 850 is player 1, and 850 % 600 = 250 gives level index 1 and run 50.
    // The player is not part of the seed, so every player meets the same seeds on a level.
    const auto setupAt = [&](std::size_t i) {
        const LevelDef& def = levels[(i % perPlayer) / perLevel];
        return sim::MatchSetup{def,
                               players[i / perPlayer],
                               sim::MatchSeed(seed, def.level, static_cast<int>(i % perLevel)),
                               {x2, extraSeconds}};
    };

    std::fprintf(stderr, "%zu levels x %zu players x %d runs on %d workers\n", levels.size(), players.size(), runs,
                 jobs);
    ProgressLine line("playing");
    // Each level and player's results are kept only until the last of them
    // arrives and they are summarised, so memory follows the matches in
    // flight, not the matches played.
    const std::size_t groups = players.size() * levels.size();
    std::vector<std::vector<sim::MatchResult>> pending(groups);
    std::vector<sim::LevelSummary> summaries(groups);
    std::int64_t frames = 0;
    // Files a result under its player and level: in the example of match 850, 850 / 200 is group
    // 4, which is player 1 times 3 levels plus level index 1. Results may come in any order, but
    // each match must be delivered exactly once, since a group is closed by its count alone.
    const auto collect = [&](std::size_t i, const sim::MatchResult& result) {
        std::vector<sim::MatchResult>& group = pending[i / perLevel];
        if (group.empty()) group.reserve(perLevel);
        group.push_back(result);
        frames += result.frames;
        if (group.size() < perLevel) return;
        summaries[i / perLevel] = sim::Summarise(levels[(i % perPlayer) / perLevel], players[i / perPlayer], group);
        // Swapping with an empty temporary gives the memory back; clear() would keep the capacity
        // of every finished group until the end.
        std::vector<sim::MatchResult>().swap(group);
    };
    const std::size_t matches = groups * perLevel;
    // std::ref passes this very object, not a copy, so that Seconds() below reads the clock the
    // reports have set.
    if (!sim::PlayMatches(matches, setupAt, jobs, collect, error, std::ref(line))) return Fail(error);
    const double seconds = line.Seconds();
    // Frames are steps of 1/60 s, so 216,000 of them are one game hour.
    std::fprintf(stderr, "%zu matches in %.1f s: %.0f matches/s, %.0f per worker; %.1f game hours simulated\n", matches,
                 seconds, matches / seconds, matches / seconds / jobs, frames / 60.0 / 3600.0);

    const fs::path csv = fs::path(outDir) / "balance.csv";
    // Written before gnuplot is started, so a chart that fails still leaves the numbers behind.
    if (!platform::WriteFileReplacing(csv.string(), sim::BalanceCsv(summaries), error)) return Fail(error);
    std::fprintf(stderr, "wrote %s\n", csv.c_str());

    if (chart) {
        sim::ChartFiles files;
        if (!sim::DrawChart(outDir, csv, levelCount, players, files, error))
            return Fail(error + "; the CSV is written");
        std::fprintf(stderr, "wrote %s, %s and %s\n", files.png.c_str(), files.svg.c_str(), files.script.c_str());
    }
    return 0;
}
