// The automation inputs: scripts, settings files and command-line values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/config.h"
#include "app/data_paths.h"
#include "app/options.h"
#include "app/script.h"
#include "support/readme_example.h"
#include "support/temp_folder.h"

namespace {

using app::ScriptCommand;

TEST(ScriptTest, ParsesEveryCommandAndOrdersByFrameKeepingLineOrder) {
    std::string error;
    // Nine lines give seven commands, since the comment and the empty line yield none. The frames
    // are out of order on purpose, and frames 7 and 10 each hold two commands, so the result shows
    // both the sorting and what happens to ties.
    auto script = app::ParseScript(
        "# a comment line\n"
        "10 dump /tmp/a.json   # trailing comment\n"
        "5 tap 240 400\n"
        "\n"
        "10 shot /tmp/a.png\n"
        "7 press Level1\n"
        "7 back\n"
        "8 hide\n"
        "12 quit\n",
        error);
    ASSERT_TRUE(script) << error;
    // Fatal on a wrong count, because the checks below index the script up to its seventh command.
    ASSERT_EQ(script->size(), 7u);
    // Within frame 7 press stays before back, and within frame 10 dump stays before shot, as they
    // stand in the text. A sort that is not stable could swap them.
    const std::vector<std::pair<std::int64_t, ScriptCommand::Kind>> expected = {
        {5, ScriptCommand::Kind::Tap},   {7, ScriptCommand::Kind::Press}, {7, ScriptCommand::Kind::Back},
        {8, ScriptCommand::Kind::Hide},  {10, ScriptCommand::Kind::Dump}, {10, ScriptCommand::Kind::Shot},
        {12, ScriptCommand::Kind::Quit},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((*script)[i].frame, expected[i].first) << i;
        EXPECT_EQ((*script)[i].kind, expected[i].second) << i;
    }
    EXPECT_FLOAT_EQ((*script)[0].x, 240);
    EXPECT_FLOAT_EQ((*script)[0].y, 400);
    EXPECT_EQ((*script)[1].text, "Level1");
    EXPECT_EQ((*script)[4].line, 2);
    platform::Input in;
    app::ApplyInput((*script)[3], in);
    EXPECT_TRUE(in.hidden) << "hide is the window minimised";
}

TEST(ScriptTest, PointerCommandsMakeTheFramesInput) {
    std::string error;
    // Unlike tap, which must lie inside the 480x800 frame, down and up take positions outside it:
    // -5 is left of the frame and 600, 900 is past its right and bottom edges.
    auto script = app::ParseScript("1 down -5 30\n2 move 12.5 700\n3 up 600 900\n4 wheel 100 200 -1.5\n", error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->size(), 4u);
    // Down presses and holds; move keeps holding; up releases; the wheel adds notches at the pointer.
    platform::Input in;
    app::ApplyInput((*script)[0], in);
    EXPECT_TRUE(in.pointerDown && in.pointerHeld && !in.pointerUp);
    EXPECT_EQ(in.pointerPosition, (platform::Vec2{-5, 30})) << "a held pointer may leave the frame";
    // Ends the first frame so that its press does not carry into the next one, where pointerDown
    // must be false while the pointer is still held.
    in.EndFrame();
    app::ApplyInput((*script)[1], in);
    EXPECT_TRUE(!in.pointerDown && in.pointerHeld);
    EXPECT_EQ(in.pointerPosition, (platform::Vec2{12.5f, 700}));
    in.EndFrame();
    app::ApplyInput((*script)[2], in);
    EXPECT_TRUE(in.pointerUp && !in.pointerHeld);
    in.EndFrame();
    app::ApplyInput((*script)[3], in);
    // Applied twice with no EndFrame between, so the notches of one frame add up: -1.5 and -1.5
    // give -3. A command that set the wheel instead of adding to it would leave -1.5.
    app::ApplyInput((*script)[3], in);
    EXPECT_FLOAT_EQ(in.wheel, -3);
    EXPECT_EQ(in.pointerPosition, (platform::Vec2{100, 200}));
}

// A drag is the pointer going down where it starts, moving in even steps
// while held and letting go where it ends; a wheel without a pixel turns
// where the pointer is (the drag's end here). Other commands of those frames
// keep their place.
TEST(ScriptTest, DragIsAPressHeldAcrossFramesAndWheelTurnsAtThePointer) {
    std::string error;
    // A drag over 4 frames becomes five commands: down at frame 5, moves at 6, 7 and 8, and up at
    // 9. Each step is (200 - 600) / 4 = -100 in y. With the back and the wheel that makes seven.
    auto script = app::ParseScript("5 drag 100 600 100 200 4\n7 back\n20 wheel 1.5\n", error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->size(), 7u);
    platform::Input in;
    // Starts away from the drag's column, so an x of 100 in the first frame can only come from the
    // drag itself.
    in.pointerPosition = {240, 400};
    struct Seen {
        std::int64_t frame;
        float y;
        bool down, held, up, back;
    };
    // The columns are frame, y, down, held, up and back. The last row has the pointer up and no
    // longer held at the end position, and frame 7 shows the back key alongside the drag's own
    // move.
    const Seen expected[] = {
        {5, 600, true, true, false, false},  {6, 500, false, true, false, false}, {7, 400, false, true, false, true},
        {8, 300, false, true, false, false}, {9, 200, false, false, true, false},
    };
    std::size_t i = 0;
    for (const Seen& e : expected) {
        // Applies all commands of one frame before looking at the input, as several can share a
        // frame. The index runs on between rows, so a command at a frame missing from the table
        // would stop it and fail the later checks.
        for (; i < script->size() && (*script)[i].frame == e.frame; ++i) app::ApplyInput((*script)[i], in);
        EXPECT_FLOAT_EQ(in.pointerPosition.x, 100) << e.frame;
        EXPECT_FLOAT_EQ(in.pointerPosition.y, e.y) << e.frame;
        EXPECT_EQ(in.pointerDown, e.down) << e.frame;
        EXPECT_EQ(in.pointerHeld, e.held) << e.frame;
        EXPECT_EQ(in.pointerUp, e.up) << e.frame;
        EXPECT_EQ(in.backPressed, e.back) << e.frame;
        EXPECT_EQ((*script)[i - 1].line, e.back ? 2 : 1);
        // Clears what belongs to one frame only. Without it the press of frame 5 and the back key
        // of frame 7 would still show in the rows after them.
        in.EndFrame();
    }
    // Five pieces of the drag and the back have been used, which leaves the wheel at index 6.
    ASSERT_EQ(i, 6u);
    // Marks a wheel given without a pixel, so that applying it leaves the pointer where it was
    // instead of moving it to some default position.
    EXPECT_TRUE((*script)[6].atPointer);
    app::ApplyInput((*script)[6], in);
    EXPECT_FLOAT_EQ(in.wheel, 1.5f);
    EXPECT_EQ(in.pointerPosition, (platform::Vec2{100, 200})) << "the wheel moved the pointer";
}

TEST(ScriptTest, MalformedLinesAreRejectedWithTheirLineNumber) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"x tap 1 2", "script line 1: expected a frame number first"},
        {"-3 quit", "script line 1: expected a frame number first"},
        {"1 quit\n2", "script line 2: a command must follow the frame number"},
        {"1 quit\n\n3 tap 10", "script line 3: tap takes two pixel coordinates"},
        {"4 tap 10 abc", "script line 1: tap takes two pixel coordinates"},
        {"4 tap 480 10", "script line 1: tap position must lie in the 480x800 frame"},
        // Not numbers of the frame, though from_chars reads them.
        {"4 tap nan nan", "script line 1: tap takes two pixel coordinates"},
        {"4 tap 10 inf", "script line 1: tap takes two pixel coordinates"},
        {"4 tap 1e39 10", "script line 1: tap takes two pixel coordinates"},
        {"4 press", "script line 1: press takes one object name"},
        {"4 back now", "script line 1: back takes no arguments"},
        {"4 shot", "script line 1: shot takes one file path"},
        {"4 jump", "script line 1: unknown command \"jump\""},
        {"4 down 10", "script line 1: down takes two pixel coordinates"},
        {"4 move 10 nan", "script line 1: move takes two pixel coordinates"},
        {"4 wheel 10 20", "script line 1: wheel takes the notches turned"},
        {"4 wheel 10 20 0", "script line 1: wheel takes the notches turned"},
        {"4 wheel", "script line 1: wheel takes the notches turned"},
        {"4 wheel 0", "script line 1: wheel takes the notches turned"},
        {"4 wheel nan", "script line 1: wheel takes the notches turned"},
        {"4 drag 10 10 100", "script line 1: drag takes two pixel positions and a number of frames"},
        {"4 drag 10 10 100 100 x", "script line 1: drag takes two pixel positions and a number of frames"},
        {"4 drag 10 10 100 900 5", "script line 1: drag positions must lie in the 480x800 frame"},
        {"4 drag 10 10 100 100 0", "script line 1: a drag lasts a whole number of frames from 1 to 600"},
        {"4 drag 10 10 100 100 2.5", "script line 1: a drag lasts a whole number of frames from 1 to 600"},
        {"4 drag 10 10 100 100 601", "script line 1: a drag lasts a whole number of frames from 1 to 600"},
        {"9223372036854775800 drag 10 10 100 100 60", "script line 1: the drag would end past the last frame"},
    };
    for (const auto& c : cases) {
        // A new string for each case, so a message left by an earlier one cannot pass for this
        // one's.
        std::string error;
        EXPECT_FALSE(app::ParseScript(c.text, error)) << c.text;
        // Only the start of the message is compared, so the parser may add detail after it.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << " gave: " << error;
    }
}

