// --record: the run's input written down as a script, and that script
// replaying the run exactly (checked by the state dumps at a few frames).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "support/temp_folder.h"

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
    // A run that skipped the first match's rules card replays as one.
    EXPECT_NE(recorded.find(" --help-seen --data-dir COPY --script THIS_FILE\n"), std::string::npos) << recorded;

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

/// The lines of standard error that report a failure of the run.
std::vector<std::string> Failures(const Outcome& o) {
    std::vector<std::string> out;
    for (const auto& line : o.StderrLines())
        if (line.rfind("keoburst: ", 0) == 0) out.push_back(line);
    return out;
}

using test_support::Names;
using test_support::ReadBytes;

// The recording is written as shot and dump are: never through a link or
// into a device or FIFO (refused before the first frame, without waiting on
// a reader), and only a folder that exists.
TEST(RecordE2E, ARecordingIsOnlyARegularFileOfItsOwn) {
    Game game(7, "2026-03-14T10:00:00", {"--scene", "Demo"});
    const fs::path out = game.root() / "out";
    fs::create_directories(out);
    const fs::path victim = game.root() / "victim.txt";
    { std::ofstream(victim) << "precious"; }
    fs::create_symlink(victim, out / "link.rec");
    ASSERT_EQ(::mkfifo((out / "fifo.rec").c_str(), 0600), 0);
    const struct {
        fs::path path;
        const char* why;
    } cases[] = {
        {out / "link.rec", "it exists and is not a regular file"},
        {out / "fifo.rec", "it exists and is not a regular file"},
        {"/dev/full", "it exists and is not a regular file"},
        {out / "no" / "such" / "run.rec", "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        Script s;
        s.Dump(1).Quit(5);
        GameRun run = game.Try(s, {"--record", c.path.string()}, std::chrono::seconds(30));
        EXPECT_FALSE(run.outcome.timedOut);
        EXPECT_EQ(run.exitCode(), 2) << run.outcome.Describe();
        const std::vector<std::string> failures = Failures(run.outcome);
        ASSERT_EQ(failures.size(), 1u) << run.outcome.Describe();
        EXPECT_NE(failures[0].find("--record: cannot write " + c.path.string() + ": " + c.why), std::string::npos)
            << failures[0];
        EXPECT_FALSE(run.HasDump(1)) << "the run started";
    }
    EXPECT_EQ(ReadBytes(victim), "precious");
    EXPECT_TRUE(fs::is_symlink(out / "link.rec"));
    EXPECT_TRUE(fs::is_fifo(out / "fifo.rec"));
    EXPECT_EQ(Names(out), (std::vector<std::string>{"fifo.rec", "link.rec"}));
}

// A write that fails while the run goes (a full disk) ends the run with one
// line and a failing status, leaves the earlier recording as it was and no
// temporary behind; a run that ends well replaces it whole.
TEST(RecordE2E, AFullDiskFailsTheRunAndKeepsTheEarlierRecording) {
    Game game(7, "2026-03-14T10:00:00", {"--scene", "Demo"});
    const fs::path out = game.root() / "out";
    fs::create_directories(out);
    const fs::path recording = out / "run.rec";
    { std::ofstream(recording) << "# an earlier recording\n"; }
    // Enough input that the recording outgrows a 4 KiB file size limit (the
    // limit stands in for a full disk: SIGXFSZ ignored, write fails with EFBIG).
    std::string script;
    for (int frame = 1; frame < 400; ++frame) script += std::to_string(frame) + " tap 240 400\n";
    script += "400 quit\n";
    { std::ofstream(game.root() / "script.txt") << script; }
    std::vector<std::string> args = {"-c",         "ulimit -f 8; trap '' XFSZ; exec \"$0\" \"$@\"",
                                     BinaryPath(), "--headless",
                                     "--seed",     "1",
                                     "--clock",    "2026-03-14T10:00:00",
                                     "--scene",    "Demo",
                                     "--level",    R"({"level": 1, "mission": "score", "target": 500, "time": 60})",
                                     "--record",   recording.string(),
                                     "--script",   (game.root() / "script.txt").string()};
    Outcome o = RunProcess("/bin/sh", args, game.root(), std::chrono::seconds(60));
    EXPECT_EQ(o.exitCode, 1) << o.Describe();
    const std::vector<std::string> failures = Failures(o);
    ASSERT_EQ(failures.size(), 1u) << o.Describe();
    EXPECT_NE(failures[0].find("--record: cannot write " + recording.string() + ": File too large"), std::string::npos)
        << failures[0];
    EXPECT_EQ(ReadBytes(recording), "# an earlier recording\n");
    EXPECT_EQ(Names(out), std::vector<std::string>{"run.rec"});

    // Without the limit the same run replaces it with every tap.
    args[1] = "exec \"$0\" \"$@\"";
    o = RunProcess("/bin/sh", args, game.root(), std::chrono::seconds(60));
    EXPECT_EQ(o.exitCode, 0) << o.Describe();
    const std::string recorded = ReadBytes(recording);
    EXPECT_NE(recorded.find("\n399 tap 240 400\n"), std::string::npos);
    EXPECT_EQ(Names(out), std::vector<std::string>{"run.rec"});
}

// Whatever the settings hold (a line break in the --level JSON, in the
// settings file's name, a quote, a tab), the header stays comment lines, the
// recording replays as a script, and its replay command gives the game the
// same arguments.
TEST(RecordE2E, TheHeaderQuotesWhatItRecordsSoThatAnyValueReplays) {
    Game game(7, "2026-03-14T10:00:00", {"--size", "120x200"});
    const std::string level = "{\"level\": 1,\n \"mission\": \"score\",\t\"target\": 500, \"time\": 30}";
    const fs::path config = game.root() / "it's\nsettings.json";
    { std::ofstream(config) << "{\"move_hint\": false}"; }
    const fs::path recording = game.root() / "run.rec";
    Script first;
    first.Tap(300, 240, 400).Dump(400).Quit(401);
    GameRun original = game.Try(first, {"--level", level, "--config", config.string(), "--record", recording.string()});
    ASSERT_EQ(original.exitCode(), 0) << original.outcome.Describe();

    const std::string recorded = ReadBytes(recording);
    std::istringstream lines(recorded);
    std::string replayCommand;
    const std::string replayMark = "replay on a copy of that progress: ";
    for (std::string line; std::getline(lines, line);) {
        ASSERT_TRUE(line.empty() || line[0] == '#' || std::isdigit(static_cast<unsigned char>(line[0])))
            << "a broken header line: " << line;
        if (auto at = line.find(replayMark); at != std::string::npos)
            replayCommand = line.substr(at + replayMark.size());
    }
    ASSERT_FALSE(replayCommand.empty()) << recorded;

    // The replay command, read by bash, names the same --level and --config.
    const std::string listed = std::regex_replace(replayCommand, std::regex("^keoburst "), "printf '%s\\0' ");
    const fs::path argsFile = game.root() / "args";
    Outcome shell = RunProcess("/bin/bash", {"-c", listed + " > " + argsFile.string(), "bash"}, game.root(),
                               std::chrono::seconds(30));
    ASSERT_EQ(shell.exitCode, 0) << shell.Describe() << "\n" << replayCommand;
    std::vector<std::string> words;
    std::string all = ReadBytes(argsFile);
    for (std::size_t at = 0, end; (end = all.find('\0', at)) != std::string::npos; at = end + 1)
        words.push_back(all.substr(at, end - at));
    auto after = [&](const std::string& flag) {
        auto it = std::find(words.begin(), words.end(), flag);
        return it != words.end() && it + 1 != words.end() ? *(it + 1) : std::string("(none)");
    };
    EXPECT_EQ(after("--level"), level);
    EXPECT_EQ(after("--config"), config.string());

    // The recording itself replays to the same state.
    Script replay;
    std::istringstream again(recorded);
    for (std::string line; std::getline(again, line);) replay.Raw(line);
    replay.Dump(400).Quit(401);
    GameRun replayed = game.Try(replay, {"--level", after("--level"), "--config", after("--config")});
    ASSERT_EQ(replayed.exitCode(), 0) << replayed.outcome.Describe();
    EXPECT_EQ(StateHash(replayed.Dump(400)), StateHash(original.Dump(400)));
}

}  // namespace
