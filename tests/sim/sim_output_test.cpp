// What keoburst-sim writes: its CSV, chart script and pictures only as files
// of its own (never through a planted link), gnuplot started without a shell
// on paths that cannot read as options, and a chart reported only once it is there.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using e2e::Outcome;

using test_support::Names;
using test_support::ReadBytes;

/// keoburst-sim on one short level, run from `cwd` with `more` (e.g. --out).
Outcome Sim(const fs::path& cwd, const std::vector<std::string>& more, const std::vector<std::string>& env = {}) {
    std::string command = "cd \"$1\" && shift && exec \"$@\"";
    std::vector<std::string> args = {
        "-c",     command, "sh",     cwd.string(), KEOBURST_SIM_BINARY, "--levels", KEOBURST_LEVELS_FILE, "--only", "1",
        "--runs", "2",     "--jobs", "1"};
    args.insert(args.end(), more.begin(), more.end());
    return e2e::RunProcess("/bin/sh", args, cwd, std::chrono::seconds(120), env);
}

class SimOutput : public ::testing::Test {
protected:
    e2e::TempDir temp_;
    const fs::path root = temp_.path();
    const fs::path out = root / "out";
    const fs::path victim = root / "victim.txt";
    void SetUp() override {
        fs::create_directories(out);
        std::ofstream(victim) << "precious";
    }
};

// A link planted under any of the simulator's names is refused and left as
// it is, and so is what it points at; nothing of a half-made chart is left.
TEST_F(SimOutput, NeverWritesThroughAPlantedLink) {
    for (const char* name : {"balance.csv", "balance.gnuplot", "balance.png", "balance.svg"}) {
        SCOPED_TRACE(name);
        fs::remove_all(out);
        fs::create_directories(out);
        fs::create_symlink(victim, out / name);
        const Outcome o = Sim(root, {"--out", out.string()});
        EXPECT_EQ(o.exitCode, 1) << o.Describe();
        EXPECT_NE(o.stderrText.find("cannot write " + (out / name).string() + ": it exists and is not a regular file"),
                  std::string::npos)
            << o.stderrText;
        EXPECT_EQ(ReadBytes(victim), "precious");
        EXPECT_TRUE(fs::is_symlink(out / name));
        for (const std::string& left : Names(out)) EXPECT_NE(left[0], '.') << "left behind: " << left;
    }
}

// --out=-V: the paths gnuplot gets are absolute, so none reads as an option,
// and the chart it drew is there, a PNG and an SVG, when the run says so.
TEST_F(SimOutput, AFolderNamedLikeAnOptionGetsItsChart) {
    const Outcome o = Sim(root, {"--out=-V"});
    ASSERT_EQ(o.exitCode, 0) << o.Describe();
    const fs::path folder = root / "-V";
    EXPECT_EQ(Names(folder),
              (std::vector<std::string>{"balance.csv", "balance.gnuplot", "balance.png", "balance.svg"}));
    EXPECT_EQ(ReadBytes(folder / "balance.png").rfind("\x89PNG\r\n\x1a\n", 0), 0u);
    EXPECT_NE(ReadBytes(folder / "balance.svg").find("<svg"), std::string::npos);
    EXPECT_NE(o.stderrText.find("wrote " + (folder / "balance.png").string()), std::string::npos) << o.stderrText;
}

// A gnuplot that says it drew the chart and drew nothing (or not a picture)
// fails the run; the chart is not reported.
TEST_F(SimOutput, AChartThatWasNotDrawnIsNotReported) {
    const fs::path bin = root / "bin";
    fs::create_directories(bin);
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"#!/bin/sh\nexit 0\n", "cannot read "},
        {"#!/bin/sh\nexit 3\n", "gnuplot could not draw the chart (exit 3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        std::ofstream(bin / "gnuplot") << c.script;
        fs::permissions(bin / "gnuplot", fs::perms::owner_all);
        const Outcome o = Sim(root, {"--out", out.string()}, {"PATH=" + bin.string() + ":/usr/bin:/bin"});
        EXPECT_EQ(o.exitCode, 1) << o.Describe();
        EXPECT_NE(o.stderrText.find(c.message), std::string::npos) << o.stderrText;
        EXPECT_EQ(o.stderrText.find("wrote " + (out / "balance.png").string()), std::string::npos) << o.stderrText;
        EXPECT_FALSE(fs::exists(out / "balance.png"));
    }
}

}  // namespace
