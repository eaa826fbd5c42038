// End-to-end tests of the screenshot panel on both screens and of the
// leaderboard button: the capture against a shot of the same frame, the PNG a
// player finds in their pictures, and the board's table across restarts.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backends/sdl/sdl_image_decoder.h"
#include "e2e_harness.h"
#include "platform/display.h"
#include "platform/math.h"

namespace {

using namespace e2e;

constexpr std::int64_t kMenu = 200;  // the loading view is over

std::shared_ptr<const platform::RgbImage> ReadPng(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto image = platform::SdlImageDecoder().Decode(bytes, error);
    EXPECT_NE(image, nullptr) << path << ": " << error;
    return image;
}

std::vector<fs::path> KeptPictures(const Game& game) {
    std::vector<fs::path> out;
    const fs::path folder = game.home() / "Pictures" / "Keo Burst";
    if (fs::is_directory(folder))
        for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path());
    return out;
}

TEST(ShareE2E, CaptureMatchesItsFrameAndSharedPictureLandsInThePlayersPictures) {
    Game game;
    Script s;
    s.Press(kMenu, "ScreenShot").Shot(kMenu).Dump(kMenu + 1).Dump(kMenu + 61).Shot(kMenu + 61);
    s.Press(kMenu + 62, "facebookShare").Dump(kMenu + 62).Dump(kMenu + 63).Quit(kMenu + 64);
    GameRun run = game.Play(s);
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();

    const Json panel = run.Dump(kMenu + 1);
    EXPECT_EQ(panel.at("screenshot"),
              (Json{{"panel_shown", true},
                    {"buttons_shown", false},
                    {"capture_size", {platform::kReferenceFrame.width, platform::kReferenceFrame.height}}}));
    EXPECT_TRUE(Shown(panel, "panelScreenshot"));
    EXPECT_FALSE(Shown(panel, "facebookShare"));
    EXPECT_TRUE(run.Dump(kMenu + 61).at("screenshot").at("buttons_shown").get<bool>());

    const Json shared = run.Dump(kMenu + 62);
    EXPECT_EQ(shared.at("screenshot").at("panel_shown"), false);
    EXPECT_EQ(shared.at("screenshot").at("capture_size"),
              Json({platform::kReferenceFrame.width, platform::kReferenceFrame.height}))
        << "the capture stays";
    const auto kept = KeptPictures(game);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].filename().string().rfind("Keo Burst ", 0), 0u) << kept[0];
    EXPECT_EQ(kept[0].extension(), ".png");
    // Written off the frame loop; a headless run takes the answer in the next frame.
    EXPECT_EQ(shared.at("toast"), "");
    const Json answered = run.Dump(kMenu + 63);
    EXPECT_NE(answered.at("toast").get<std::string>().find(kept[0].filename().string()), std::string::npos)
        << answered.at("toast");

    // Pixel for pixel the frame the press was drawn in: without the panel,
    // which the shot a second later shows over it.
    const auto capture = ReadPng(kept[0]);
    const auto frame = ReadPng(run.ShotPath(kMenu));
    const auto withPanel = ReadPng(run.ShotPath(kMenu + 61));
    ASSERT_TRUE(capture && frame && withPanel);
    EXPECT_EQ(capture->width, frame->width);
    EXPECT_EQ(capture->height, frame->height);
    EXPECT_TRUE(capture->pixels == frame->pixels);
    EXPECT_FALSE(capture->pixels == withPanel->pixels);
}

TEST(ShareE2E, BoardScreenCapturesAndItsPanelKeepsTapsOffTheBoard) {
    Game game(7, "2026-03-14T10:00:00", {"--level", R"({"level": 1, "mission": "score", "target": 500, "time": 60})"});
    // The board stands ready well before frame 420; the capture button sits in the top bar.
    Script s;
    s.Dump(420).Press(421, "ScreenShot").Dump(423);
    Script look = s;
    look.Quit(424);
    GameRun probe = game.Try(look);
    ASSERT_EQ(probe.exitCode(), 0) << probe.outcome.Describe();
    const Json before = probe.Dump(420);
    ASSERT_FALSE(before.at("board").is_null());
    const auto group = LargestRestingGroup(before);
    ASSERT_FALSE(group.empty());
    const Json open = probe.Dump(423);
    EXPECT_TRUE(open.at("screenshot").at("panel_shown").get<bool>());

    // A tap on a group while the panel is open bursts nothing.
    Script tap = s;
    tap.Tap(424, group[0].screenX, group[0].screenY).Dump(440).Quit(441);
    GameRun run = game.Try(tap);
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();
    EXPECT_EQ(ScoreWithPending(run.Dump(440)), 0);
    EXPECT_EQ(Cells(run.Dump(440)).size(), 63u);
}

TEST(LeaderboardE2E, SecondPressReportsTheBestLevelAndTheTableSurvivesARestart) {
    Game game;
    game.SeedStore({{"THE_FIRST", 1}, {"Gold", 5}, {"LEVEL12", 12}, {"BEST", 12}});
    Script first;
    first.Press(kMenu, "Leaderboard")
        .Dump(kMenu + 2)
        .Press(kMenu + 4, "LeaderboardPost")
        .Dump(kMenu + 6)
        .Quit(kMenu + 7);
    GameRun run = game.Play(first);
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();
    const Json signedIn = run.Dump(kMenu + 2);
    EXPECT_TRUE(signedIn.at("leaderboard").at("signed_in").get<bool>());
    EXPECT_TRUE(signedIn.at("leaderboard").at("last_reported_score").is_null()) << "the first press only signs in";
    EXPECT_TRUE(LogHas(signedIn, "You've successfully logged in"));
    EXPECT_TRUE(Shown(signedIn, "txtNoEntries"));
    const Json reported = run.Dump(kMenu + 6);
    EXPECT_EQ(reported.at("leaderboard").at("last_reported_score"), 12);
    EXPECT_EQ(TextsOf(reported, "Level"), (std::vector<std::string>{"12"}));

    // A new session lists the board from the database before any report.
    Script again;
    again.Press(kMenu, "Leaderboard").Dump(kMenu + 1).Quit(kMenu + 2);
    GameRun later = game.Play(again);
    ASSERT_EQ(later.exitCode(), 0) << later.outcome.Describe();
    const Json listed = later.Dump(kMenu + 1);
    EXPECT_EQ(TextsOf(listed, "Level"), (std::vector<std::string>{"12"}));
    EXPECT_EQ(TextsOf(listed, "Player"), TextsOf(reported, "Player"));
    EXPECT_TRUE(listed.at("leaderboard").at("last_reported_score").is_null());
}

}  // namespace
