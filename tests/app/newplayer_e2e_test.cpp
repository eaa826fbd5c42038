// End-to-end tests of what a new player meets around the board: the rules
// card before the first match, and panels that cover the board hold the match
// clock and take the back key.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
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

/// From the first start through the menu and the world map to level 1's play.
Script ToLevel1() {
    Script s;
    s.Back(2).Press(4, "GoMap").Press(8, "Level1").Press(12, "playButton");
    return s;
}
/// Frames of that road's board screen (it opens at about 100): the card has
/// long been shown; and without it the countdown would be over (at about 370).
constexpr std::int64_t kOnTheBoard = 300, kLongAfter = 600;

const Json* Flag(const Json& dump) {
    const Json& store = dump.at("store");
    return store.contains("HELP_SEEN") ? &store.at("HELP_SEEN") : nullptr;
}

// The player's first match opens on the rules card; the countdown and the
// clock wait under it for as long as it stands; a tap closes it and stores
// the flag, and neither the next match nor the next start shows it again.
TEST(NewPlayerE2E, TheFirstMatchOpensOnTheRulesCardOnce) {
    Game game(7, "2026-03-14T10:00:00", {"--size", "120x200"});
    game.helpSeen = false;
    Script first = ToLevel1();
    first.Dump(kOnTheBoard).Dump(kLongAfter).Press(kLongAfter + 1, "HelpClose").Dump(kLongAfter + 3);
    first.Dump(kLongAfter + 300);
    // The second match of the run: pause, home, and level 1 again.
    first.Back(kLongAfter + 301).Press(kLongAfter + 305, "menu");
    first.Press(kLongAfter + 320, "GoMap").Press(kLongAfter + 330, "Level1").Press(kLongAfter + 340, "playButton");
    first.Dump(kLongAfter + 500).Dump(kLongAfter + 800).Quit(kLongAfter + 801);
    GameRun run = game.Play(first);
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();

    for (std::int64_t f : {kOnTheBoard, kLongAfter}) {
        SCOPED_TRACE(f);
        const Json covered = run.Dump(f);
        EXPECT_EQ(covered.at("scene"), "MainGame");
        EXPECT_TRUE(Shown(covered, "HelpCard")) << "the first match opens on the rules";
        EXPECT_TRUE(covered.at("board").is_null()) << "the countdown ran on under the card";
        EXPECT_EQ(TextOf(covered, "txtStart"), "");
        EXPECT_EQ(Flag(covered), nullptr) << "the flag is stored only once the card is closed";
    }
    const Json closed = run.Dump(kLongAfter + 3);
    EXPECT_FALSE(Shown(closed, "HelpCard")) << "a tap closes the card";
    ASSERT_NE(Flag(closed), nullptr);
    EXPECT_EQ(*Flag(closed), 1);
    const Json playing = run.Dump(kLongAfter + 300);
    ASSERT_FALSE(playing.at("board").is_null()) << "the countdown did not follow the card";
    EXPECT_GE(Clock(playing), 58) << "the card cost the match time";

    for (std::int64_t f : {kLongAfter + 500, kLongAfter + 800}) {
        SCOPED_TRACE(f);
        const Json second = run.Dump(f);
        EXPECT_EQ(second.at("scene"), "MainGame");
        EXPECT_FALSE(Shown(second, "HelpCard")) << "the second match showed the card again";
    }
    EXPECT_FALSE(run.Dump(kLongAfter + 800).at("board").is_null()) << "the second match did not start";

    // The next start of the game: its first match goes straight to the countdown.
    Script again = ToLevel1();
    again.Dump(kLongAfter).Quit(kLongAfter + 1);
    GameRun restart = game.Play(again);
    ASSERT_EQ(restart.exitCode(), 0) << restart.outcome.Describe();
    const Json later = restart.Dump(kLongAfter);
    EXPECT_FALSE(Shown(later, "HelpCard")) << "the card came back after a restart";
    EXPECT_FALSE(later.at("board").is_null());
}

// Only a stored 1 means the card was seen: an absent or damaged flag shows it
// again (the back key closes it as a tap does and stores the flag whole); a
// --level trial and a --help-seen run start without it and store nothing.
TEST(NewPlayerE2E, AnAbsentOrDamagedFlagShowsTheRulesCard) {
    struct Case {
        const char* what;
        std::optional<std::int32_t> stored;
        std::vector<std::string> args;
        bool card;
    };
    const std::vector<Case> cases = {
        {"a fresh profile", std::nullopt, {}, true},
        {"a zero", 0, {}, true},
        {"a two", 2, {}, true},
        {"a negative value", -1, {}, true},
        {"seen", 1, {}, false},
        {"--help-seen on a fresh profile", std::nullopt, {"--help-seen"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game game(7, "2026-03-14T10:00:00", {"--size", "120x200"});
        game.helpSeen = false;
        if (c.stored) game.SeedStore({{"HELP_SEEN", *c.stored}});
        Script script = ToLevel1();
        script.Dump(kOnTheBoard).Back(kOnTheBoard + 1).Dump(kOnTheBoard + 3).Dump(kLongAfter).Quit(kLongAfter + 1);
        GameRun run = game.Play(script, c.args);
        ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();
        const Json board = run.Dump(kOnTheBoard);
        EXPECT_EQ(Shown(board, "HelpCard"), c.card);
        if (!c.card) {
            EXPECT_FALSE(run.Dump(kLongAfter).at("board").is_null()) << "the countdown waited without a card";
            if (!c.stored) {
                EXPECT_EQ(Flag(board), nullptr) << "--help-seen wrote to the player's progress";
            }
            continue;
        }
        const Json closed = run.Dump(kOnTheBoard + 3);
        EXPECT_FALSE(Shown(closed, "HelpCard")) << "the back key closes the card";
        EXPECT_FALSE(Shown(closed, "PanelPause")) << "and does nothing else";
        ASSERT_NE(Flag(closed), nullptr);
        EXPECT_EQ(*Flag(closed), 1);
    }
    Game trial = BoardGame();
    trial.helpSeen = false;
    Script script;
    script.Dump(kRunning).Quit(kRunning + 1);
    GameRun run = trial.Play(script);
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();
    EXPECT_FALSE(Shown(run.Dump(kRunning), "HelpCard")) << "a --level trial plays its level at once";
    EXPECT_FALSE(run.Dump(kRunning).at("board").is_null());
}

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
