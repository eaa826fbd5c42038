// End-to-end tests of what a new player meets around the board: panels that
// cover the board hold the match clock and take the back key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_harness.h"
#include "support/temp_folder.h"

namespace {

using namespace e2e;

constexpr const char* kLevel = R"({"level": 1, "mission": "score", "target": 500, "time": 60})";
/// A frame by which the countdown is over and the clock runs.
constexpr std::int64_t kRunning = 400;

Game BoardGame() {
    return Game(7, "2026-03-14T10:00:00", {"--scene", "MainGame", "--level", kLevel, "--size", "120x200"});
}

int Clock(const Json& dump) { return dump.at("board").at("timeplay").get<int>(); }

// Each panel that covers the board holds the clock and the taps as a pause
// does, and gives them back when it closes; the back key closes it without
// pausing the match.
TEST(NewPlayerE2E, APanelOverTheBoardHoldsTheClockAndTakesTheBackKey) {
    struct Case {
        const char* panel;
        const char* opener;  // the button that opens it
    };
    const std::vector<Case> cases = {{"panelScreenshot", "ScreenShot"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        Game game = BoardGame();
        constexpr std::int64_t kOpen = kRunning + 1, kLater = kOpen + 600, kClosed = kLater + 2;
        Script script;
        script.Dump(kRunning).Press(kOpen, c.opener).Dump(kLater).Back(kLater + 1).Dump(kClosed);
        script.Dump(kClosed + 300).Quit(kClosed + 301);
        GameRun run = game.Play(script);
        ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();
        const int before = Clock(run.Dump(kRunning));
        const Json covered = run.Dump(kLater);
        EXPECT_TRUE(Shown(covered, c.panel));
        EXPECT_GE(Clock(covered), before - 2) << "10 s under the panel cost the match time";
        const Json closed = run.Dump(kClosed);
        EXPECT_FALSE(Shown(closed, c.panel)) << "the back key closes the panel";
        EXPECT_FALSE(closed.at("board").at("isPause").get<bool>()) << "and does not also pause";
        EXPECT_LE(Clock(run.Dump(kClosed + 300)), Clock(closed) - 4) << "the clock runs again";
    }
}

// The game's log lines go to the log file in the data folder and into the
// dumps; the terminal gets them only with --verbose, and errors always.
TEST(NewPlayerE2E, LogLinesReachTheTerminalOnlyWithVerboseAndErrorsAlways) {
    Game game;
    game.verbose = false;
    Script script;
    script.Dump(200).Quit(201);
    GameRun quiet = game.Play(script);
    ASSERT_EQ(quiet.exitCode(), 0) << quiet.outcome.Describe();
    EXPECT_EQ(quiet.outcome.stderrText, "") << "an ordinary run prints nothing";
    const std::string logFile = test_support::ReadBytes(game.dataDir / "keoburst.log");
    EXPECT_NE(logFile.find("assets from"), std::string::npos) << logFile;
    EXPECT_FALSE(quiet.Dump(200).at("log").empty());

    const fs::path config = game.root() / "settings.json";
    test_support::WriteBytes(config, R"({"no_such_setting": 1})");
    GameRun warned = game.Play(script, {"--config", config.string()});
    ASSERT_EQ(warned.exitCode(), 0) << warned.outcome.Describe();
    ASSERT_EQ(warned.outcome.StderrLines().size(), 1u) << warned.outcome.Describe();
    EXPECT_NE(warned.outcome.stderrText.find("no_such_setting"), std::string::npos);

    GameRun loud = game.Play(script, {"--verbose"});
    EXPECT_NE(loud.outcome.stderrText.find("assets from"), std::string::npos) << loud.outcome.Describe();
}

}  // namespace
