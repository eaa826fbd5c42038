// --record: the run's input written down as a script, and that script
// replaying the run exactly (checked by the state dumps at a few frames).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

using namespace e2e;

/// What must come out the same in a replay: the board, every shared game
/// value and the saved progress.
std::size_t StateHash(const Json& dump) {
    return std::hash<std::string>{}(dump.at("board").dump() + dump.at("game_data").dump() + dump.at("store").dump());
}

TEST(RecordE2E, ARecordedRunReplaysExactly) {
    Game game(7, "2026-03-14T10:00:00",
              {"--scene", "MainGame", "--level", R"({"level": 1, "mission": "score", "target": 2000, "time": 30})",
               "--size", "120x200"});
    // Input of every kind over the board: taps, a press held and moved, a
    // wheel turn, and the back key pausing and resuming.
    Script input;
    for (int i = 0; i < 24; ++i)
        input.Tap(420 + i * 45, 60.0f + static_cast<float>((i * 53) % 360),
                  160.0f + static_cast<float>((i * 97) % 480));
    input.Raw("1540 down 200 400").Raw("1543 move 212.25 418").Raw("1546 up 220 430").Raw("1550 wheel 240 400 -1");
    input.Back(1600).Back(1660);
    const std::vector<std::int64_t> checkpoints = {800, 1300, 1700, 2300};

    const fs::path recording = game.root() / "run.rec";
    Script first = input;
    for (std::int64_t f : checkpoints) first.Dump(f);
    first.Quit(checkpoints.back() + 1);
    GameRun original = game.Try(first, {"--record", recording.string()});
    ASSERT_EQ(original.exitCode(), 0) << original.outcome.Describe();

    std::ifstream in(recording);
    std::stringstream text;
    text << in.rdbuf();
    const std::string recorded = text.str();
    for (const char* line : {"# seed 7\n", "# clock 2026-03-14T10:00:00\n", "# size 120x200\n", "\n1540 down 200 400\n",
                             "\n1543 move 212.25 418\n", "\n1546 up 220 430\n", "\n1550 wheel 240 400 -1\n",
                             "\n1600 back\n", "\n1660 back\n", "\n420 tap 60 160\n"})
        EXPECT_NE(recorded.find(line), std::string::npos) << "missing \"" << line << "\" in\n" << recorded;
    EXPECT_NE(recorded.find("# settings --scene MainGame, --level {"), std::string::npos) << recorded;

    // The recording alone, with the same dumps, is the replay.
    Script replay;
    std::istringstream lines(recorded);
    for (std::string line; std::getline(lines, line);) replay.Raw(line);
    for (std::int64_t f : checkpoints) replay.Dump(f);
    replay.Quit(checkpoints.back() + 1);
    GameRun again = game.Try(replay);
    ASSERT_EQ(again.exitCode(), 0) << again.outcome.Describe();
    for (std::int64_t f : checkpoints) {
        SCOPED_TRACE("frame " + std::to_string(f));
        EXPECT_EQ(StateHash(again.Dump(f)), StateHash(original.Dump(f)));
    }
    const Json end = original.Dump(checkpoints.back());
    EXPECT_GT(end.at("game_data").at("Score").get<int>(), 0) << "no tap removed anything: the replay proved little";
    EXPECT_TRUE(end.at("board").at("isGameOver").get<bool>());
}

TEST(RecordE2E, AnUnwritableRecordingIsRefusedBeforeTheRun) {
    Game game(7, "2026-03-14T10:00:00", {"--scene", "MainGame", "--size", "120x200"});
    Script s;
    s.Quit(5);
    GameRun run = game.Try(s, {"--record", (game.root() / "no" / "such" / "folder" / "run.rec").string()});
    EXPECT_EQ(run.exitCode(), 2);
    EXPECT_NE(run.outcome.stderrText.find("cannot write the recording"), std::string::npos) << run.outcome.stderrText;
}

}  // namespace
