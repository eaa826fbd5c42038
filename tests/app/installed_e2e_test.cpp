// The installed game: `cmake --install` into a temporary prefix (or the
// binary named by KEOBURST_INSTALLED_BIN, e.g. from the unpacked Debian
// package), run from there headless. It must read its data from its own
// prefix, print its version and a help that the manual page covers, and play.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "e2e_harness.h"

namespace {

using namespace e2e;

/// An installed copy of the game, removed afterwards.
class InstalledGame : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (const char* given = std::getenv("KEOBURST_INSTALLED_BIN"); given && *given) {
            binary_ = fs::absolute(given);
            return;
        }
        prefix_ = new TempDir();
        const fs::path log = prefix_->path() / "install.log";
        const std::string command = std::string("\"") + KEOBURST_CMAKE + "\" --install \"" + KEOBURST_BUILD_DIR +
                                    "\" --prefix \"" + (prefix_->path() / "usr").string() + "\" >\"" + log.string() +
                                    "\" 2>&1";
        if (std::system(command.c_str()) != 0) {
            std::ifstream in(log);
            std::stringstream text;
            text << in.rdbuf();
            installError_ = "cmake --install failed: " + text.str();
            return;
        }
        binary_ = prefix_->path() / "usr" / KEOBURST_INSTALL_BINDIR / "keoburst";
    }
    static void TearDownTestSuite() {
        delete prefix_;
        prefix_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(installError_.empty()) << installError_; }

    /// The installed data folder: ../share/keoburst from the binary.
    static fs::path DataDir() { return (binary_.parent_path() / KEOBURST_BIN_TO_DATA).lexically_normal(); }

    /// One run of the installed binary with `args`, in a folder of its own.
    static Outcome Run(const std::vector<std::string>& args) {
        TempDir dir;
        return RunProcess(binary_.string(), args, dir.path(), std::chrono::seconds(30));
    }

    static TempDir* prefix_;
    static fs::path binary_;
    static std::string installError_;
};

TempDir* InstalledGame::prefix_ = nullptr;
fs::path InstalledGame::binary_;
std::string InstalledGame::installError_;

TEST_F(InstalledGame, PrintsTheProjectVersion) {
    Outcome out = Run({"--version"});
    ASSERT_EQ(out.exitCode, 0) << out.Describe();
    EXPECT_EQ(out.stdoutText, std::string("keoburst ") + KEOBURST_VERSION + "\n");
}

// Every flag of --help comes with the form of its value, and the manual page
// describes each of them, so the two cannot drift apart.
TEST_F(InstalledGame, HelpListsEveryFlagAndTheManualCoversThem) {
    Outcome out = Run({"--help"});
    ASSERT_EQ(out.exitCode, 0) << out.Describe();
    std::ifstream in(KEOBURST_MANPAGE);
    ASSERT_TRUE(in) << "no manual page at " << KEOBURST_MANPAGE;
    std::stringstream man;
    man << in.rdbuf();
    // roff writes the dashes of an option as \-
    const std::string manText = std::regex_replace(man.str(), std::regex(R"(\\-)"), "-");

    const std::set<std::string> valued = {"--seed", "--data-dir", "--clock", "--frames", "--script", "--record",
                                          "--size", "--config",   "--scene", "--level",  "--assets", "--renderer"};
    std::set<std::string> listed;
    const std::regex option(R"(^\s+(?:-h,)?(--[a-z-]+)(?: (\S+))?\s{2,})");
    std::istringstream lines(out.stdoutText);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, option)) continue;
        const std::string flag = m[1];
        listed.insert(flag);
        EXPECT_EQ(m[2].matched, valued.count(flag) == 1) << flag << " in: " << line;
        EXPECT_NE(manText.find(flag), std::string::npos) << flag << " is not in the manual page";
    }
    std::set<std::string> expected = valued;
    expected.insert({"--help", "--version", "--headless", "--stats", "--verbose", "--help-seen"});
    EXPECT_EQ(listed, expected) << out.stdoutText;
}

// The installed binary finds pictures, levels and sounds in its own prefix
// and plays: loading view, main menu, world map, level 1, play, one tap on
// the largest group, which scores.
TEST_F(InstalledGame, PlaysAMatchFromItsOwnData) {
    Game game(7, "2026-03-14T10:00:00", {"--size", "120x200"});
    game.binary = binary_.string();
    Script toMatch;
    toMatch.Back(2).Press(4, "GoMap").Press(8, "Level1").Press(12, "playButton");
    auto ready = FirstFrameWhere(game, toMatch, 400, 700, 10, [](const Json& d) {
        return !d.at("board").is_null() && d.at("board").at("click").get<bool>() && !LargestRestingGroup(d).empty();
    });
    ASSERT_TRUE(ready) << "the board never stood ready";
    EXPECT_TRUE(LogHas(ready->dump, "assets from " + DataDir().string() + ","))
        << "the installed game did not read " << DataDir();
    EXPECT_TRUE(LogHas(ready->dump, "sounds from " + (DataDir() / "sounds").string()));
    // Every picture, text resource and clip the game asked for was installed.
    EXPECT_FALSE(LogHas(ready->dump, "could not be"))
        << "the install lacks something: " << ready->dump.at("log").dump();
    // The music ships as Ogg Vorbis (the menu's and the match's loops were
    // read above), the short clips as WAV.
    for (const char* music : {"mainmenu_morning", "mainmenu_night", "background_morning", "background_night"}) {
        EXPECT_TRUE(fs::is_regular_file(DataDir() / "sounds" / (std::string(music) + ".ogg"))) << music;
        EXPECT_FALSE(fs::exists(DataDir() / "sounds" / (std::string(music) + ".wav"))) << music;
    }
    EXPECT_TRUE(fs::is_regular_file(DataDir() / "sounds" / "click.wav"));

    const Cell candy = LargestRestingGroup(ready->dump).front();
    Script play = toMatch;
    play.Tap(ready->frame + 1, candy.screenX, candy.screenY).Dump(ready->frame + 120).Quit(ready->frame + 121);
    GameRun run = game.Play(play);
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();
    EXPECT_GT(ScoreWithPending(run.Dump(ready->frame + 120)), 0) << "the tap on the largest group scored nothing";
}

// A damaged install says so; it does not quietly read the build tree.
TEST_F(InstalledGame, MissingInstalledPicturesStopTheStart) {
    TempDir copy;
    const fs::path root = copy.path() / "usr";
    fs::copy(binary_.parent_path().parent_path(), root, fs::copy_options::recursive);
    const fs::path bin = root / binary_.parent_path().filename() / "keoburst";
    fs::remove_all((bin.parent_path() / KEOBURST_BIN_TO_DATA / "pictures").lexically_normal());
    TempDir work;
    Outcome out = RunProcess(bin.string(), {"--headless", "--frames", "2", "--data-dir", (work.path() / "d").string()},
                             work.path(), std::chrono::seconds(30));
    EXPECT_EQ(out.exitCode, 1) << out.Describe();
    EXPECT_NE(out.stderrText.find((root / "share/keoburst").string()), std::string::npos) << out.Describe();
}

}  // namespace