// The README's settings files are read without a warning, each key landing
// where the README says.
TEST(ConfigTest, TheReadmesSettingsExamplesAreReadWhole) {
    std::vector<std::string> warnings;
    std::string error;
    auto config = app::ParseConfig(test_support::ReadmeExample("settings"), warnings, error);
    ASSERT_TRUE(config) << error;
    // The streamed text is evaluated only when the expectation fails, that is when there is a
    // warning, so front() is not called on an empty vector.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_TRUE(config->serverAdUnits);
    EXPECT_EQ(config->remoteConfigUrl, "https://ads.example.com/keoburst/record.json");
    EXPECT_EQ(config->advertServerUrl, "https://ads.example.com/keoburst");
    EXPECT_EQ(config->interstitialId, "match-start");
    EXPECT_FALSE(config->testLevels) << "a player's settings never open every level";

    auto testing = app::ParseConfig(test_support::ReadmeExample("test-levels"), warnings, error);
    ASSERT_TRUE(testing) << error;
    EXPECT_TRUE(warnings.empty());
    EXPECT_TRUE(testing->testLevels);
}

TEST(ConfigTest, ReadsKnownKeysAndReportsUnknownOnes) {
    std::vector<std::string> warnings;
    std::string error;
    // "colour" is the one key here that the game does not know, and it must neither fail the file
    // nor stop the keys after it from being read. "move_hint" is false because its default is
    // true; a value equal to the default would not show that the key was read.
    auto config = app::ParseConfig(
        R"({"app_id": "ca-app", "test_ads": true, "remote_config_url": "https://example.invalid/ads.json",
            "colour": "blue", "leaderboard_id": "best-level", "test_levels": true, "http_timeout": 2.5,
            "video_channel_url": "https://video.example.invalid/c/keoburst", "move_hint": false,
            "leaderboard_url": "https://board.example.invalid"})",
        warnings, error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->appId, "ca-app");
    EXPECT_TRUE(config->testAds);
    EXPECT_TRUE(config->testLevels);
    EXPECT_EQ(config->leaderboardId, "best-level");
    EXPECT_EQ(config->videoChannelUrl, "https://video.example.invalid/c/keoburst");
    EXPECT_EQ(config->leaderboardUrl, "https://board.example.invalid");
    EXPECT_EQ(config->remoteConfigUrl, "https://example.invalid/ads.json");
    EXPECT_EQ(config->httpTimeout, 2.5f);
    // Not named in the file, so it keeps its default of 10 seconds; setting http_timeout does not
    // change it.
    EXPECT_EQ(config->httpConnectTimeout, 10.0f);
    EXPECT_FALSE(config->moveHint);
    // Fatal, because the next line reads the first element.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "unknown setting \"colour\" ignored");

    // Without the settings the game reports to its own board and shows no video button.
    auto defaults = app::ParseConfig("{}", warnings, error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->leaderboardId, "highest_level");
    EXPECT_EQ(defaults->videoChannelUrl, "");
    EXPECT_EQ(defaults->leaderboardUrl, "") << "no global leaderboard unless one is named";
    EXPECT_TRUE(defaults->moveHint) << "the move hint is on unless turned off";
}

