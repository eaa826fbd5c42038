// keoburst-sim: plays every level of a level set many times with simulated
// players on the real board and writes the win rate per level as CSV and chart.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/balance.h"
#include "sim/batch.h"
#include "state/level_def.h"

namespace fs = std::filesystem;

namespace {

int Fail(const std::string& message, int code = 1) {
    std::fprintf(stderr, "keoburst-sim: %s\n", message.c_str());
    return code;
}

bool WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

/// Prints "done/total matches, N matches/s" on one line at most twice a
/// second; a count that starts again (the next batch of a tuning) starts the
/// rate again too.
class ProgressLine {
public:
    explicit ProgressLine(std::string what) : what_(std::move(what)), start_(Clock::now()), last_(start_) {}
    void operator()(std::size_t done, std::size_t total) {
        const auto now = Clock::now();
        if (done < lastDone_ || total != lastTotal_) {
            if (lastDone_ > 0 && lastDone_ < lastTotal_) std::fputc('\n', stderr);
            start_ = last_ = now;
        }
        lastDone_ = done;
        lastTotal_ = total;
        if (done < total && now - last_ < std::chrono::milliseconds(500)) return;
        last_ = now;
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

/// "1,5,10-12" as level numbers.
bool ParseLevelList(const std::string& text, std::vector<int>& out) {
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        const auto dash = item.find('-');
        try {
            std::size_t used = 0;
            const int first = std::stoi(item.substr(0, dash), &used);
            if (used != item.substr(0, dash).size()) return false;
            int last = first;
            if (dash != std::string::npos) {
                last = std::stoi(item.substr(dash + 1), &used);
                if (used != item.size() - dash - 1) return false;
            }
            if (first < 1 || last < first) return false;
            for (int l = first; l <= last; ++l) out.push_back(l);
        } catch (const std::exception&) {
            return false;
        }
    }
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
    cli.add_flag("!--no-chart", chart, "Write the CSV only, without calling gnuplot");
    cli.add_option("--tune", tuneOut,
                   "Retune the levels toward the intended curve for the (first) player and write the new level set "
                   "to this file; the CSV then shows the retuned levels");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }

    std::vector<sim::PlayerKind> players;
    {
        std::stringstream in(playerList);
        for (std::string name; std::getline(in, name, ',');) {
            auto p = sim::ParsePlayer(name);
            if (!p) return Fail("--player: \"" + name + "\" is not a player (greedy, random, casual)", 2);
            players.push_back(*p);
        }
        if (players.empty()) return Fail("--player: name at least one player (greedy, random, casual)", 2);
    }

    std::ifstream in(levelsPath, std::ios::binary);
    if (!in) return Fail("cannot read the level set " + levelsPath, 2);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto parsed = ParseLevelSet(text.str(), &error);
    if (!parsed) return Fail(levelsPath + ": " + error, 2);
    std::vector<LevelDef> levels = std::move(*parsed);
    const int levelCount = static_cast<int>(levels.size());
    if (!only.empty()) {
        std::vector<int> wanted;
        if (!ParseLevelList(only, wanted)) return Fail("--only: \"" + only + "\" is not a list like 1,5,10-12", 2);
        std::vector<LevelDef> kept;
        for (const LevelDef& def : levels)
            if (std::find(wanted.begin(), wanted.end(), def.level) != wanted.end()) kept.push_back(def);
        if (kept.size() != wanted.size()) return Fail("--only names a level the set does not have", 2);
        levels = std::move(kept);
    }

    std::error_code ec;
    fs::create_directories(outDir, ec);
    if (!fs::is_directory(outDir)) return Fail("cannot create the folder " + outDir);

    if (!tuneOut.empty()) {
        if (!only.empty()) return Fail("--tune retunes the whole level set; leave out --only", 2);
        ProgressLine line("tuning for " + std::string(sim::PlayerName(players.front())));
        if (!sim::TuneLevels(levels, players.front(), runs, seed, jobs, error, std::ref(line))) return Fail(error);
        if (!WriteFile(tuneOut, FormatLevelSet(levels))) return Fail("cannot write " + tuneOut);
        std::fprintf(stderr, "retuned level set written to %s\n", tuneOut.c_str());
    }

    std::vector<sim::MatchSetup> setups;
    for (sim::PlayerKind player : players)
        for (const LevelDef& def : levels)
            for (int run = 0; run < runs; ++run)
                setups.push_back({def, player, sim::MatchSeed(seed, def.level, run), {x2, extraSeconds}});

    std::fprintf(stderr, "%zu levels x %zu players x %d runs on %d workers\n", levels.size(), players.size(), runs,
                 jobs);
    ProgressLine line("playing");
    std::vector<sim::MatchResult> results;
    if (!sim::PlayMatches(setups, jobs, results, error, std::ref(line))) return Fail(error);
    const double seconds = line.Seconds();
    std::int64_t frames = 0;
    for (const auto& r : results) frames += r.frames;
    std::fprintf(stderr, "%zu matches in %.1f s: %.0f matches/s, %.0f per worker; %.1f game hours simulated\n",
                 results.size(), seconds, results.size() / seconds, results.size() / seconds / jobs,
                 frames / 60.0 / 3600.0);

    std::vector<sim::LevelSummary> summaries;
    std::size_t at = 0;
    for (sim::PlayerKind player : players)
        for (const LevelDef& def : levels) {
            std::vector<sim::MatchResult> mine(results.begin() + static_cast<std::ptrdiff_t>(at),
                                               results.begin() + static_cast<std::ptrdiff_t>(at + runs));
            at += static_cast<std::size_t>(runs);
            summaries.push_back(sim::Summarise(def, player, mine));
        }
    const fs::path csv = fs::path(outDir) / "balance.csv";
    if (!WriteFile(csv, sim::BalanceCsv(summaries))) return Fail("cannot write " + csv.string());
    std::fprintf(stderr, "wrote %s\n", csv.c_str());

    if (chart) {
        const fs::path png = fs::path(outDir) / "balance.png", svg = fs::path(outDir) / "balance.svg";
        const fs::path script = fs::path(outDir) / "balance.gnuplot";
        // Paths go into the script quoted; a quote in them would end the string.
        for (const fs::path& p : {csv, png, svg})
            if (p.string().find('\'') != std::string::npos)
                return Fail("the output folder's path holds a quote (') that gnuplot cannot take; choose another");
        if (!WriteFile(script, sim::ChartScript(csv.string(), png.string(), svg.string(), levelCount, players)))
            return Fail("cannot write " + script.string());
        const std::string command = "gnuplot '" + script.string() + "'";
        if (std::system(command.c_str()) != 0)
            return Fail("gnuplot could not draw the chart (is gnuplot-nox installed?); the CSV is written");
        std::fprintf(stderr, "wrote %s and %s\n", png.c_str(), svg.c_str());
    }
    return 0;
}
