// End-to-end runs of the adverts: the banner keeps clear of every button and
// board cell on both screens, a full-screen advert covers a finished match
// until its close control, and the update notice comes from a remote record.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "e2e_harness.h"
#include "platform/adverts.h"
#include "platform/math.h"
#include "support/http_server.h"

namespace {

using namespace e2e;

// Each test plays a scripted run of the game with a settings file, then reads the JSON dumps taken
// at chosen frames. Settings writes that file and returns its path for --config, and the script
// schedules dumps, presses and the final quit by frame number. The exit code is asserted before
// the dumps are read, because a run that failed may not have written them. IntoTheBand measures a
// dump against kBandTop, the y at which the banner band begins; y grows downwards, so larger
// values lie inside the band.
constexpr float kBandTop = platform::kReferenceFrame.height - platform::kBannerBandHeight;

/// The settings file of a run, in the game's folder.
std::string Settings(const Game& game, const std::string& name, const Json& values) {
    const fs::path path = game.root() / name;
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before the path is handed to a run.
    std::ofstream(path) << values.dump();
    return path.string();
}

/// Every shown button and board cell of a dump that reaches into the banner
/// band. Level buttons of the world map are clipped by its view, which ends
/// above the band, so they cannot show or be pressed there.
std::vector<std::string> IntoTheBand(const Json& dump) {
    std::vector<std::string> out;
    for (const Json& o : dump.at("objects")) {
        if (!o.contains("rect")) continue;
        const std::string name = o.at("name");
        // (LockedTap is a locked level button's own.)
        if (name.rfind("Level", 0) == 0 || name == "LockedTap") continue;
        const float y = o.at("rect")[1], h = o.at("rect")[3];
        if (y + h > kBandTop) out.push_back(name);
    }
    if (dump.at("board").is_object())
        for (const Json& row : dump.at("board").at("cells"))
            for (const Json& cell : row)
                if (cell.is_object() && cell.at("screen").is_array() &&
                    cell.at("screen")[1].get<float>() + 24 > kBandTop)
                    out.push_back("cell " + cell.at("name").get<std::string>());
    return out;
}

TEST(AdsE2E, TheBannerCoversNoButtonOrCellOnEitherScreen) {
    Game game;
    const std::string config = Settings(game, "ads.json", {{"test_ads", true}, {"advert_load_seconds", 0.2}});
    Script map;
    map.Dump(400).Press(401, "GoMap").Dump(440).Press(441, "Level1").Dump(480).Back(481).Dump(520).Quit(521);
    GameRun run = game.Play(map, {"--config", config});
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();
    for (std::int64_t f : {400, 440, 480, 520}) {
        SCOPED_TRACE(f);
        Json dump = run.Dump(f);
        EXPECT_TRUE(dump.at("ads").at("banner").at("shown").get<bool>()) << dump.at("ads").dump();
        EXPECT_EQ(IntoTheBand(dump), std::vector<std::string>{});
    }
    EXPECT_TRUE(Shown(run.Dump(480), "Shop"));

    // A match of three seconds: during it, paused, and on the results panel.
    Script match;
    match.Dump(400).Back(401).Dump(420).Back(421).Press(900, "AdClose").Dump(1400).Quit(1401);
    GameRun board = game.Play(
        match, {"--config", config, "--level", R"({"level": 1, "mission": "score", "target": 500, "time": 3})"});
    ASSERT_EQ(board.exitCode(), 0) << board.outcome.Describe();
    Json running = board.Dump(400);
    ASSERT_TRUE(running.at("board").is_object());
    for (std::int64_t f : {400, 420, 1400}) EXPECT_EQ(IntoTheBand(board.Dump(f)), std::vector<std::string>{}) << f;
    EXPECT_TRUE(Shown(board.Dump(1400), "WatchVideo")) << "the results panel is up";
    EXPECT_TRUE(Shown(board.Dump(420), "PanelPause"));
}

TEST(AdsE2E, AFullScreenAdvertCoversTheFinishedMatchUntilClosed) {
    Game game;
    const std::string config = Settings(game, "ads.json", {{"test_ads", true}, {"advert_load_seconds", 0.2}});
    Script script;
    // Closed, the game steps on: the verdict a second after the end, the
    // panel's buttons once its background is drawn.
    script.Dump(900).Press(901, "AdClose").Dump(1040).Press(1041, "WatchVideo").Dump(1080).Quit(1081);
    GameRun run = game.Play(
        script, {"--config", config, "--level", R"({"level": 1, "mission": "score", "target": 500, "time": 3})"});
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();
    Json covered = run.Dump(900);
    EXPECT_TRUE(covered.at("ads").at("service").at("covers_game").get<bool>());
    EXPECT_TRUE(covered.at("ads").at("interstitial").at("showing").get<bool>());
    EXPECT_EQ(covered.at("store").value("Ads", -1), 1) << "the first match end shows an interstitial";
    Json after = run.Dump(1040);
    EXPECT_FALSE(after.at("ads").at("service").at("covers_game").get<bool>());
    EXPECT_GT(after.at("frame").get<std::int64_t>(), covered.at("frame").get<std::int64_t>())
        << "the game steps again once the advert is closed";
    EXPECT_TRUE(Shown(after, "WatchVideo"));
    Json video = run.Dump(1080);
    EXPECT_TRUE(video.at("ads").at("video").at("showing").get<bool>()) << video.at("ads").dump();
    EXPECT_EQ(IntoTheBand(after), std::vector<std::string>{});
}

TEST(AdsE2E, ARemoteRecordNamingAnotherVersionShowsTheUpdateNotice) {
    test_support::HttpServer server;
    server.server().Get("/record.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"GamecurrentVersionIs": "9.0", "Banner": "house-test-banner", "CurrentBtnNumber": 3})",
                        "application/json");
    });
    server.Start();
    Game game;
    const std::string config = Settings(
        game, "ads.json",
        {{"server_ad_units", true}, {"remote_config_url", server.Url("/record.json")}, {"advert_load_seconds", 0.2}});
    Script script;
    script.Dump(400).Press(401, "PopUpBtn").Dump(402).Press(403, "PopUpClose").Dump(404).Quit(405);
    GameRun run = game.Play(script, {"--config", config});
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();
    Json notice = run.Dump(400);
    EXPECT_TRUE(Shown(notice, "PopUpPanel"));
    EXPECT_EQ(TextOf(notice, "TitlePopUp"), "Update Now");
    EXPECT_EQ(notice.at("ads").at("popup").at("CurrentBtnNumber"), 0);
    EXPECT_EQ(notice.at("ads").at("ids").at("AppID"), "") << "the record had no AppId";
    EXPECT_EQ(run.Dump(402).at("ads").at("opened"), Json::array({"appstream://io.keoburst.KeoBurst"}));
    EXPECT_TRUE(Shown(run.Dump(402), "PopUpPanel")) << "the store page opens; the notice stays";
    EXPECT_FALSE(Shown(run.Dump(404), "PopUpPanel"));
}

}  // namespace
