// End-to-end tests of the program against hostile input and surroundings:
// what `shot` and `dump` may write over, files that are not what they seem,
// deep JSON, a second game on one data folder, and exact replays.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_harness.h"
#include "support/temp_folder.h"

namespace {

using namespace e2e;

using test_support::Names;
using test_support::ReadBytes;
using test_support::WriteBytes;

/// The lines of standard error that report a failure of the run (the log
/// writes its own lines there too).
std::vector<std::string> Failures(const Outcome& o) {
    std::vector<std::string> out;
    for (const auto& line : o.StderrLines())
        if (line.rfind("keoburst: ", 0) == 0) out.push_back(line);
    return out;
}

/// A game on the demo screen and an empty folder `out` for what `shot` or
/// `dump` (the parameter) writes.
class OutputFileE2E : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        game.args = {"--scene", "Demo"};
        fs::create_directories(out);
    }
    std::string command() const { return GetParam(); }

    Game game;
    const fs::path out = game.root() / "out";
};

INSTANTIATE_TEST_SUITE_P(HardeningE2E, OutputFileE2E, ::testing::Values("shot", "dump"));

// `shot` and `dump` write only regular files of their own: a link or a
// device at the path is refused (and left as it is), a link planted at the
// old temporary name is not followed, and a failed write fails the run with
// one line.
TEST_P(OutputFileE2E, NeverWritesOverOrThroughWhatIsNotItsOwn) {
    const fs::path victim = game.root() / "victim.txt";
    WriteBytes(victim, "precious");
    fs::create_symlink(victim, out / "link");
    fs::create_symlink(victim, out / "planted.tmp");
    ASSERT_EQ(::mkfifo((out / "fifo").c_str(), 0600), 0);

    for (const char* target : {"link", "fifo"}) {
        SCOPED_TRACE(target);
        Script script;
        script.Raw("2 " + command() + " " + (out / target).string()).Dump(3).Quit(4);
        GameRun run = game.Play(script);
        EXPECT_EQ(run.exitCode(), 1) << run.outcome.Describe();
        ASSERT_EQ(Failures(run.outcome).size(), 1u) << run.outcome.Describe();
        EXPECT_NE(run.outcome.stderrText.find("it exists and is not a regular file"), std::string::npos)
            << run.outcome.Describe();
        EXPECT_FALSE(run.HasDump(3)) << "the run went on after the failed write";
    }
    Script planted;
    planted.Raw("2 " + command() + " " + (out / "planted").string()).Quit(3);
    GameRun run = game.Play(planted);
    EXPECT_EQ(run.exitCode(), 0) << run.outcome.Describe();
    EXPECT_EQ(ReadBytes(victim), "precious");
    EXPECT_TRUE(fs::is_symlink(out / "link"));
    EXPECT_TRUE(fs::is_fifo(out / "fifo"));
    EXPECT_TRUE(fs::is_symlink(out / "planted.tmp"));
    EXPECT_EQ(Names(out), (std::vector<std::string>{"fifo", "link", "planted", "planted.tmp"}));
}

TEST_P(OutputFileE2E, AFullDiskFailsTheRunAndLeavesNothingHalfWritten) {
    const std::string script = "2 " + command() + " " + (out / "full").string() + "\n3 quit\n";
    WriteBytes(game.root() / "script.txt", script);
    // A 512-byte file size limit stands in for a full disk (SIGXFSZ ignored:
    // the write fails with EFBIG, as it fails with ENOSPC on a full disk).
    std::vector<std::string> args = {"-c",         "ulimit -f 1; trap '' XFSZ; exec \"$0\" \"$@\"",
                                     BinaryPath(), "--headless",
                                     "--seed",     "1",
                                     "--clock",    "2026-03-14T10:00:00",
                                     "--data-dir", (game.root() / "data").string(),
                                     "--scene",    "Demo",
                                     "--script",   (game.root() / "script.txt").string()};
    Outcome o = RunProcess("/bin/sh", args, game.root(), std::chrono::seconds(60));
    EXPECT_EQ(o.exitCode, 1) << o.Describe();
    // The saved progress meets the same limit and says so in the log;
    // the run's own failure is one line.
    const std::vector<std::string> failures = Failures(o);
    ASSERT_EQ(failures.size(), 1u) << o.Describe();
    EXPECT_NE(failures[0].find("cannot write " + (out / "full").string() + ": File too large"), std::string::npos)
        << o.Describe();
    EXPECT_TRUE(Names(out).empty()) << "left behind: " << Names(out).front();
}