TEST(ConfigTest, BadFilesAndValuesAreRejected) {
    // 65 546 levels deep once overflowed the stack; a long value was echoed whole.
    const std::string deep = R"({"app_id": )" + std::string(65546, '[') + std::string(65546, ']') + "}";
    // The expected echo of the long value. Its full text would be 2001 characters: 1000 ones, 999
    // commas and two brackets. The message keeps "[" and 38 times "1,", which is 77 characters,
    // and the "..." added in the table brings it to 80.
    std::string ones, shown = "[";
    // The comma goes before every element but the first, so the list has no trailing comma and
    // stays valid JSON. The case then fails on the kind of value and not on the syntax.
    for (int i = 0; i < 1000; ++i) ones += i ? ",1" : "1";
    for (int i = 0; i < 38; ++i) shown += "1,";
    const std::string longValue = R"({"app_id": [)" + ones + "]}";
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"{",
         "the settings file is not valid JSON: syntax error while parsing object key - unexpected end of input; "
         "expected string literal"},
        {R"({"app_id": "a", "app_id": "b"})",
         R"(the settings file repeats a key: "app_id" appears twice in the same object)"},
        {deep, "the settings file nests objects and arrays deeper than 64 levels"},
        {longValue, "setting \"app_id\" must be a text, got " + shown + "..."},
        {"[1, 2]", "the settings file must hold one JSON object"},
        {R"({"test_ads": "yes"})", "setting \"test_ads\" must be true or false, got \"yes\""},
        {R"({"banner_id": 7})", "setting \"banner_id\" must be a text, got 7"},
        {R"({"remote_config_url": "file:///etc/passwd"})",
         "setting \"remote_config_url\" must be an http:// or https:// address, got \"file:///etc/passwd\""},
        {R"({"leaderboard_id": ""})", "setting \"leaderboard_id\" must be a text that is not empty, got \"\""},
        {R"({"leaderboard_url": "ftp://board.example.invalid"})",
         "setting \"leaderboard_url\" must be an http:// or https:// address, got \"ftp://board.example.invalid\""},
        {R"({"video_channel_url": "javascript:void"})",
         "setting \"video_channel_url\" must be an http:// or https:// address, got \"javascript:void\""},
        // An address the opener would refuse is refused at start.
        {R"({"video_channel_url": "https://video.test/\u0001"})",
         R"(setting "video_channel_url" must be an http:// or https:// address, got "https://video.test/\u0001")"},
        {R"({"privacy_policy_url": "https://a.test/\u2028x"})",
         R"(setting "privacy_policy_url" must be an http:// or https:// address, got "https://a.test/\u2028x")"},
        {R"({"advert_server_url": "https://a.test/\u0085"})",
         R"(setting "advert_server_url" must be an http:// or https:// address, got "https://a.test/\u0085")"},
        {R"({"http_timeout": 0})", "setting \"http_timeout\" must be a number of seconds above 0, at most 600, got 0"},
        {R"({"http_connect_timeout": "5"})",
         "setting \"http_connect_timeout\" must be a number of seconds above 0, at most 600, got \"5\""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> warnings;
        std::string error;
        // Cuts the text to 80 characters, as the deep case alone would print over 131,000 brackets
        // on a failure.
        EXPECT_FALSE(app::ParseConfig(c.text, warnings, error)) << c.text.substr(0, 80);
        // The whole message must match, which also pins where a long value is cut.
        EXPECT_EQ(error, c.message);
    }
}

TEST(OptionsTest, ClockAndSizeValues) {
    // The result is the time of day in seconds, here 27005. The date must be a real one but does
    // not enter the result.
    EXPECT_EQ(app::ParseClock("2026-12-23T07:30:05"), 7 * 3600.0 + 30 * 60 + 5);
    EXPECT_EQ(app::ParseClock("2026-01-01T00:00:00"), 0.0);
    EXPECT_EQ(app::ParseClock("2028-02-29T10:00:00"), 10 * 3600.0);  // a leap year
    // 2000 divides by 400 and so has a 29 February; 1900 divides by 100 but not by 400 and is
    // refused below.
    EXPECT_EQ(app::ParseClock("2000-02-29T10:00:00"), 10 * 3600.0);
    // Covers a space in place of the T, hour 24, a missing date, an empty text, months 0 and 13,
    // day 0, and days that the month does not have in that year.
    for (const char* bad : {"2026-12-23 07:30:05", "2026-12-23T24:00:00", "2026-13-01T10:00:00", "07:30", "",
                            "2026-02-31T10:00:00", "2026-02-29T10:00:00", "1900-02-29T10:00:00", "2026-04-31T10:00:00",
                            "2026-00-10T10:00:00", "2026-01-00T10:00:00"})
        EXPECT_FALSE(app::ParseClock(bad)) << bad;

    int w = 0, h = 0;
    EXPECT_TRUE(app::ParseSize("600x1000", w, h));
    EXPECT_EQ(w, 600);
    EXPECT_EQ(h, 1000);
    // The first three lack a number and "600X1000" has a capital X. "10x10" and "99999x100" are
    // well formed and are refused for their numbers.
    for (const char* bad : {"600", "600x", "x1000", "10x10", "600X1000", "99999x100"})
        EXPECT_FALSE(app::ParseSize(bad, w, h)) << bad;
}

TEST(OptionsTest, RendererIsOneOfThreeKinds) {
    // Builds an argv as main would get it, with the program name first. The list is taken by value
    // because argv holds pointers into its strings: they must be writable and must outlive the
    // ParseOptions call. The pointers are collected only after the insert, which would otherwise
    // move the strings they point to.
    auto parse = [](std::vector<std::string> args, int& exitCode) {
        args.insert(args.begin(), "keoburst");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        return app::ParseOptions(static_cast<int>(argv.size()), argv.data(), exitCode);
    };
    // Starts at a value other than 2, so the 2 expected below must have been written by a parse.
    int exitCode = -1;
    EXPECT_EQ(parse({}, exitCode)->renderer, "auto");
    for (const char* kind : {"auto", "software", "accelerated"})
        EXPECT_EQ(parse({"--renderer", kind}, exitCode)->renderer, kind);
    testing::internal::CaptureStderr();
    // Not fatal, so that the capture started above is always ended by GetCapturedStderr; leaving
    // the test here would keep stderr captured.
    EXPECT_FALSE(parse({"--renderer", "opengl"}, exitCode));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(exitCode, 2);
    EXPECT_NE(err.find("--renderer must be auto, software or accelerated"), std::string::npos) << err;
}

}  // namespace

// The binary reads its data from ../share/keoburst beside it once that folder
// exists (installed, even when damaged), and from the build tree otherwise.
TEST(DataPathsTest, InstalledLayoutWinsOverTheBuildTree) {
    namespace fs = std::filesystem;
    const test_support::TempFolder temp("keoburst-paths");
    const fs::path root = temp.Path();
    fs::create_directories(root / "usr/bin");
    std::ofstream(root / "usr/bin/keoburst") << "";
    // These paths lie outside the temporary folder and need not exist: they are only handed back,
    // so a result equal to them shows that the fallback was taken.
    const app::DataPaths buildTree{"/src/assets", "/build/generated/sounds"};
    const std::string exe = (root / "usr/bin/keoburst").string();

    // The data folder is looked up from the program's own folder, so usr/bin and ../share/keoburst
    // lead to usr/share/keoburst. It does not exist yet, so the build tree's paths come back.
    app::DataPaths none = app::FindDataPaths(exe, "../share/keoburst", buildTree);
    EXPECT_EQ(none.assets, buildTree.assets);
    EXPECT_EQ(none.sounds, buildTree.sounds);

    // The folder is left empty. Its presence alone decides, so a damaged installation does not
    // quietly fall back to the build tree.
    fs::create_directories(root / "usr/share/keoburst");
    app::DataPaths installed = app::FindDataPaths(exe, "../share/keoburst", buildTree);
    EXPECT_EQ(installed.assets, (root / "usr/share/keoburst").string());
    // The sounds folder was never created, yet its path under the installed folder is returned,
    // and both paths come without the ".." of the lookup.
    EXPECT_EQ(installed.sounds, (root / "usr/share/keoburst/sounds").string());
}
