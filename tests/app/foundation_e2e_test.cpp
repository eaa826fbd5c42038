// End-to-end tests of the program itself: scripts, dumps, screenshots, and the
// start-up checks of the command line, settings, assets and data folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "e2e_harness.h"
#include "platform/math.h"

namespace {

using namespace e2e;

void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) out += (out.empty() ? "" : " ") + w;
    return out;
}

// A script runs from the first frame to its quit: the demo screen's button
// counts a press, the dump carries the documented sections, and the shot is a
// PNG of the off-screen frame. The press is given in reference pixels, so it
// lands on the button whatever the off-screen size.
TEST(FoundationE2E, ScriptRunsEndToEndWithShotsDumpsAndPresses) {
    struct Case {
        std::vector<std::string> size;
        std::uint32_t width, height;
    };
    for (const Case& c : {Case{{}, platform::kReferenceFrame.width, platform::kReferenceFrame.height},
                          Case{{"--size", "240x400"}, 240, 400}}) {
        SCOPED_TRACE(c.size.empty() ? "default size" : c.size[1]);
        Game game;
        game.args = {"--scene", "Demo"};
        game.args.insert(game.args.end(), c.size.begin(), c.size.end());
        Script script;
        script.Dump(2).Press(5, "DemoButton").Dump(5).Shot(6).Press(8, "DemoButton").Dump(9).Quit(10);
        GameRun run = game.Play(script);
        if (run.exitCode() != 0) {
            ADD_FAILURE() << run.outcome.Describe();
            continue;
        }

        Json before = run.Dump(2);
        for (const char* key : {"frame", "scene", "game_data", "board", "store", "objects", "sounds", "log"})
            EXPECT_TRUE(before.contains(key)) << "the dump has no \"" << key << "\"";
        EXPECT_EQ(before.at("frame"), 2);
        EXPECT_EQ(before.at("scene"), "Demo");
        EXPECT_TRUE(before.at("board").is_null()) << "no board off the board screen";
        EXPECT_TRUE(before.at("log").is_array());
        EXPECT_EQ(TextOf(before, "DemoLabel"), "Pressed 0 times");
        EXPECT_TRUE(EnabledOf(before, "DemoButton"));

        // The press is the input of frame 5 and the dump comes after it is drawn.
        EXPECT_EQ(TextOf(run.Dump(5), "DemoLabel"), "Pressed 1 time");
        EXPECT_EQ(TextOf(run.Dump(9), "DemoLabel"), "Pressed 2 times");
        EXPECT_EQ(run.Dump(9).at("frame"), 9);

        auto size = PngSize(run.ShotPath(6));
        if (!size) {
            ADD_FAILURE() << "the shot is not a PNG";
            continue;
        }
        EXPECT_EQ(size->first, c.width);
        EXPECT_EQ(size->second, c.height);
    }
}

// A malformed line stops the program before anything starts: one message
// naming the line, a non-zero exit, no data folder made, no dump written.
TEST(FoundationE2E, MalformedScriptLineIsRejectedBeforeTheRun) {
    const std::vector<std::string> bad = {
        "5 jump",          // unknown command
        "five back",       // no frame number
        "-3 back",         // negative frame
        "5",               // no command
        "5 tap 10",        // one coordinate
        "5 tap 10 20 30",  // three coordinates
        "5 tap ten 20",    // not a number
        "5 tap 480 10",    // outside the 480x800 frame
        "5 tap 10 -1",     // outside the frame
        "5 press",         // no name
        "5 back now",      // stray argument
        "5 shot",          // no path
        "5 dump a b",      // two paths
    };
    for (const std::string& line : bad) {
        SCOPED_TRACE(line);
        Game game;
        game.args = {"--scene", "Demo"};
        Script script;
        script.Dump(0).Raw("# a comment line, then an empty one").Raw("").Raw(line).Quit(20);
        GameRun run = game.Play(script);
        EXPECT_NE(run.exitCode(), 0) << run.outcome.Describe();
        EXPECT_FALSE(run.outcome.timedOut);
        EXPECT_EQ(run.outcome.StderrLines().size(), 1u) << run.outcome.Describe();
        EXPECT_NE(run.outcome.stderrText.find("line 4"), std::string::npos) << run.outcome.Describe();
        EXPECT_FALSE(run.HasDump(0)) << "the run started";
        EXPECT_FALSE(fs::exists(game.dataDir)) << "the data folder was made before the script was checked";
    }
}

