// The shipped levels measured by keoburst-sim itself: a casual player's win
// rate stays near the intended curve, and double score rescues a hard level.
// A change to the board's rules or to the levels that bends the curve fails here.
#include "sim/balance.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

/// Runs keoburst-sim with `args` into a fresh folder; returns its exit status
/// and leaves balance.csv there.
int RunSim(const std::string& args, const fs::path& out, std::string* errors = nullptr) {
    fs::remove_all(out);
    const fs::path log = out.string() + ".log";
    const std::string command = std::string("'") + KEOBURST_SIM_BINARY + "' " + args + " --out '" + out.string() +
                                "' --no-chart 2>'" + log.string() + "'";
    const int status = std::system(command.c_str());
    if (errors) {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        *errors = text.str();
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// level -> win rate, from the CSV the simulator wrote.
std::map<int, double> WinRates(const fs::path& csv) {
    std::map<int, double> rates;
    std::ifstream in(csv);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        std::string level, player, runs, rate;
        std::getline(fields, level, ',');
        std::getline(fields, player, ',');
        std::getline(fields, runs, ',');
        std::getline(fields, rate, ',');
        rates[std::stoi(level)] = std::stod(rate);
    }
    return rates;
}

constexpr int kLevels = 50;
/// Sampling error of a short run on top of the curve's own tolerance.
constexpr double kBand = sim::kCurveTolerance + 0.05;

TEST(LevelCurve, CasualWinRatesFollowTheIntendedCurve) {
    // Short levels along the curve: the first, a dip and its breather, the
    // middle and the end.
    const test_support::TempFolder scratch("keoburst-sim-test");
    const fs::path out = scratch.Path() / "curve";
    std::string errors;
    ASSERT_EQ(RunSim(std::string("--levels '") + KEOBURST_LEVELS_FILE +
                         "' --only 1,10,11,22,46 --runs 80 --jobs 2 --player casual --seed 99",
                     out, &errors),
              0)
        << errors;
    const auto rates = WinRates(out / "balance.csv");
    ASSERT_EQ(rates.size(), 5u) << errors;
    for (const auto& [level, rate] : rates) {
        SCOPED_TRACE("level " + std::to_string(level));
        EXPECT_NEAR(rate, sim::IntendedWinRate(level, kLevels), kBand);
    }
}

TEST(LevelCurve, DoubleScoreLiftsTheLastLevelAboveSixtyPercent) {
    const test_support::TempFolder scratch("keoburst-sim-test");
    const fs::path out = scratch.Path() / "x2";
    std::string errors;
    ASSERT_EQ(
        RunSim(std::string("--levels '") + KEOBURST_LEVELS_FILE + "' --only 50 --runs 40 --jobs 2 --player casual --x2",
               out, &errors),
        0)
        << errors;
    const auto rates = WinRates(out / "balance.csv");
    ASSERT_EQ(rates.count(50), 1u) << errors;
    EXPECT_GT(rates.at(50), 0.60);
}

// Bad arguments are named before anything is built or played: the level set
// is read only as a bounded regular file (never waiting on a FIFO), and a
// range of --only is checked against the set's levels, not spelled out.
TEST(LevelCurve, BadArgumentsAreNamed) {
    const test_support::TempFolder scratch("keoburst-sim-test");
    const fs::path out = scratch.Path() / "bad";
    const fs::path fifo = scratch.Path() / "levels.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string levels = std::string("--levels '") + KEOBURST_LEVELS_FILE + "'";
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {levels + " --player expert", "\"expert\" is not a player"},
        {levels + " --only 51", "--only: the level set has no level 51 (its levels are 1 to 50)"},
        {levels + " --only 1-2147483647", "--only: the level set has no level 2147483647 (its levels are 1 to 50)"},
        {levels + " --only 2-99999999999999999999", "--only: \"2-99999999999999999999\" is not a list"},
        {levels + " --only 3-x", "--only: \"3-x\" is not a list"},
        {levels + " --only 5-3", "--only: \"5-3\" is not a list"},
        {"--levels /nonexistent/levels.json", "--levels: cannot read /nonexistent/levels.json: No such file"},
        {"--levels /dev/zero", "--levels: /dev/zero is not a regular file"},
        {"--levels '" + fifo.string() + "'", "--levels: " + fifo.string() + " is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        std::string errors;
        EXPECT_EQ(RunSim(c.args, out, &errors), 2);
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        EXPECT_EQ(errors.find("matches"), std::string::npos) << "it played: " << errors;
    }
}

}  // namespace
