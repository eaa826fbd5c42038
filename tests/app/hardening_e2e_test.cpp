// End-to-end tests of the program against hostile input and surroundings:
// what `shot` and `dump` may write over, files that are not what they seem,
// deep JSON, a second game on one data folder, and exact replays.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace {

using namespace e2e;

void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// The names in `dir`, sorted.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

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
    {
        const fs::path victim = game.root() / "victim.txt";
        WriteFile(victim, "precious");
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
        EXPECT_EQ(ReadFile(victim), "precious");
        EXPECT_TRUE(fs::is_symlink(out / "link"));
        EXPECT_TRUE(fs::is_fifo(out / "fifo"));
        EXPECT_TRUE(fs::is_symlink(out / "planted.tmp"));
        EXPECT_EQ(Names(out), (std::vector<std::string>{"fifo", "link", "planted", "planted.tmp"}));
    }
}

TEST_P(OutputFileE2E, AFullDiskFailsTheRunAndLeavesNothingHalfWritten) {
    {
        const std::string script = "2 " + command() + " " + (out / "full").string() + "\n3 quit\n";
        WriteFile(game.root() / "script.txt", script);
        // A 512-byte file size limit stands in for a full disk (SIGXFSZ ignored:
        // the write fails with EFBIG, as it fails with ENOSPC on a full disk).
        std::vector<std::string> args = {"-c", "ulimit -f 1; trap '' XFSZ; exec \"$0\" \"$@\"", BinaryPath(),
                                         "--headless", "--seed", "1", "--clock", "2026-03-14T10:00:00",
                                         "--data-dir", (game.root() / "data").string(), "--scene", "Demo",
                                         "--script", (game.root() / "script.txt").string()};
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
}

}  // namespace