// `press` of a button that is not there fails the run with a message naming
// it; the rest of the script does not run.
TEST(FoundationE2E, PressOfAMissingButtonFailsTheRun) {
    struct Case {
        const char* scene;
        const char* name;
        const char* why;
    };
    const Case cases[] = {
        {"Demo", "NoSuchButton", "no object of that name"},
        {"Demo", "DemoLabel", "shown, but not a button"},
        {"Map", "yes", "a button on the hidden quit confirmation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Game game;
        game.args = {"--scene", c.scene};
        Script script;
        script.Dump(4).Press(5, c.name).Dump(6).Quit(30);
        GameRun run = game.Play(script);
        EXPECT_NE(run.exitCode(), 0) << run.outcome.Describe();
        EXPECT_NE(run.outcome.stderrText.find(std::string("\"") + c.name + "\""), std::string::npos)
            << run.outcome.Describe();
        EXPECT_NE(run.outcome.stderrText.find("line 2"), std::string::npos) << run.outcome.Describe();
        EXPECT_TRUE(run.HasDump(4));
        EXPECT_FALSE(run.HasDump(6)) << "the script went on after the failed press";
    }
}

// A button scrolled off the world map is marked so in the dump and cannot be
// pressed: the run fails with a line that names it. Scripts scroll to it as a
// player does, by dragging the map or turning the wheel over it.
TEST(FoundationE2E, PressNeedsTheButtonInViewAndScriptsScrollLikeAPlayer) {
    Game game;
    game.args = {"--size", "120x200"};
    game.SeedStore({{"LEVEL49", 49}});  // the last level is open
    Script script;
    script.Back(2).Press(4, "GoMap").Dump(6).Press(8, "Level50").Dump(9).Quit(10);
    GameRun run = game.Play(script);
    EXPECT_EQ(run.exitCode(), 1) << run.outcome.Describe();
    EXPECT_NE(run.outcome.stderrText.find("\"Level50\" is not in view"), std::string::npos) << run.outcome.Describe();
    EXPECT_FALSE(run.HasDump(9)) << "the script went on after the failed press";
    Json map = run.Dump(6);
    EXPECT_TRUE(FindObject(map, "Level1")->at("visible").get<bool>());
    EXPECT_FALSE(FindObject(map, "Level50")->at("visible").get<bool>());
    EXPECT_TRUE(FindObject(map, "GoMap") == nullptr) << "the menu is hidden";

    Script scroll;
    scroll.Back(2).Press(4, "GoMap").Dump(6);
    scroll.Drag(10, 240, 700, 240, 200, 20).Dump(40);              // half a thousand pixels up the road
    scroll.Wheel(50, -60).Dump(51).Press(52, "Level50").Dump(54);  // on to its end
    scroll.Wheel(55, 60).Dump(56);                                 // the shop stops the wheel
    scroll.Press(57, "close").Wheel(60, 60).Dump(61).Quit(61);     // closed: back to the top
    GameRun played = game.Play(scroll);
    ASSERT_EQ(played.exitCode(), 0) << played.outcome.Describe();
    const float top = RectOf(played.Dump(6), "Level1").y;
    const float dragged = top - RectOf(played.Dump(40), "Level1").y;
    EXPECT_GT(dragged, 400.0f) << "the drag did not scroll the map";
    EXPECT_TRUE(FindObject(played.Dump(51), "Level50")->at("visible").get<bool>());
    EXPECT_TRUE(Shown(played.Dump(54), "Shop")) << "the press of the level scrolled into view did nothing";
    EXPECT_FALSE(FindObject(played.Dump(56), "Level1")->at("visible").get<bool>())
        << "the wheel scrolled under the shop";
    EXPECT_FLOAT_EQ(RectOf(played.Dump(61), "Level1").y, top) << "the wheel did not scroll back to the top";
}

// Every bad command-line value gets one clear line and exit status 2, before
// anything starts.
TEST(FoundationE2E, BadCommandLineValueGivesOneLineAndExitTwo) {
    Game files;
    const fs::path badValue = files.root() / "bad-value.json";
    const fs::path notJson = files.root() / "not-json.json";
    const fs::path notObject = files.root() / "not-object.json";
    const fs::path badAddress = files.root() / "bad-address.json";
    WriteFile(badValue, R"({"test_ads": "yes"})");
    WriteFile(notJson, "test_ads = true\n");
    WriteFile(notObject, "[1, 2]");
    WriteFile(badAddress, R"({"remote_config_url": "ftp://example.org/x"})");

    struct Case {
        std::vector<std::string> args;
        const char* names;  // what the line must mention
    };
    const std::vector<Case> cases = {
        {{"--frobnicate"}, "--frobnicate"},
        {{"--size", "12x"}, "--size"},
        {{"--size", "10x10"}, "--size"},
        {{"--size", "480"}, "--size"},
        {{"--clock", "2026-13-01T00:00:00"}, "--clock"},
        {{"--clock", "2026-03-14T25:00:00"}, "--clock"},
        {{"--clock", "noon"}, "--clock"},
        {{"--seed", "abc"}, "--seed"},
        {{"--frames", "-3"}, "--frames"},
        {{"--config", badValue.string()}, "test_ads"},
        {{"--config", notJson.string()}, "JSON"},
        {{"--config", notObject.string()}, "object"},
        {{"--config", badAddress.string()}, "remote_config_url"},
        {{"--config", (files.root() / "missing.json").string()}, "missing.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        Game game;
        Script script;
        script.Dump(0).Quit(5);
        GameRun run = game.Play(script, c.args);
        EXPECT_EQ(run.exitCode(), 2) << run.outcome.Describe();
        EXPECT_EQ(run.outcome.StderrLines().size(), 1u) << run.outcome.Describe();
        EXPECT_NE(run.outcome.stderrText.find(c.names), std::string::npos) << run.outcome.Describe();
        EXPECT_FALSE(run.HasDump(0));
        EXPECT_FALSE(fs::exists(game.dataDir)) << "something started before the value was checked";
    }
}

// Settings the game does not know are not fatal: each is named in the log,
// the known ones are not.
TEST(FoundationE2E, UnknownSettingsAreReportedInTheLog) {
    Game game;
    const fs::path config = game.root() / "settings.json";
    WriteFile(config, R"({"test_ads": true, "leaderbord_id": "typo", "volume": 3})");
    game.args = {"--config", config.string()};
    Script script;
    script.Dump(3).Quit(4);
    GameRun run = game.Play(script);
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();
    Json dump = run.Dump(3);
    EXPECT_TRUE(LogHas(dump, "\"leaderbord_id\"")) << dump.at("log").dump();
    EXPECT_TRUE(LogHas(dump, "\"volume\"")) << dump.at("log").dump();
    EXPECT_FALSE(LogHas(dump, "\"test_ads\"")) << "a known setting was reported as unknown";
}

// Missing assets and an unusable data folder stop the start with one line
// that says what is wrong, and a non-zero exit; nothing crashes.
TEST(FoundationE2E, MissingAssetsStopTheStart) {
    Game game;
    Script script;
    script.Dump(0).Quit(5);
    GameRun run = game.Play(script, {"--assets", "/nonexistent/keoburst-assets"});
    EXPECT_NE(run.exitCode(), 0) << run.outcome.Describe();
    EXPECT_EQ(run.outcome.signal, 0) << run.outcome.Describe();
    ASSERT_EQ(run.outcome.StderrLines().size(), 1u) << run.outcome.Describe();
    EXPECT_NE(run.outcome.stderrText.find("assets"), std::string::npos) << run.outcome.Describe();
    EXPECT_FALSE(run.HasDump(0));
}

TEST(FoundationE2E, UnusableDataFolderStopsTheStart) {
    struct Case {
        const char* what;
        bool needsNonRoot;
        void (*prepare)(Game&);
    };
    const Case cases[] = {
        {"a file", false, [](Game& g) { WriteFile(g.dataDir, "not a folder"); }},
        {"a folder inside a file", false,
         [](Game& g) {
             WriteFile(g.root() / "plain-file", "x");
             g.dataDir = g.root() / "plain-file" / "data";
         }},
        {"a read-only folder", true,
         [](Game& g) {
             fs::create_directories(g.dataDir);
             fs::permissions(g.dataDir, fs::perms::owner_read | fs::perms::owner_exec);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsNonRoot && geteuid() == 0) {
            std::printf("[ SKIPPED  ] %s: permissions do not bind root\n", c.what);
            continue;
        }
        Game game;
        c.prepare(game);
        Script script;
        script.Dump(0).Quit(5);
        GameRun run = game.Play(script);
        EXPECT_NE(run.exitCode(), 0) << run.outcome.Describe();
        EXPECT_EQ(run.outcome.signal, 0) << run.outcome.Describe();
        EXPECT_EQ(run.outcome.StderrLines().size(), 1u) << run.outcome.Describe();
        EXPECT_NE(run.outcome.stderrText.find("--data-dir"), std::string::npos) << run.outcome.Describe();
        EXPECT_FALSE(run.HasDump(0));
    }
}

}  // namespace
