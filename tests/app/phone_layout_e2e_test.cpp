// End-to-end runs at a phone's shapes: every control a player meets takes a
// thumb and every text reads on a small phone, the world map has a way back,
// and the screen around the game's frame shows the game's art, not black.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backends/sdl/sdl_image_decoder.h"
#include "e2e_harness.h"
#include "platform/display.h"
#include "platform/math.h"
#include "support/http_server.h"

namespace {

using namespace e2e;

// At 360x640 CSS pixels the 480x800 frame is drawn at 0.75: a thumb's 44 CSS
// pixels are about 59 reference pixels, 12 CSS pixels of text 16.
constexpr float kCssPerReference = 360.0f / platform::kReferenceFrame.width;
constexpr float kThumbCss = 44;
constexpr float kTextCss = 12;
const std::vector<std::string> kSmallPhone = {"--size", "360x640"};

std::string Settings(const Game& game, const std::string& name, const Json& values) {
    const fs::path path = game.root() / name;
    std::ofstream(path) << values.dump();
    return path.string();
}

/// What a dump shows that is too small for a phone: buttons whose touch area
/// is under a thumb's size, texts under the readable size.
std::vector<std::string> TooSmall(const Json& dump) {
    std::vector<std::string> out;
    for (const char* list : {"objects", "advert_objects"}) {
        for (const Json& o : dump.at(list)) {
            const std::string name = o.at("name");
            if (o.contains("rect") && o.value("visible", true)) {
                const float w = o.at("rect")[2].get<float>() * kCssPerReference;
                const float h = o.at("rect")[3].get<float>() * kCssPerReference;
                if (w < kThumbCss || h < kThumbCss)
                    out.push_back("button " + name + " " + std::to_string(w) + "x" + std::to_string(h) + " CSS px");
            }
            if (o.contains("text") && !o.contains("font_size")) out.push_back("text " + name + " without its size");
            if (o.contains("font_size") && !o.at("text").get<std::string>().empty()) {
                const float size = o.at("font_size").get<float>() * kCssPerReference;
                if (size < kTextCss) out.push_back("text " + name + " at " + std::to_string(size) + " CSS px");
            }
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

/// Checks each listed dump of a run, naming the screen it shows.
void ExpectThumbSized(const GameRun& run, const std::vector<std::pair<std::int64_t, std::string>>& screens) {
    for (const auto& [frame, screen] : screens) {
        SCOPED_TRACE(screen + " (frame " + std::to_string(frame) + ")");
        EXPECT_EQ(TooSmall(run.Dump(frame)), std::vector<std::string>{});
    }
}

TEST(PhoneLayoutE2E, EveryControlTakesAThumbAndEveryTextReadsOnASmallPhone) {
    Game game;
    const std::string ads = Settings(game, "ads.json", {{"test_ads", true}, {"advert_load_seconds", 0.2}});

    // The map screen: every view and panel, adverts loaded (a banner shows).
    Script map;
    map.Dump(60).Dump(400);
    map.Back(401).Dump(402).Press(403, "no");
    map.Press(410, "Leaderboard").Dump(420).Press(421, "LeaderboardClose");
    map.Press(430, "ScreenShot").Dump(500).Press(501, "cancel");
    map.Press(510, "GoMap").Dump(520).Press(521, "Level1").Dump(540);
    map.Press(541, "close").Drag(560, 240, 600, 240, 200, 30).Dump(640).Quit(641);
    std::vector<std::string> mapArgs = kSmallPhone;
    mapArgs.insert(mapArgs.end(), {"--config", ads});
    GameRun mapRun = game.Play(map, mapArgs);
    ASSERT_EQ(mapRun.exitCode(), 0) << mapRun.outcome.Describe();
    ASSERT_TRUE(Shown(mapRun.Dump(540), "Shop"));
    ExpectThumbSized(mapRun, {{60, "loading view"},
                              {400, "main menu"},
                              {402, "quit confirmation"},
                              {420, "leaderboard panel"},
                              {500, "screenshot panel"},
                              {520, "world map"},
                              {540, "shop"},
                              {640, "world map scrolled"}});

    // A short match: countdown, board, pause, the board's screenshot panel,
    // the results panel, the full-screen advert over it.
    Script match;
    match.Dump(60).Dump(300).Press(301, "PauseControl").Dump(310).Press(311, "resume");
    match.Press(320, "ScreenShot").Dump(390).Press(391, "cancel");
    match.Dump(900).Press(901, "AdClose").Dump(960).Quit(961);
    std::vector<std::string> matchArgs = mapArgs;
    matchArgs.insert(matchArgs.end(), {"--level", R"({"level": 1, "mission": "score", "target": 500, "time": 6})"});
    GameRun matchRun = game.Play(match, matchArgs);
    ASSERT_EQ(matchRun.exitCode(), 0) << matchRun.outcome.Describe();
    ASSERT_TRUE(matchRun.Dump(900).at("ads").at("interstitial").at("showing").get<bool>());
    ExpectThumbSized(matchRun, {{60, "countdown"},
                                {300, "board"},
                                {310, "pause panel"},
                                {390, "board's screenshot panel"},
                                {900, "full-screen advert"},
                                {960, "results panel"}});

    // The final win panel: one group burst meets the target.
    game.SeedStore({{"MyLevel", 100}});
    std::vector<std::string> winArgs = kSmallPhone;
    winArgs.insert(winArgs.end(), {"--level", R"({"level": 50, "mission": "score", "target": 1, "time": 6})"});
    Script look;
    look.Dump(330).Quit(331);
    const std::vector<Cell> group = LargestRestingGroup(game.Try(look, winArgs).Dump(330));
    ASSERT_FALSE(group.empty());
    Script win;
    win.Tap(331, group[0].screenX, group[0].screenY).Dump(800).Quit(801);
    GameRun winRun = game.Play(win, winArgs);
    ASSERT_EQ(winRun.exitCode(), 0) << winRun.outcome.Describe();
    ASSERT_TRUE(Shown(winRun.Dump(800), "WinPanel"));
    ExpectThumbSized(winRun, {{800, "win panel"}});
}

TEST(PhoneLayoutE2E, TheUpdateNoticeTakesAThumbToo) {
    test_support::HttpServer server;
    server.server().Get("/record.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"GamecurrentVersionIs": "9.0", "CurrentBtnNumber": 3})", "application/json");
    });
    server.Start();
    Game game;
    const std::string config = Settings(
        game, "ads.json",
        {{"server_ad_units", true}, {"remote_config_url", server.Url("/record.json")}, {"advert_load_seconds", 0.2}});
    Script script;
    script.Dump(400).Quit(401);
    std::vector<std::string> args = kSmallPhone;
    args.insert(args.end(), {"--config", config});
    GameRun run = game.Play(script, args);
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();
    ASSERT_TRUE(Shown(run.Dump(400), "PopUpPanel"));
    ExpectThumbSized(run, {{400, "update notice"}});
}

TEST(PhoneLayoutE2E, TheWorldMapsBackControlLeadsToTheMainMenu) {
    Game game;
    Script s;
    s.Press(400, "GoMap").Dump(401).Press(402, "MapBack").Dump(403);
    s.Press(404, "GoMap").Press(405, "Level1").Dump(406).Back(407).Dump(408).Quit(409);
    GameRun run = game.Play(s, kSmallPhone);
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();
    const Json onMap = run.Dump(401);
    ASSERT_TRUE(Shown(onMap, "worldMap"));
    EXPECT_TRUE(FindObject(onMap, "MapBack")->at("visible").get<bool>());
    const Json back = run.Dump(403);
    EXPECT_TRUE(Shown(back, "Menu"));
    EXPECT_FALSE(Shown(back, "worldMap"));
    EXPECT_FALSE(Shown(back, "Quit"));
    // Under the shop the control is covered; the back key still closes both.
    EXPECT_TRUE(Shown(run.Dump(406), "Shop"));
    EXPECT_TRUE(Shown(run.Dump(408), "Menu"));
}

std::shared_ptr<const platform::RgbImage> ReadPng(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto image = platform::SdlImageDecoder().Decode(bytes, error);
    EXPECT_NE(image, nullptr) << path << ": " << error;
    return image;
}

/// The share of the pixels of `image` inside an area (x, y, w, h), probed at
/// a 7-pixel pitch, that are near black, as the bars around the frame were.
/// Art has a dark outline here and there, not a dark area.
float DarkShare(const platform::RgbImage& image, int x0, int y0, int w, int h) {
    int dark = 0, all = 0;
    for (int y = y0; y < y0 + h; y += 7) {
        for (int x = x0; x < x0 + w; x += 7, ++all) {
            const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 3;
            if (image.pixels[i] + image.pixels[i + 1] + image.pixels[i + 2] < 3 * 40) ++dark;
        }
    }
    return static_cast<float>(dark) / static_cast<float>(all);
}

// Around the 480:800 frame a phone's screen shows the screen's own art: above
// and below it on a tall phone, beside it in landscape.
TEST(PhoneLayoutE2E, TheScreenAroundTheFrameShowsTheGamesArtNotBlack) {
    struct Area {
        int x, y, w, h;
    };
    struct Shape {
        const char* size;
        int w, h;
        Area around[2];
    };
    // 390x844: the frame is 390x650 at y 97; 844x390: 234x390 at x 305.
    const Shape shapes[] = {{"390x844", 390, 844, {{0, 0, 390, 96}, {0, 748, 390, 96}}},
                            {"844x390", 844, 390, {{0, 0, 304, 390}, {540, 0, 304, 390}}}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.size);
        Game game;
        Script screens;
        screens.Shot(60).Shot(400).Press(401, "GoMap").Shot(420).Press(421, "Level1").Shot(440).Quit(441);
        GameRun run = game.Play(screens, {"--size", shape.size});
        ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();
        Script board;
        board.Shot(300).Quit(301);
        GameRun match = game.Play(
            board, {"--size", shape.size, "--level", R"({"level": 1, "mission": "score", "target": 500, "time": 60})"});
        ASSERT_EQ(match.exitCode(), 0) << match.outcome.Describe();
        const std::pair<const GameRun*, std::int64_t> shots[] = {
            {&run, 60}, {&run, 400}, {&run, 420}, {&run, 440}, {&match, 300}};
        const char* names[] = {"loading view", "main menu", "world map", "shop", "board"};
        for (std::size_t i = 0; i < std::size(shots); ++i) {
            SCOPED_TRACE(names[i]);
            const auto image = ReadPng(shots[i].first->ShotPath(shots[i].second));
            ASSERT_TRUE(image);
            ASSERT_EQ(image->width, shape.w);
            ASSERT_EQ(image->height, shape.h);
            // The shop's veil dims the map's meadow, which stays far from black.
            for (const Area& a : shape.around)
                EXPECT_LT(DarkShare(*image, a.x, a.y, a.w, a.h), 0.05f) << a.x << "," << a.y;
        }
    }
}

}  // namespace
