// End-to-end tests of the whole game loop from the map screen: first run,
// level buttons, playing and completing a level, failing one, the world map's
// scroll after "next", boosters, pause, the quit confirmation and sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "board/rules.h"
#include "e2e_harness.h"
#include "platform/math.h"
#include "support/readme_example.h"

namespace {

using namespace e2e;
using board::rules::GroupScore;

/// The loading view lasts 3 s; by this frame the main menu is shown.
constexpr std::int64_t kMenu = 200;
/// Top of the world map's scroll view, below its title bar (reference pixels).
constexpr float kMapViewTop = 76;

/// A device for the longer flows. They draw at a thumbnail size:
/// the game runs the same (input, picking and dumps are in reference
/// pixels), and the software renderer fills a 16th of the pixels, which
/// keeps replays of whole matches fast.
Game PlayingGame() { return Game(7, "2026-03-14T10:00:00", {"--size", "120x200"}); }

/// Frames of the way to level 1's shop after the loading view: the world
/// map (dumped), then the level button.
Script ToShop() {
    Script s;
    s.Press(kMenu, "GoMap").Dump(kMenu + 2).Press(kMenu + 10, "Level1");
    return s;
}

/// The quick way into a match of level 1: the back key skips the loading
/// view, then the world map (dumped at frame `kQuickMap`), the level button,
/// any `boosters`, and play.
constexpr std::int64_t kQuickMap = 5;
Script ToMatch(const std::vector<std::string>& boosters = {}) {
    Script s;
    s.Back(2).Press(4, "GoMap").Dump(kQuickMap).Press(8, "Level1");
    std::int64_t f = 10;
    for (const auto& b : boosters) s.Press(f++, b);
    s.Press(f + 2, "playButton");
    return s;
}

bool BoardReady(const Json& dump) {
    const Json& board = dump.at("board");
    if (board.is_null() || !board.at("click").get<bool>()) return false;
    const auto cells = Cells(dump);
    return cells.size() == 63 && std::all_of(cells.begin(), cells.end(), [](const Cell& c) { return c.AtRest(); });
}

/// The first frame after `script` (which ends with the play button) at which
/// the board stands ready for taps: 1.4 s to leave the map, 4.45 s to the
/// board, and up to 1.7 s for the first candies to fall in.
FoundFrame FirstReady(Game& game, const Script& script, const std::vector<std::string>& more = {}) {
    const std::int64_t from = script.LastFrame() + 84 + 267 + 60;
    auto found = FirstFrameWhere(game, script, from, from + 240, 5, BoardReady, more);
    if (!found) throw std::runtime_error("the board never stood ready after frame " + std::to_string(from));
    return *found;
}

/// The game's level set with level 1 replaced by `first`.
Json LevelSetWithFirst(const Json& first) {
    std::ifstream in(fs::path(AssetDir()) / "levels.json");
    std::stringstream text;
    text << in.rdbuf();
    Json set = Json::parse(text.str());
    set.at("levels").at(0) = first;
    return set;
}

/// The y of every shown level button, by level number (1-based; 0 unused).
std::vector<float> LevelTops(const Json& dump) {
    std::vector<float> tops(51, NAN);
    for (int n = 1; n <= 50; ++n)
        if (Shown(dump, "Level" + std::to_string(n))) tops[n] = RectOf(dump, "Level" + std::to_string(n)).y;
    return tops;
}

/// How far the world map has scrolled between two dumps: every level button
/// must have moved up by the same distance (a scroll, not a new layout).
float ScrolledBy(const Json& fresh, const Json& after) {
    const auto a = LevelTops(fresh), b = LevelTops(after);
    const float d = a[1] - b[1];
    for (int n = 2; n <= 50; ++n) EXPECT_NEAR(a[n] - b[n], d, 0.5f) << "Level" << n << " moved apart from Level1";
    return d;
}

/// The end of a match as the dumps of a run saw it: the first dumped frame
/// with the match over, the first with the verdict's sound (`verdict` names
/// it: the texts come a second later, once the panel's background is drawn),
/// and what the outcome sounds did from then on.
struct Ending {
    std::int64_t over = -1;
    std::int64_t verdict = -1;
    bool winHeard = false, failHeard = false;  ///< playing in some dump of the window
    bool failedShown = false;                  ///< the failed state's replay button was shown
};

Ending FindEnding(const GameRun& run, std::int64_t from, std::int64_t to, std::int64_t step,
                  const std::string& verdict) {
    Ending e;
    for (std::int64_t f = from; f <= to; f += step) {
        Json d = run.Dump(f);
        if (e.over < 0 && !d.at("board").is_null() && d.at("board").at("isGameOver").get<bool>()) e.over = f;
        if (e.verdict < 0 && d.at("sounds").at(verdict).at("playing").get<bool>()) e.verdict = f;
        e.winHeard = e.winHeard || d.at("sounds").at("win").at("playing").get<bool>();
        e.failHeard = e.failHeard || d.at("sounds").at("fail").at("playing").get<bool>();
        e.failedShown = e.failedShown || Shown(d, "ReplayWenFailed");
    }
    return e;
}

// --- first run -----------------------------------------------------------------------

// The first opening shows the loading view for 3 s, then the menu; the first
// run grants 5 gold and stores it with the first-run marker. A second process
// shows the loading view again and keeps the gold; a back key during the
// loading view opens the menu at once.
TEST(MapE2E, FirstRunShowsLoadingThenMenuAndGrantsGold) {
    Game game;
    Script script;
    script.Dump(1).Dump(170);
    for (std::int64_t f = 176; f <= 184; ++f) script.Dump(f);
    script.Dump(kMenu).Quit(kMenu);
    GameRun run = game.Play(script);
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();

    Json first = run.Dump(1);
    EXPECT_EQ(first.at("scene"), "Map");
    EXPECT_TRUE(Shown(first, "loading"));
    EXPECT_FALSE(Shown(first, "Menu"));
    EXPECT_FALSE(Shown(first, "worldMap"));
    // "score" is the advertising manager's, written as it starts.
    EXPECT_EQ(first.at("store"), (Json{{"Gold", 5}, {"THE_FIRST", 1}, {"score", 0}}));
    EXPECT_TRUE(Shown(run.Dump(170), "loading"));

    std::int64_t menuAt = -1;
    for (std::int64_t f = 176; f <= 184 && menuAt < 0; ++f)
        if (Shown(run.Dump(f), "Menu")) menuAt = f;
    EXPECT_NEAR(menuAt, 180, 1) << "the loading view lasts 3 s";

    Json menu = run.Dump(kMenu);
    EXPECT_FALSE(Shown(menu, "loading"));
    EXPECT_TRUE(Shown(menu, "GoMap"));
    EXPECT_EQ(TextOf(menu, "txtMyGold"), "5");
    EXPECT_EQ(menu.at("game_data").at("Gold"), 5);
    EXPECT_EQ(menu.at("game_data").at("FirstStart"), false);
    const Json& music = menu.at("sounds").at("mainmenu_morning");
    EXPECT_TRUE(music.at("playing").get<bool>() && music.at("looping").get<bool>()) << menu.at("sounds").dump();

    Script again;
    again.Dump(1).Back(30).Dump(30).Quit(30);
    GameRun second = game.Play(again);
    ASSERT_EQ(second.exitCode(), 0) << second.outcome.Describe();
    EXPECT_TRUE(Shown(second.Dump(1), "loading")) << "each run of the program opens on the loading view";
    EXPECT_EQ(second.Dump(1).at("store"), (Json{{"Gold", 5}, {"THE_FIRST", 1}, {"score", 0}}));
    Json early = second.Dump(30);
    EXPECT_TRUE(Shown(early, "Menu")) << "the back key skips the loading view";
    EXPECT_FALSE(Shown(early, "loading"));
    EXPECT_EQ(TextOf(early, "txtMyGold"), "5");
}

TEST(MapE2E, FreshStoreOpensLevelOneOnly) {
    Game game;
    Script script = ToShop();
    script.Quit(kMenu + 2);
    GameRun run = game.Play(script);
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();
    Json map = run.Dump(kMenu + 2);
    EXPECT_TRUE(Shown(map, "worldMap"));
    EXPECT_FALSE(Shown(map, "Menu"));
    EXPECT_TRUE(EnabledOf(map, "Level1"));
    std::vector<std::string> open;
    for (int n = 2; n <= 50; ++n)
        if (EnabledOf(map, "Level" + std::to_string(n))) open.push_back("Level" + std::to_string(n));
    EXPECT_TRUE(open.empty()) << "open on a fresh store: " << testing::PrintToString(open);
}

// The settings' test switch (the README's example of it) puts the map in test
// mode: every level button keeps the enabled state it was built with,
// whatever the saved progress.
TEST(MapE2E, TestLevelsSettingLeavesEveryLevelPressable) {
    Game game;
    const fs::path config = game.root() / "settings.json";
    std::ofstream(config) << test_support::ReadmeExample("test-levels");
    Script script = ToShop();
    script.Quit(kMenu + 2);
    GameRun run = game.Play(script, {"--config", config.string()});
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();
    Json map = run.Dump(kMenu + 2);
    EXPECT_EQ(map.at("game_data").at("TestGame"), true) << "test_levels did not reach the map screen";
    std::vector<std::string> locked;
    for (int n = 1; n <= 50; ++n)
        if (!EnabledOf(map, "Level" + std::to_string(n))) locked.push_back("Level" + std::to_string(n));
    EXPECT_TRUE(locked.empty()) << "locked in test mode: " << testing::PrintToString(locked);
}

// --- playing a level --------------------------------------------------------------------

// Level 1 (here a 60 s score level with a target of 500, whatever the shipped
// set asks), played from the map by replay until its target is met: the
// results panel shows it completed and saves it, "next" opens the world map
// scrolled a little, and a new process finds level 2 open and level 1's best
// score on its card.
TEST(MapE2E, CompletedLevelOpensTheNextAndSurvivesARestart) {
    Game game = PlayingGame();
    const fs::path assets =
        game.AssetsWithLevels(LevelSetWithFirst({{"level", 1}, {"mission", "score"}, {"target", 500}, {"time", 60}}));
    const std::vector<std::string> more = {"--assets", assets.string()};
    const Script prefix = ToMatch();
    const FoundFrame ready = FirstReady(game, prefix, more);
    ReplayResult played = PlayByReplay(
        game, prefix, ready, [](const Json& d) { return ScoreWithPending(d) >= 500; }, more);

    // The clock runs out 61.5 to 62.5 s after the board is built, some 1.8 s
    // before it stands ready; the results panel judges a second later. The
    // window of dumps covers that, and the last one is 2.5 s past the verdict.
    const std::int64_t from = ready.frame + 58 * 60, results = ready.frame + 65 * 60, step = 5;
    Script script = prefix;
    script.Append(played.taps);
    for (std::int64_t f = from; f <= results; f += step) script.Dump(f);
    script.Press(results + 1, "Next").Dump(results + 40).Quit(results + 40);
    GameRun run = game.Play(script, more, std::chrono::seconds(90));
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();

    const Ending end = FindEnding(run, from, results, step, "win");
    ASSERT_GT(end.over, from) << "the match was over before the window";
    ASSERT_GT(end.verdict, 0) << "never completed";
    EXPECT_NEAR(end.verdict - end.over, 60, step + 2) << "the panel judges one second after the end";
    EXPECT_TRUE(run.Dump(end.verdict).at("sounds").at("win").at("playing").get<bool>());
    EXPECT_FALSE(end.failHeard) << "the fail sound played for a met target";
    EXPECT_FALSE(end.failedShown) << "the panel showed failed before completed";
    EXPECT_GE(results - end.verdict, 150) << "the window ends too soon after the verdict for the sound check";

    Json over = run.Dump(results);
    const int score = over.at("game_data").at("Score").get<int>();
    EXPECT_GE(score, 500);
    EXPECT_TRUE(over.at("board").at("isGameOver").get<bool>());
    EXPECT_EQ(TextOf(over, "ThongBao"), "Level 1  completed");
    EXPECT_EQ(TextOf(over, "Score"), "Score\n" + std::to_string(score));
    EXPECT_EQ(TextsOf(over, "Target"), (std::vector<std::string>{"Target: 500", "Target\n500"}));
    EXPECT_TRUE(Shown(over, "ReplayWenWin"));
    EXPECT_TRUE(Shown(over, "Next"));
    EXPECT_FALSE(Shown(over, "WinPanel"));
    EXPECT_FALSE(over.at("sounds").at("win").at("playing").get<bool>())
        << "the 2-second win sound still plays 2.5 s after the verdict: it is restarted at every frame";
    const Json& store = over.at("store");
    EXPECT_EQ(store.value("LEVEL1", 0), 1);
    EXPECT_EQ(store.value("HIGH1", 0), score);
    EXPECT_EQ(store.value("BEST", 0), 1);
    EXPECT_EQ(store.value("Gold", -1), 5) << "no gold is awarded";

    Json next = run.Dump(results + 40);
    EXPECT_EQ(next.at("scene"), "Map");
    EXPECT_TRUE(Shown(next, "worldMap"));
    EXPECT_FALSE(Shown(next, "Menu"));
    EXPECT_FALSE(Shown(next, "loading"));
    EXPECT_EQ(next.at("game_data").at("NextLevel"), false);
    EXPECT_TRUE(EnabledOf(next, "Level2"));
    EXPECT_FALSE(EnabledOf(next, "Level3"));
    const float scrolled = ScrolledBy(run.Dump(kQuickMap), next);
    EXPECT_GT(scrolled, 0.0f) << "best level 1 moves the map off its top end";
    EXPECT_LT(scrolled, 100.0f) << "best level 1 moves the map only a little";

    Script restart = ToShop();
    restart.Quit(kMenu + 2);
    GameRun later = game.Play(restart, more);
    ASSERT_EQ(later.exitCode(), 0) << later.outcome.Describe();
    Json map = later.Dump(kMenu + 2);
    EXPECT_TRUE(EnabledOf(map, "Level1"));
    EXPECT_TRUE(EnabledOf(map, "Level2")) << "the completed level did not survive the restart";
    EXPECT_FALSE(EnabledOf(map, "Level3"));
    const auto highs = FindObjects(map, "High");
    ASSERT_FALSE(highs.empty());
    EXPECT_EQ(highs.front()->at("text"), std::to_string(score)) << "level 1's card shows its best score";
    EXPECT_EQ(highs[1]->at("text"), "-") << "level 2's card has no best score yet";
}

// A level that runs out of time fails and saves nothing; the results panel's
// back button opens the map screen on its main menu.
TEST(MapE2E, FailedLevelSavesNothingAndCancelOpensTheMenu) {
    Game game = PlayingGame();
    const fs::path assets =
        game.AssetsWithLevels(LevelSetWithFirst({{"level", 1}, {"mission", "score"}, {"target", 500}, {"time", 5}}));
    const std::vector<std::string> more = {"--assets", assets.string()};
    const Script prefix = ToMatch();
    const std::int64_t ready = FirstReady(game, prefix, more).frame;
    const std::int64_t from = ready + 3 * 60, results = ready + 10 * 60, step = 5;
    Script script = prefix;
    for (std::int64_t f = from; f <= results; f += step) script.Dump(f);
    script.Press(results + 1, "Cancel").Dump(results + 30).Quit(results + 30);
    GameRun run = game.Play(script, more);
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();

    const Ending end = FindEnding(run, from, results, step, "fail");
    ASSERT_GT(end.over, from);
    ASSERT_GT(end.verdict, 0) << "never failed";
    EXPECT_NEAR(end.verdict - end.over, 60, step + 2) << "the panel judges one second after the end";
    EXPECT_TRUE(run.Dump(end.verdict).at("sounds").at("fail").at("playing").get<bool>());
    EXPECT_FALSE(end.winHeard);
    EXPECT_GE(results - end.verdict, 120) << "the window ends too soon after the verdict for the sound check";

    Json over = run.Dump(results);
    EXPECT_EQ(TextOf(over, "ThongBao"), "Level 1  failed");
    EXPECT_TRUE(Shown(over, "ReplayWenFailed"));
    EXPECT_FALSE(Shown(over, "ReplayWenWin"));
    EXPECT_FALSE(Shown(over, "Next"));
    EXPECT_TRUE(Shown(over, "Cancel"));
    EXPECT_FALSE(over.at("sounds").at("fail").at("playing").get<bool>())
        << "the 1.5-second fail sound still plays 2 s after the verdict: it is restarted at every frame";
    for (const char* key : {"LEVEL1", "HIGH1", "BEST"}) EXPECT_FALSE(over.at("store").contains(key)) << key;

    Json menu = run.Dump(results + 30);
    EXPECT_EQ(menu.at("scene"), "Map");
    EXPECT_TRUE(Shown(menu, "Menu"));
    EXPECT_FALSE(Shown(menu, "worldMap"));
    EXPECT_FALSE(Shown(menu, "loading")) << "the loading view is for the first opening only";
    EXPECT_EQ(TextOf(menu, "txtMyGold"), "5");
    for (const char* key : {"LEVEL1", "HIGH1", "BEST"}) EXPECT_FALSE(menu.at("store").contains(key)) << key;
}

// A won level is kept by a quit at any moment of the results panel's first
// second, from the very frame step in which the clock ran out: a new start of
// the program finds it completed.
TEST(MapE2E, QuitInTheFirstSecondAfterTheClockKeepsTheWin) {
    Game game = PlayingGame();
    const std::vector<std::string> more = {
        "--assets",
        game.AssetsWithLevels(LevelSetWithFirst({{"level", 1}, {"mission", "score"}, {"target", 30}, {"time", 5}}))
            .string()};
    const Script prefix = ToMatch();
    const FoundFrame ready = FirstReady(game, prefix, more);
    const ReplayResult played = PlayByReplay(
        game, prefix, ready, [](const Json& d) { return ScoreWithPending(d) >= 30; }, more);
    Script match = prefix;
    match.Append(played.taps);
    const auto over = FirstFrameWhere(
        game, match, ready.frame + 4 * 60, ready.frame + 9 * 60, 1,
        [](const Json& d) { return !d.at("board").is_null() && d.at("board").at("isGameOver").get<bool>(); }, more);
    ASSERT_TRUE(over) << "the match never ended";
    const int total = ScoreWithPending(over->dump);

    for (const std::int64_t after : {0, 1, 30, 59}) {
        SCOPED_TRACE("quit " + std::to_string(after) + " frames after the clock ran out");
        Game player = PlayingGame();  // a fresh store, the same seed and clock
        Script quitting = match;
        quitting.Quit(over->frame + after);
        GameRun run = player.Play(quitting, more);
        ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();
        Script again;
        again.Dump(1).Quit(1);
        GameRun later = player.Play(again, more);
        ASSERT_EQ(later.exitCode(), 0) << later.outcome.Describe();
        const Json store = later.Dump(1).at("store");
        EXPECT_EQ(store.value("LEVEL1", 0), 1);
        EXPECT_EQ(store.value("HIGH1", 0), total);
        EXPECT_EQ(store.value("BEST", 0), 1);
    }
}

// "Next" opens the world map scrolled by the best level ever completed, not by
// the level just played: best 10, 25 and 60 scroll 0.2, 0.5 and the whole
// range (60 lies past the end, which the bar keeps at its end).
TEST(MapE2E, NextOpensTheWorldMapScrolledByTheBestLevel) {
    const Json levels = LevelSetWithFirst({{"level", 1}, {"mission", "score"}, {"target", 30}, {"time", 5}});
    // The taps are planned once: the saved best level changes nothing before
    // the results panel, so the same seed and script replay the same match.
    Game planner = PlayingGame();
    const std::vector<std::string> plannerAssets = {"--assets", planner.AssetsWithLevels(levels).string()};
    const Script prefix = ToMatch();
    const FoundFrame ready = FirstReady(planner, prefix, plannerAssets);
    ReplayResult played = PlayByReplay(
        planner, prefix, ready, [](const Json& d) { return ScoreWithPending(d) >= 30; }, plannerAssets);
    const std::int64_t results = ready.frame + 8 * 60 + 90;

    struct Seen {
        float scrolled;
        Json map;
    };
    std::map<int, Seen> seen;
    for (int best : {10, 25, 60}) {
        SCOPED_TRACE("best level " + std::to_string(best));
        Game game = PlayingGame();
        game.SeedStore({{"THE_FIRST", 1}, {"Gold", 5}, {"BEST", best}});
        const std::vector<std::string> more = {"--assets", game.AssetsWithLevels(levels).string()};
        Script script = prefix;
        script.Append(played.taps).Dump(results).Press(results + 1, "Next").Dump(results + 40).Quit(results + 40);
        GameRun run = game.Play(script, more);
        ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();
        Json over = run.Dump(results);
        ASSERT_EQ(TextOf(over, "ThongBao"), "Level 1  completed");
        EXPECT_EQ(over.at("store").value("BEST", 0), best) << "completing level 1 lowered the best level";
        Json map = run.Dump(results + 40);
        ASSERT_TRUE(Shown(map, "worldMap"));
        EXPECT_FALSE(Shown(map, "Menu"));
        seen[best] = {ScrolledBy(run.Dump(kQuickMap), map), map};
    }

    const float whole = seen[60].scrolled;
    ASSERT_GT(whole, 0.0f);
    EXPECT_NEAR(seen[10].scrolled / whole, 0.2f, 0.01f);
    EXPECT_NEAR(seen[25].scrolled / whole, 0.5f, 0.01f);

    // Best 25 opens on the middle of the road, best 60 on its far end.
    const Rect level25 = RectOf(seen[25].map, "Level25");
    EXPECT_GT(level25.CentreY(), kMapViewTop);
    EXPECT_LT(level25.CentreY(), platform::kReferenceFrame.height);
    EXPECT_LT(RectOf(seen[25].map, "Level1").y + 64, kMapViewTop) << "level 1 should be above the view";
    const Rect level50 = RectOf(seen[60].map, "Level50");
    EXPECT_GE(level50.y, kMapViewTop);
    EXPECT_LE(level50.y + level50.h, platform::kReferenceFrame.height)
        << "the last level is not in view at the end of the road";
}

// Opening the final level's shop and closing it marks nothing: level 1 won
// afterwards shows "completed" and saves its level, best score and BEST.
TEST(MapE2E, FinalLevelChosenThenClosedLeavesTheNextWinSaved) {
    const Json levels = LevelSetWithFirst({{"level", 1}, {"mission", "score"}, {"target", 30}, {"time", 5}});
    Game game = PlayingGame();
    game.SeedStore({{"THE_FIRST", 1}, {"Gold", 5}, {"LEVEL49", 49}});
    const std::vector<std::string> more = {"--assets", game.AssetsWithLevels(levels).string()};
    // The wheel takes the map to the end of the road and back, as a player would.
    Script prefix;
    prefix.Back(2).Press(4, "GoMap").Wheel(6, -60).Dump(8).Press(9, "Level50").Dump(10).Press(12, "close");
    prefix.Wheel(14, 60).Press(16, "Level1").Press(20, "playButton");
    const FoundFrame ready = FirstReady(game, prefix, more);
    ReplayResult played = PlayByReplay(
        game, prefix, ready, [](const Json& d) { return ScoreWithPending(d) >= 30; }, more);
    const std::int64_t results = ready.frame + 8 * 60 + 90;
    Script script = prefix;
    script.Append(played.taps).Dump(results).Quit(results);
    GameRun run = game.Play(script, more);
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();

    EXPECT_TRUE(EnabledOf(run.Dump(8), "Level50"));
    Json shop = run.Dump(10);
    EXPECT_EQ(TextOf(shop, "txtShopLevel"), "Level 50");
    EXPECT_FALSE(shop.at("store").contains("MyLevel")) << "choosing the final level marked the game as beaten";
    Json over = run.Dump(results);
    EXPECT_EQ(TextOf(over, "ThongBao"), "Level 1  completed");
    EXPECT_FALSE(Shown(over, "WinPanel"));
    const Json& store = over.at("store");
    EXPECT_FALSE(store.contains("MyLevel"));
    EXPECT_EQ(store.value("LEVEL1", 0), 1);
    EXPECT_GE(store.value("HIGH1", 0), 30);
    EXPECT_EQ(store.value("BEST", 0), 1);
}

// --- boosters ---------------------------------------------------------------------------

// Double score (3 gold) bought from 5 leaves 2; the 20-second booster (4) is
// then refused with the message, which clears after 2 s; the 10-second one
// (2) takes the last 2 gold exactly and closes the other time booster. The
// balance is stored, and a new process refuses a purchase with no gold.
TEST(MapE2E, BoosterBoughtWithExactlyEnoughGoldAndOneRefused) {
    Game game = PlayingGame();
    Script script = ToShop();
    const std::int64_t x2 = kMenu + 15, refused = kMenu + 20, exact = kMenu + 30;
    script.Dump(kMenu + 11).Press(x2, "BoosterX2").Dump(x2);
    script.Press(refused, "BoosterTime20").Dump(refused).Dump(refused + 110).Dump(refused + 125);
    script.Press(exact, "BoosterTime10").Dump(exact).Dump(exact + 1);
    script.Quit(refused + 125);
    GameRun run = game.Play(script);
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();

    Json shop = run.Dump(kMenu + 11);
    EXPECT_TRUE(Shown(shop, "Shop"));
    EXPECT_EQ(TextOf(shop, "info"), "");
    for (const char* b : {"BoosterX2", "BoosterTime10", "BoosterTime20", "playButton"})
        EXPECT_TRUE(EnabledOf(shop, b)) << b;

    Json bought = run.Dump(x2);
    EXPECT_EQ(bought.at("game_data").at("Gold"), 2);
    EXPECT_EQ(bought.at("store").at("Gold"), 2);
    EXPECT_EQ(bought.at("game_data").at("X2"), true);
    EXPECT_FALSE(EnabledOf(bought, "BoosterX2")) << "a bought booster closes";

    Json poor = run.Dump(refused);
    EXPECT_EQ(TextOf(poor, "info"), "You don't enough coin");
    EXPECT_EQ(poor.at("game_data").at("Gold"), 2);
    EXPECT_EQ(poor.at("store").at("Gold"), 2);
    EXPECT_EQ(poor.at("game_data").at("TimePlus"), 0);
    EXPECT_TRUE(EnabledOf(poor, "BoosterTime20"));

    Json last = run.Dump(exact);
    EXPECT_EQ(last.at("game_data").at("Gold"), 0);
    EXPECT_EQ(last.at("store").at("Gold"), 0);
    EXPECT_EQ(last.at("game_data").at("TimePlus"), 10);
    EXPECT_FALSE(EnabledOf(last, "BoosterTime10"));
    EXPECT_FALSE(EnabledOf(run.Dump(exact + 1), "BoosterTime20")) << "only one time booster per match";

    EXPECT_EQ(TextOf(run.Dump(refused + 110), "info"), "You don't enough coin") << "cleared before 2 s";
    EXPECT_EQ(TextOf(run.Dump(refused + 125), "info"), "") << "not cleared 2 s after the refusal";

    Script broke = ToShop();
    broke.Dump(kMenu - 5).Press(kMenu + 15, "BoosterX2").Dump(kMenu + 15).Quit(kMenu + 15);
    GameRun later = game.Play(broke);
    ASSERT_EQ(later.exitCode(), 0) << later.outcome.Describe();
    EXPECT_EQ(TextOf(later.Dump(kMenu - 5), "txtMyGold"), "0") << "the spent gold did not survive the restart";
    Json refusedLater = later.Dump(kMenu + 15);
    EXPECT_EQ(TextOf(refusedLater, "info"), "You don't enough coin");
    EXPECT_EQ(refusedLater.at("game_data").at("X2"), false);
    EXPECT_EQ(refusedLater.at("store").at("Gold"), 0);
}

// The double-score booster doubles the base score of the next match only; the
// pause panel (back key) and its menu button lead back to the map on the way,
// saving nothing, and the second match scores at base 10.
TEST(MapE2E, DoubleScoreServesOneMatchAndPauseMenuLeavesForTheMap) {
    Game game = PlayingGame();
    const Script prefix = ToMatch({"BoosterX2"});
    const FoundFrame ready = FirstReady(game, prefix);
    const std::vector<Cell> group = LargestRestingGroup(ready.dump);
    ASSERT_FALSE(group.empty());

    const std::int64_t tap = ready.frame + 1, pause = ready.frame + 10, menu = ready.frame + 12;
    const std::int64_t goMap = menu + 20, level = menu + 30, play = menu + 40;
    Script first = prefix;
    first.Tap(tap, group.front().screenX, group.front().screenY).Dump(tap);
    first.Back(pause).Dump(pause + 1).Press(menu, "menu").Dump(menu + 2);
    first.Press(goMap, "GoMap").Press(level, "Level1").Dump(level).Press(play, "playButton");

    const FoundFrame ready2 = FirstReady(game, first);
    const std::vector<Cell> group2 = LargestRestingGroup(ready2.dump);
    ASSERT_FALSE(group2.empty());

    Script script = first;
    script.Tap(ready2.frame + 1, group2.front().screenX, group2.front().screenY).Dump(ready2.frame + 1);
    script.Quit(ready2.frame + 1);
    GameRun run = game.Play(script);
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();

    Json doubled = run.Dump(tap);
    EXPECT_EQ(doubled.at("scene"), "MainGame");
    EXPECT_EQ(doubled.at("game_data").at("BaseScore"), 20);
    EXPECT_EQ(doubled.at("game_data").at("X2"), false) << "the booster is used up at the match start";
    EXPECT_EQ(ScoreWithPending(doubled), GroupScore(20, static_cast<int>(group.size())));

    Json paused = run.Dump(pause + 1);
    EXPECT_TRUE(paused.at("board").at("isPause").get<bool>());
    EXPECT_TRUE(Shown(paused, "PanelPause"));
    Json left = run.Dump(menu + 2);
    EXPECT_EQ(left.at("scene"), "Map");
    EXPECT_TRUE(Shown(left, "Menu")) << "the pause menu opens the map screen on its main menu";
    EXPECT_FALSE(Shown(left, "worldMap"));
    for (const char* key : {"LEVEL1", "HIGH1", "BEST"}) EXPECT_FALSE(left.at("store").contains(key)) << key;

    Json shopAgain = run.Dump(level);
    EXPECT_TRUE(EnabledOf(shopAgain, "BoosterX2")) << "the double-score booster is open again for the next match";

    Json plain = run.Dump(ready2.frame + 1);
    EXPECT_EQ(plain.at("scene"), "MainGame");
    EXPECT_FALSE(plain.at("board").at("isPause").get<bool>()) << "the new match starts unpaused";
    EXPECT_EQ(plain.at("game_data").at("BaseScore"), 10);
    EXPECT_EQ(ScoreWithPending(plain), GroupScore(10, static_cast<int>(group2.size())));
}

// --- main menu ---------------------------------------------------------------------------

// Back on the menu asks before quitting; "no" closes the question, a second
// back quits, and so does "yes". From the world map (shop open) the back key
// walks back: menu, question, quit. The program exits 0 before its script ends.
TEST(MapE2E, QuitConfirmation) {
    {
        SCOPED_TRACE("back, no, back, back");
        Game game = PlayingGame();
        Script script;
        script.Back(kMenu).Dump(kMenu).Press(kMenu + 5, "no").Dump(kMenu + 5);
        script.Back(kMenu + 10).Dump(kMenu + 10).Back(kMenu + 15).Dump(kMenu + 16).Dump(kMenu + 100).Quit(kMenu + 200);
        GameRun run = game.Play(script);
        EXPECT_EQ(run.exitCode(), 0) << run.outcome.Describe();
        Json asked = run.Dump(kMenu);
        EXPECT_TRUE(Shown(asked, "Quit"));
        EXPECT_TRUE(Shown(asked, "yes"));
        EXPECT_TRUE(Shown(asked, "no"));
        EXPECT_TRUE(Shown(asked, "Menu"));
        EXPECT_FALSE(Shown(run.Dump(kMenu + 5), "Quit"));
        EXPECT_TRUE(Shown(run.Dump(kMenu + 5), "Menu"));
        EXPECT_TRUE(Shown(run.Dump(kMenu + 10), "Quit")) << "the question comes back";
        EXPECT_FALSE(run.HasDump(kMenu + 16)) << "the program did not quit";
        EXPECT_FALSE(run.HasDump(kMenu + 100));
    }
    {
        SCOPED_TRACE("back, yes");
        Game game = PlayingGame();
        Script script;
        script.Back(kMenu).Press(kMenu + 5, "yes").Dump(kMenu + 6).Quit(kMenu + 200);
        GameRun run = game.Play(script);
        EXPECT_EQ(run.exitCode(), 0) << run.outcome.Describe();
        EXPECT_FALSE(run.HasDump(kMenu + 6)) << "yes did not quit";
    }
    {
        SCOPED_TRACE("from the world map with the shop open");
        Game game = PlayingGame();
        Script script = ToShop();
        script.Dump(kMenu + 11).Back(kMenu + 15).Dump(kMenu + 15).Back(kMenu + 20).Dump(kMenu + 20);
        script.Back(kMenu + 25).Dump(kMenu + 26).Quit(kMenu + 200);
        GameRun run = game.Play(script);
        EXPECT_EQ(run.exitCode(), 0) << run.outcome.Describe();
        EXPECT_TRUE(Shown(run.Dump(kMenu + 11), "Shop"));
        Json menu = run.Dump(kMenu + 15);
        EXPECT_FALSE(Shown(menu, "Shop")) << "the back key closes the shop";
        EXPECT_TRUE(Shown(menu, "Menu")) << "and opens the menu in the same frame";
        EXPECT_FALSE(Shown(menu, "worldMap"));
        EXPECT_FALSE(Shown(menu, "Quit"));
        EXPECT_TRUE(Shown(run.Dump(kMenu + 20), "Quit"));
        EXPECT_FALSE(run.HasDump(kMenu + 26));
        EXPECT_EQ(run.Dump(kMenu + 20).at("store").value("Gold", -1), 5);
    }
}

// --- sound ----------------------------------------------------------------------------------

bool AllMuted(const Json& dump, bool muted) {
    for (const auto& [clip, state] : dump.at("sounds").items())
        if (state.at("muted").get<bool>() != muted) return false;
    return !dump.at("sounds").empty();
}

// The sound switch mutes every source without stopping the music, unmutes on
// the second press, and a muted game stays muted on the board screen; a new
// run of the program starts with sound.
TEST(MapE2E, SoundSwitchMutesEverySource) {
    Game game = PlayingGame();
    Script script;
    script.Press(kMenu, "soundClick").Dump(kMenu).Press(kMenu + 5, "soundClick").Dump(kMenu + 5);
    script.Press(kMenu + 10, "soundClick").Dump(kMenu + 10);
    script.Press(kMenu + 20, "GoMap").Press(kMenu + 25, "Level1").Press(kMenu + 30, "playButton");
    script.Dump(kMenu + 30 + 84 + 120).Quit(kMenu + 30 + 84 + 120);
    GameRun run = game.Play(script);
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();

    Json muted = run.Dump(kMenu);
    EXPECT_EQ(muted.at("game_data").at("Mute"), true);
    EXPECT_TRUE(AllMuted(muted, true)) << muted.at("sounds").dump();
    EXPECT_TRUE(muted.at("sounds").at("mainmenu_morning").at("playing").get<bool>()) << "muting stops nothing";
    EXPECT_TRUE(LogHas(muted, "Falsesound"));

    Json unmuted = run.Dump(kMenu + 5);
    EXPECT_EQ(unmuted.at("game_data").at("Mute"), false);
    EXPECT_TRUE(AllMuted(unmuted, false)) << unmuted.at("sounds").dump();
    EXPECT_TRUE(LogHas(unmuted, "Truesound"));
    const auto& log = unmuted.at("log");
    auto at = [&](const char* line) { return std::find(log.begin(), log.end(), line) - log.begin(); };
    EXPECT_LT(at("Falsesound"), at("Truesound"));

    EXPECT_TRUE(AllMuted(run.Dump(kMenu + 10), true));
    Json board = run.Dump(kMenu + 30 + 84 + 120);
    EXPECT_EQ(board.at("scene"), "MainGame");
    const Json& music = board.at("sounds").at("background_morning");
    EXPECT_TRUE(music.at("playing").get<bool>()) << board.at("sounds").dump();
    EXPECT_TRUE(AllMuted(board, true)) << "the mute did not hold on the board screen: " << board.at("sounds").dump();

    Script fresh;
    fresh.Dump(60).Quit(60);
    GameRun next = game.Play(fresh);
    ASSERT_EQ(next.exitCode(), 0) << next.outcome.Describe();
    EXPECT_EQ(next.Dump(60).at("game_data").at("Mute"), false);
    EXPECT_TRUE(AllMuted(next.Dump(60), false));
}

// The menu music follows the local hour: night before 06:00 and from 19:00.
TEST(MapE2E, MenuMusicFollowsTheHour) {
    struct Case {
        const char* clock;
        const char* playing;
        const char* silent;
    };
    const Case cases[] = {
        {"2026-03-14T05:59:00", "mainmenu_night", "mainmenu_morning"},
        {"2026-03-14T06:00:00", "mainmenu_morning", "mainmenu_night"},
        {"2026-03-14T18:59:00", "mainmenu_morning", "mainmenu_night"},
        {"2026-03-14T19:00:00", "mainmenu_night", "mainmenu_morning"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        Game game(7, c.clock);
        Script script;
        script.Dump(45).Quit(45);
        GameRun run = game.Play(script);
        if (run.exitCode() != 0) {
            ADD_FAILURE() << run.outcome.Describe();
            continue;
        }
        const Json sounds = run.Dump(45).at("sounds");
        EXPECT_TRUE(sounds.at(c.playing).at("playing").get<bool>()) << sounds.dump();
        EXPECT_TRUE(sounds.at(c.playing).at("looping").get<bool>()) << sounds.dump();
        EXPECT_FALSE(sounds.at(c.silent).at("playing").get<bool>()) << sounds.dump();
    }
}

}  // namespace