/// The arguments of a headless run on `data` with `more`; --seed and --clock
/// have fixed values unless `more` gives them.
std::vector<std::string> Headless(const fs::path& data, std::vector<std::string> more) {
    std::vector<std::string> args = {"--headless", "--data-dir", data.string()};
    for (auto [flag, value] : {std::pair{"--seed", "3"}, std::pair{"--clock", "2026-03-14T10:00:00"}})
        if (std::find(more.begin(), more.end(), flag) == more.end()) args.insert(args.end(), {flag, value});
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// One game per data folder: a second start names the folder and stops,
// whatever the first one is doing; once the first ends, even killed, the
// folder is free again.
TEST(HardeningE2E, ASecondGameOnTheSameDataFolderIsRefused) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    fs::create_directories(dir.path() / "first");
    Process first(BinaryPath(), Headless(data, {"--scene", "Demo", "--frames", "100000000"}), dir.path() / "first");
    // The lock is taken before the first frame; wait for it.
    for (int i = 0; i < 500 && !fs::exists(data / "progress.db"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(first.Running()) << first.Finish(std::chrono::seconds(1)).Describe();

    Outcome second = RunProcess(BinaryPath(), Headless(data, {"--scene", "Demo", "--frames", "5"}), dir.path(),
                                std::chrono::seconds(30));
    EXPECT_EQ(second.exitCode, 1) << second.Describe();
    ASSERT_EQ(second.StderrLines().size(), 1u) << second.Describe();
    EXPECT_EQ(second.StderrLines()[0], "keoburst: the data folder " + data.string() +
                                           " is in use by another game; close it first, or pass another --data-dir");

    first.Kill();
    Outcome third = RunProcess(BinaryPath(), Headless(data, {"--scene", "Demo", "--frames", "5"}), dir.path(),
                               std::chrono::seconds(30));
    EXPECT_EQ(third.exitCode, 0) << third.Describe();
}

// What the command line names is read once, as a regular file of bounded
// size; deep JSON, repeated keys, empty values and impossible dates are
// refused with one line and exit status 2 before anything starts.
TEST(HardeningE2E, HostileInputsAreRefusedBeforeAnythingStarts) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    auto file = [&](const std::string& name, const std::string& text) {
        WriteBytes(dir.path() / name, text);
        return (dir.path() / name).string();
    };
    const std::string deepConfig =
        file("deep.json", R"({"app_id": )" + std::string(65546, '[') + std::string(65546, ']') + "}");
    const std::string twice = file("twice.json", R"({"test_ads": true, "test_ads": false})");
    const std::string big = file("big.json", "{\"app_id\": \"" + std::string(1 << 20, 'x') + "\"}");
    const std::string deepLevel = R"({"level": 1, "mission": "score", "target": )" + std::string(65000, '[') +
                                  std::string(65000, ']') + R"(, "time": 60})";
    struct Case {
        std::vector<std::string> args;
        std::string line;  // the whole message
    };
    const std::vector<Case> cases = {
        {{"--config", "/dev/zero"}, "/dev/zero is not a regular file"},
        {{"--script", "/dev/zero"}, "--script: /dev/zero is not a regular file"},
        {{"--script", dir.path().string()}, "--script: " + dir.path().string() + " is a folder, not a file"},
        {{"--config", big}, big + " is larger than 1 MiB"},
        {{"--config", deepConfig}, "the settings file nests objects and arrays deeper than 64 levels"},
        {{"--config", twice}, R"(the settings file repeats a key: "test_ads" appears twice in the same object)"},
        {{"--level", deepLevel}, "--level: the level nests objects and arrays deeper than 64 levels (line 1)"},
        {{"--clock", "2026-02-31T10:00:00"}, "--clock must look like"},
        {{"--seed", ""}, "--seed needs a value, got \"\""},
        {{"--frames", ""}, "--frames needs a value, got \"\""},
        {{"--script", ""}, "--script needs a value, got \"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1].substr(0, 60));
        Outcome o = RunProcess(BinaryPath(), Headless(data, c.args), dir.path(), std::chrono::seconds(30));
        EXPECT_EQ(o.exitCode, 2) << o.Describe();
        ASSERT_EQ(o.StderrLines().size(), 1u) << o.Describe();
        EXPECT_NE(o.StderrLines()[0].find(c.line), std::string::npos) << o.Describe();
        EXPECT_LE(o.StderrLines()[0].size(), 300u);
        EXPECT_FALSE(fs::exists(data)) << "something started before the input was checked";
    }
    // --data-dir "" would have meant the player's own folder.
    Outcome o = RunProcess(BinaryPath(), {"--headless", "--frames", "1", "--data-dir", ""}, dir.path(),
                           std::chrono::seconds(30));
    EXPECT_EQ(o.exitCode, 2) << o.Describe();
    EXPECT_EQ(o.StderrLines(), std::vector<std::string>{"keoburst: --data-dir needs a value, got \"\" (see --help)"});
}

// --frames N runs N frame steps: 0 runs none.
TEST(HardeningE2E, FramesCountsFrameSteps) {
    for (int frames : {0, 1, 3}) {
        SCOPED_TRACE(frames);
        Game game;
        game.args = {"--scene", "Demo", "--frames", std::to_string(frames)};
        Script script;
        for (int f = 0; f < 5; ++f) script.Dump(f);
        GameRun run = game.Play(script);
        EXPECT_EQ(run.exitCode(), 0) << run.outcome.Describe();
        for (int f = 0; f < 5; ++f) EXPECT_EQ(run.HasDump(f), f < frames) << f;
    }
}

// A --level run is a trial on a throw-away store unless --data-dir names a
// folder: winning a made-up level 7 must not open level 8 of the real map.
TEST(HardeningE2E, ALevelRunKeepsItsProgressOutOfThePlayersFolder) {
    TempDir home;
    const fs::path xdg = home.path() / "xdg";
    ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    const std::string level = R"({"level": 7, "mission": "score", "target": 1, "time": 60})";
    Outcome o = RunProcess(BinaryPath(), {"--headless", "--seed", "3", "--frames", "30", "--level", level}, home.path(),
                           std::chrono::seconds(30));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(o.exitCode, 0) << o.Describe();
    EXPECT_FALSE(fs::exists(xdg / "keoburst")) << "the trial touched the player's data folder";
    EXPECT_NE(o.stderrText.find("progress is kept in memory only for this run"), std::string::npos) << o.Describe();

    // Named explicitly, the folder is used.
    const fs::path data = home.path() / "data";
    o = RunProcess(BinaryPath(),
                   {"--headless", "--seed", "3", "--frames", "30", "--level", level, "--data-dir", data.string()},
                   home.path(), std::chrono::seconds(30));
    EXPECT_EQ(o.exitCode, 0) << o.Describe();
    EXPECT_TRUE(fs::exists(data / "progress.db"));
}

/// A dump without what may differ between two runs of one replay: the log
/// line of the real time the headless clock started at.
Json Replayable(Json dump) {
    Json log = Json::array();
    for (auto& line : dump.at("log"))
        if (line.get<std::string>().rfind("local clock starts at ", 0) != 0) log.push_back(line);
    dump["log"] = log;
    return dump;
}

// The same seed, script and settings give the same dumps at any drawing size
// and machine speed, --clock or not: the headless local clock follows game
// time. (Before, the match clock followed the wall clock's second.)
TEST(HardeningE2E, ASeedAndAScriptReplayExactlyAtAnySizeAndSpeed) {
    const std::string level = R"({"level": 1, "mission": "score", "target": 5000, "time": 60})";
    Script script;
    // Taps over the whole board through the match, dumps along the way.
    for (int i = 0; i < 40; ++i) script.Tap(400 + 60 * i, 60.0f + 45.0f * (i % 9), 330.0f + 50.0f * (i % 7));
    for (std::int64_t f : {600, 1800, 3000}) script.Dump(f);
    script.Quit(3000);

    struct Run {
        const char* size;
        bool loaded;
    };
    std::vector<std::vector<Json>> dumps;
    for (Run r : {Run{"480x800", false}, Run{"120x200", true}}) {
        SCOPED_TRACE(r.size);
        Game game(5, "", {"--level", level, "--size", r.size});
        // Load the machine: busy threads on every core while the run lasts.
        std::atomic<bool> busy{r.loaded};
        std::vector<std::thread> load;
        if (r.loaded)
            for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
                load.emplace_back([&busy] {
                    volatile std::uint64_t x = 0;
                    while (busy.load(std::memory_order_relaxed)) x = x + 1;
                });
        GameRun run = game.Play(script, {}, std::chrono::seconds(240));
        busy = false;
        for (auto& t : load) t.join();
        ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();
        dumps.push_back({Replayable(run.Dump(600)), Replayable(run.Dump(1800)), Replayable(run.Dump(3000))});
    }
    EXPECT_LT(dumps[0][2].at("board").at("timeplay").get<int>(), 60) << "the match clock did not run";
    for (std::size_t i = 0; i < dumps[0].size(); ++i) {
        SCOPED_TRACE(dumps[0][i].at("frame").dump());
        EXPECT_TRUE(dumps[0][i] == dumps[1][i])
            << "differences: " << Json::diff(dumps[0][i], dumps[1][i]).dump().substr(0, 600);
    }
}

}  // namespace
