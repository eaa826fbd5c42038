// End-to-end tests of the board screen on its own (--scene MainGame --level):
// the start sequence, taps and the score table, collection counts, the end of
// a match with its advert counter, and pausing.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "board/rules.h"
#include "e2e_harness.h"

namespace {

using namespace e2e;
using board::rules::GroupScore;

constexpr const char* kScoreLevel = R"({"level": 1, "mission": "score", "target": 500, "time": 60})";
constexpr const char* kCollectionLevel =
    R"({"level": 3, "mission": "collection", "collect": [{"kind": "DAU", "count": 20}, {"kind": "OT", "count": 15}], "time": 60})";
constexpr const char* kShortLevel = R"({"level": 2, "mission": "score", "target": 500, "time": 5})";

/// Frame of the board's creation: the 1.45 s opening wait plus the 3 s countdown.
constexpr std::int64_t kBoardFrame = 267;
/// A frame by which every candy of the first board has fallen into its cell.
constexpr std::int64_t kSettledFrame = 400;

/// A device that opens the board screen on `level`. Unless `fullSize`, it
/// draws at a thumbnail size: the game runs the same (input, picking and
/// dumps are in reference pixels) and the software renderer has a 16th of the
/// pixels to fill.
Game BoardGame(const char* level, std::uint64_t seed = 7, bool fullSize = false) {
    std::vector<std::string> args{"--scene", "MainGame", "--level", level};
    if (!fullSize) args.insert(args.end(), {"--size", "120x200"});
    return Game(seed, "2026-03-14T10:00:00", std::move(args));
}

/// The board once its first candies have come to rest, before any tap.
Json SettledBoard(Game& game) {
    Script look;
    look.Dump(kSettledFrame).Quit(kSettledFrame);
    return game.Try(look).Dump(kSettledFrame);
}

/// A candy whose group is too small to remove.
std::optional<Cell> RefusedCandy(const Json& dump) {
    for (auto& g : Groups(dump))
        if (g.size() < 3 && g.front().AtRest()) return g.front();
    return std::nullopt;
}

/// Frames the score ticker needs for `points`: one tick of 10 at most every
/// 0.05 s plus two frames.
std::int64_t TickFrames(int points) { return (points / 10) * 5 + 2; }

std::vector<std::string> BoardSignature(const Json& dump) {
    std::vector<std::string> out;
    for (const Cell& c : Cells(dump)) out.push_back(c.name + "=" + c.type);
    return out;
}

TEST(BoardE2E, MalformedLevelIsRefusedBeforeAnythingStarts) {
    const std::vector<std::string> bad = {
        "nope",
        "{}",
        "[1, 2]",
        R"({"level": 1, "mission": "score", "time": 60})",
        R"({"level": 1, "mission": "race", "target": 500, "time": 60})",
        R"({"level": 0, "mission": "score", "target": 500, "time": 60})",
        R"({"level": 1, "mission": "score", "target": 500, "time": -5})",
        R"({"level": 1, "mission": "score", "target": 500, "time": 60, "speed": 2})",
        R"({"level": 1, "mission": "score", "target": "lots", "time": 60})",
        R"({"level": 1, "mission": "collection", "collect": [], "time": 60})",
        R"({"level": 1, "mission": "collection", "collect": [{"kind": "KIWI", "count": 3}], "time": 60})",
        R"({"level": 1, "mission": "collection", "collect": [{"kind": "DAU", "count": 3}, {"kind": "OT", "count": 3}, {"kind": "TAO", "count": 3}], "time": 60})",
    };
    for (const std::string& level : bad) {
        SCOPED_TRACE(level);
        Game game;
        Script script;
        script.Dump(0).Quit(5);
        GameRun run = game.Play(script, {"--scene", "MainGame", "--level", level});
        EXPECT_EQ(run.exitCode(), 2) << run.outcome.Describe();
        EXPECT_EQ(run.outcome.StderrLines().size(), 1u) << run.outcome.Describe();
        EXPECT_NE(run.outcome.stderrText.find("--level"), std::string::npos) << run.outcome.Describe();
        EXPECT_FALSE(run.HasDump(0));
        EXPECT_FALSE(fs::exists(game.dataDir)) << "the data folder was made before the level was checked";
    }
}

// The grey cover during the opening wait, then 3, 2, 1 a second each, then
// the board of 63 candies named after their cells, the clock and the target.
TEST(BoardE2E, CountdownThenBoardOf63Candies) {
    Game game = BoardGame(kScoreLevel, 7, true);
    Script script;
    script.Dump(60);
    for (std::int64_t f = 84; f <= 92; ++f) script.Dump(f);
    for (std::int64_t f = 143; f <= 151; ++f) script.Dump(f);
    for (std::int64_t f = 203; f <= 211; ++f) script.Dump(f);
    for (std::int64_t f = kBoardFrame - 6; f <= kBoardFrame + 6; ++f) script.Dump(f);
    script.Dump(300).Quit(300);
    GameRun run = game.Play(script);
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();

    Json wait = run.Dump(60);
    EXPECT_EQ(wait.at("scene"), "MainGame");
    EXPECT_TRUE(Shown(wait, "panelGray"));
    EXPECT_EQ(TextOf(wait, "txtStart"), "");
    EXPECT_TRUE(wait.at("board").is_null());
    EXPECT_FALSE(Shown(wait, "Target")) << "the target waits for the board";

    // The first frame at which each text is on screen, within two frames of
    // 1.45 s, 2.45 s and 3.45 s.
    auto firstWith = [&](std::int64_t from, std::int64_t to, const std::string& text) -> std::int64_t {
        for (std::int64_t f = from; f <= to; ++f)
            if (TextOf(run.Dump(f), "txtStart") == text) return f;
        return -1;
    };
    const std::int64_t three = firstWith(84, 92, "3");
    const std::int64_t two = firstWith(143, 151, "2");
    const std::int64_t one = firstWith(203, 211, "1");
    EXPECT_NEAR(three, 87, 2);
    EXPECT_NEAR(two, 147, 2);
    EXPECT_NEAR(one, 207, 2);
    EXPECT_FALSE(Shown(run.Dump(92), "panelGray")) << "the cover stays after the opening wait";

    std::int64_t built = -1;
    for (std::int64_t f = kBoardFrame - 6; f <= kBoardFrame + 6 && built < 0; ++f)
        if (!run.Dump(f).at("board").is_null()) built = f;
    EXPECT_NEAR(built, kBoardFrame, 2) << "the board comes 4.45 s after the start";
    ASSERT_GE(built, 0);
    EXPECT_EQ(TextOf(run.Dump(built - 1), "txtStart"), "1") << "0 is never shown";
    EXPECT_EQ(TextOf(run.Dump(built), "txtStart"), "");

    Json board = run.Dump(built + 1);  // the controller builds the board before its first frame step
    const Json& cells = board.at("board").at("cells");
    ASSERT_EQ(cells.size(), 9u);
    int count = 0;
    for (std::size_t r = 0; r < cells.size(); ++r) {
        ASSERT_EQ(cells[r].size(), 7u);
        for (std::size_t c = 0; c < cells[r].size(); ++c) {
            ASSERT_FALSE(cells[r][c].is_null()) << "cell " << r << "," << c << " is empty";
            EXPECT_EQ(cells[r][c].at("name"), "dau " + std::to_string(r) + "_" + std::to_string(c));
            ++count;
        }
    }
    EXPECT_EQ(count, 63);

    Json running = run.Dump(300);
    EXPECT_EQ(TextOf(running, "Target"), "Target: 500");
    EXPECT_EQ(TextOf(running, "Timer"), "60");
    EXPECT_EQ(running.at("board").at("timeplay"), 60);
    EXPECT_EQ(running.at("game_data").at("BaseScore"), 10);
    EXPECT_FALSE(Shown(running, "Keo1"));
    EXPECT_FALSE(Shown(running, "Keo2"));
    const Json& music = running.at("sounds").at("background_morning");
    EXPECT_TRUE(music.at("playing").get<bool>() && music.at("looping").get<bool>()) << running.at("sounds").dump();
}

// The run is a function of seed and script, whatever the drawing size: the
// replay the other tests rely on. Another seed gives another board.
TEST(BoardE2E, SameSeedAndScriptReplayTheSameBoard) {
    Script script;
    script.Dump(kSettledFrame).Quit(kSettledFrame);
    Game first = BoardGame(kScoreLevel, 11, true), second = BoardGame(kScoreLevel, 11),
         other = BoardGame(kScoreLevel, 12);
    Json a = first.Play(script).Dump(kSettledFrame);
    Json b = second.Play(script).Dump(kSettledFrame);
    const auto c = BoardSignature(other.Play(script).Dump(kSettledFrame));
    ASSERT_EQ(Cells(a).size(), 63u);
    EXPECT_EQ(BoardSignature(a), BoardSignature(b));
    EXPECT_EQ(a.at("board"), b.at("board")) << "positions or tap pixels depend on the drawing size";
    EXPECT_NE(BoardSignature(a), c);
}

// A refused tap changes nothing; a removal reaches GameData.Score by the
// score table through the ticker, and the board fills up again.
TEST(BoardE2E, TapOnAGroupScoresByTheTableAndARefusedTapChangesNothing) {
    Game game = BoardGame(kScoreLevel);
    Json settled = SettledBoard(game);
    const std::vector<Cell> group = LargestRestingGroup(settled);
    const std::optional<Cell> lone = RefusedCandy(settled);
    ASSERT_FALSE(group.empty()) << "no group of three on the board";
    ASSERT_TRUE(lone);

    const std::int64_t refusedAt = kSettledFrame + 1, tapAt = kSettledFrame + 10;
    const int points = GroupScore(10, static_cast<int>(group.size()));
    const std::int64_t counted = tapAt + TickFrames(points) + 2;
    Script script;
    script.Tap(refusedAt, lone->screenX, lone->screenY).Dump(refusedAt + 2);
    script.Tap(tapAt, group.front().screenX, group.front().screenY).Dump(tapAt).Dump(counted).Dump(tapAt + 90);
    script.Quit(tapAt + 90);
    GameRun run = game.Play(script);
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();

    Json refused = run.Dump(refusedAt + 2);
    EXPECT_EQ(ScoreWithPending(refused), 0);
    EXPECT_EQ(refused.at("board").at("click"), true);
    EXPECT_EQ(BoardSignature(refused), BoardSignature(settled)) << "a refused tap moved candies";

    Json removed = run.Dump(tapAt);
    EXPECT_EQ(ScoreWithPending(removed), points) << "a group of " << group.size();
    EXPECT_EQ(removed.at("board").at("click"), false) << "taps are blocked during the removal";
    for (const Cell& c : group)
        EXPECT_TRUE(removed.at("board").at("cells")[c.row][c.column].is_null())
            << "cell " << c.row << "," << c.column << " of the group still holds a candy";

    Json ticked = run.Dump(counted);
    EXPECT_EQ(ticked.at("game_data").at("Score"), points) << "the ticker has not counted every point";
    EXPECT_EQ(ticked.at("board").at("Score"), 0);
    EXPECT_EQ(TextOf(ticked, "txtScore"), "Score " + std::to_string(points));
    EXPECT_EQ(ticked.at("game_data").at("NumKeo1"), 0) << "a score mission counts no candies";

    Json refilled = run.Dump(tapAt + 90);
    EXPECT_EQ(Cells(refilled).size(), 63u);
    EXPECT_EQ(refilled.at("board").at("click"), true);
}

// Two removals in quick succession: the second adds to the points the ticker
// has not yet counted, so every point of both reaches the score.
TEST(BoardE2E, QuickSecondRemovalKeepsThePendingPoints) {
    // Two resting groups in separate columns, so that the first removal leaves
    // the second in place; the larger goes first, so that its points are still
    // being counted when the second lands. Most boards have such a pair.
    auto columns = [](const std::vector<Cell>& g) {
        std::set<int> out;
        for (const Cell& c : g) out.insert(c.column);
        return out;
    };
    auto pairOn = [&](const Json& dump) -> std::optional<std::pair<std::vector<Cell>, std::vector<Cell>>> {
        std::vector<std::vector<Cell>> groups;
        for (auto& g : Groups(dump))
            if (g.size() >= 3 && std::all_of(g.begin(), g.end(), [](const Cell& c) { return c.AtRest(); }))
                groups.push_back(g);
        std::stable_sort(groups.begin(), groups.end(), [](auto& a, auto& b) { return a.size() > b.size(); });
        for (std::size_t i = 0; i < groups.size() && groups[i].size() >= 4; ++i)
            for (std::size_t j = i + 1; j < groups.size(); ++j) {
                auto a = columns(groups[i]), b = columns(groups[j]);
                if (*a.rbegin() < *b.begin() || *b.rbegin() < *a.begin()) return std::make_pair(groups[i], groups[j]);
            }
        return std::nullopt;
    };

    for (std::uint64_t seed = 7; seed < 17; ++seed) {
        Game game = BoardGame(kScoreLevel, seed);
        const auto pair = pairOn(SettledBoard(game));
        if (!pair) continue;
        const auto& [first, second] = *pair;
        SCOPED_TRACE("seed " + std::to_string(seed) + ": groups of " + std::to_string(first.size()) + " and " +
                     std::to_string(second.size()));

        // The second tap comes as soon as taps are accepted again (0.15 s
        // after a removal, 0.3 s after a combo).
        const int points =
            GroupScore(10, static_cast<int>(first.size())) + GroupScore(10, static_cast<int>(second.size()));
        const std::int64_t a = kSettledFrame + 1, b = a + (first.size() >= 6 ? 19 : 10);
        const std::int64_t counted = b + TickFrames(points) + 10;
        Script script;
        script.Tap(a, first.front().screenX, first.front().screenY);
        script.Tap(b, second.front().screenX, second.front().screenY).Dump(b).Dump(counted).Quit(counted);
        GameRun run = game.Play(script);
        ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();
        EXPECT_GT(run.Dump(b).at("board").at("Score").get<int>(), GroupScore(10, static_cast<int>(second.size())))
            << "the first removal's points were all counted already, so the check below means nothing";
        EXPECT_EQ(run.Dump(counted).at("game_data").at("Score"), points);
        return;
    }
    FAIL() << "no board of seeds 7 to 16 has two groups in separate columns";
}

// A collection level shows its counts from 0, and a removal of a target kind
// counts the whole group.
TEST(BoardE2E, CollectionLevelShowsAndCountsItsTargets) {
    Game game = BoardGame(kCollectionLevel);
    Script look;
    look.Dump(300).Dump(kSettledFrame).Quit(kSettledFrame);
    GameRun first = game.Try(look);
    ASSERT_EQ(first.exitCode(), 0) << first.outcome.Describe();
    Json start = first.Dump(300);
    EXPECT_EQ(TextOf(start, "Keo1Count"), "0/20");
    EXPECT_EQ(TextOf(start, "Keo2Count"), "0/15");
    EXPECT_FALSE(Shown(start, "Target"));
    EXPECT_EQ(start.at("game_data").at("Keo1"), "Dau");
    EXPECT_EQ(start.at("game_data").at("Keo2"), "Ot");

    // Prefer a group of a target kind; any group shows what is counted.
    Json settled = first.Dump(kSettledFrame);
    std::vector<Cell> group;
    for (auto& g : Groups(settled)) {
        const bool target = g.front().collection == "DAU" || g.front().collection == "OT";
        if (target && g.size() >= 3 && std::all_of(g.begin(), g.end(), [](const Cell& c) { return c.AtRest(); }))
            group = g;
    }
    if (group.empty()) group = LargestRestingGroup(settled);
    ASSERT_FALSE(group.empty());
    const int n = static_cast<int>(group.size());
    const std::string kind = group.front().collection;

    Script script;
    script.Tap(kSettledFrame + 1, group.front().screenX, group.front().screenY).Dump(kSettledFrame + 3);
    script.Quit(kSettledFrame + 3);
    GameRun run = game.Play(script);
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();
    Json after = run.Dump(kSettledFrame + 3);
    const int dau = kind == "DAU" ? n : 0, ot = kind == "OT" ? n : 0;
    EXPECT_EQ(after.at("game_data").at("NumKeo1"), dau) << "tapped a group of " << n << " " << kind;
    EXPECT_EQ(after.at("game_data").at("NumKeo2"), ot);
    EXPECT_EQ(TextOf(after, "Keo1Count"), std::to_string(dau) + "/20");
    EXPECT_EQ(TextOf(after, "Keo2Count"), std::to_string(ot) + "/15");
}

// A 5-second match runs down by the clock, ends, shows the results panel and
// counts the end in "Ads": 1, 2, then 0 when the third end shows the
// rewarded video. A failed match saves no progress.
TEST(BoardE2E, ShortMatchEndsAndTheAdvertCounterCycles) {
    Game game = BoardGame(kShortLevel);
    constexpr std::int64_t kRunning = kBoardFrame + 5 * 60;  // still within the lag of the clock
    constexpr std::int64_t kResults = kBoardFrame + 9 * 60;  // clock out, plus the panel's second
    Script script;
    script.Dump(kRunning).Dump(kResults).Quit(kResults);
    for (int expected : {1, 2, 0}) {
        SCOPED_TRACE("\"Ads\" after this end: " + std::to_string(expected));
        GameRun run = game.Play(script);
        ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();

        Json running = run.Dump(kRunning);
        EXPECT_FALSE(running.at("board").at("isGameOver").get<bool>()) << "the match ended early";
        EXPECT_GT(running.at("board").at("timeplay").get<int>(), 0);
        EXPECT_LT(running.at("board").at("timeplay").get<int>(), 5) << "the clock did not run";
        EXPECT_FALSE(Shown(running, "PanelGameOver"));

        Json over = run.Dump(kResults);
        EXPECT_TRUE(over.at("board").at("isGameOver").get<bool>());
        EXPECT_EQ(over.at("board").at("timeplay"), 0);
        EXPECT_TRUE(Shown(over, "PanelGameOver"));
        EXPECT_EQ(TextOf(over, "ThongBao"), "Level 2  failed");
        EXPECT_EQ(TextOf(over, "Score"), "Score\n0");
        // The board's own target display and the panel's share the name.
        EXPECT_EQ(TextsOf(over, "Target"), (std::vector<std::string>{"Target: 500", "Target\n500"}));
        EXPECT_TRUE(Shown(over, "ReplayWenFailed"));
        EXPECT_FALSE(Shown(over, "ReplayWenWin"));
        EXPECT_FALSE(Shown(over, "Next"));
        EXPECT_TRUE(LogHas(over, "Level Completed"));

        const Json& store = over.at("store");
        EXPECT_EQ(store.value("Ads", -1), expected) << store.dump();
        for (const char* key : {"LEVEL2", "HIGH2", "BEST"}) EXPECT_FALSE(store.contains(key)) << key;
    }
}

// The back key pauses the match: the pause panel shows, the clock stands and
// taps are ignored; a second back key resumes, and so does the resume button.
TEST(BoardE2E, BackKeyPausesAndResumes) {
    Game game = BoardGame(kScoreLevel);
    Json settled = SettledBoard(game);
    const std::vector<Cell> group = LargestRestingGroup(settled);
    ASSERT_FALSE(group.empty());

    constexpr std::int64_t kPause = kSettledFrame + 1, kResume = kPause + 300;
    Script script;
    script.Back(kPause).Dump(kPause + 1);
    script.Tap(kPause + 10, group.front().screenX, group.front().screenY);
    script.Dump(kResume - 1).Back(kResume).Dump(kResume).Dump(kResume + 1).Dump(kResume + 240);
    script.Back(kResume + 250).Dump(kResume + 251).Press(kResume + 252, "resume").Dump(kResume + 252);
    script.Quit(kResume + 252);
    GameRun run = game.Play(script);
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();

    const int before = settled.at("board").at("timeplay").get<int>();
    Json paused = run.Dump(kPause + 1);
    EXPECT_TRUE(paused.at("board").at("isPause").get<bool>());
    EXPECT_TRUE(Shown(paused, "PanelPause"));
    EXPECT_TRUE(Shown(paused, "resume"));
    EXPECT_TRUE(Shown(paused, "menu"));

    Json late = run.Dump(kResume - 1);  // five seconds into the pause
    EXPECT_TRUE(late.at("board").at("isPause").get<bool>()) << "the pause key was taken as a resume";
    EXPECT_GE(late.at("board").at("timeplay").get<int>(), before - 3) << "the clock ran during the pause";
    EXPECT_EQ(ScoreWithPending(late), 0) << "a tap was taken during the pause";
    EXPECT_EQ(BoardSignature(late), BoardSignature(settled));

    Json resumed = run.Dump(kResume + 1);
    EXPECT_FALSE(resumed.at("board").at("isPause").get<bool>());
    EXPECT_FALSE(Shown(resumed, "PanelPause"));
    const int atResume = resumed.at("board").at("timeplay").get<int>();
    const int fourLater = run.Dump(kResume + 240).at("board").at("timeplay").get<int>();
    EXPECT_LE(fourLater, atResume - 2) << "the clock did not run again";

    EXPECT_TRUE(run.Dump(kResume + 251).at("board").at("isPause").get<bool>());
    Json byButton = run.Dump(kResume + 252);
    EXPECT_FALSE(byButton.at("board").at("isPause").get<bool>()) << "the resume button did not resume";
    EXPECT_FALSE(Shown(byButton, "PanelPause"));
}

// A replay that starts after 19:00 plays the night track instead of the
// morning one, never both at once.
TEST(BoardE2E, ReplayAcross1900SwitchesTheMusicTrack) {
    Game game(7, "2026-03-14T18:59:40", {"--scene", "MainGame", "--level", kShortLevel, "--size", "120x200"});
    constexpr std::int64_t kBefore = kBoardFrame + 60;  // 18:59:45, the match runs
    constexpr std::int64_t kReplay = 21 * 60;           // 19:00:01, the results panel is up
    Script script;
    script.Dump(kBefore).Dump(kReplay - 1).Press(kReplay, "ReplayWenFailed").Dump(kReplay + 5).Quit(kReplay + 5);
    GameRun run = game.Play(script);
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();
    auto playing = [&](std::int64_t frame, const char* clip) {
        return run.Dump(frame).at("sounds").at(clip).at("playing").get<bool>();
    };
    EXPECT_TRUE(playing(kBefore, "background_morning"));
    EXPECT_FALSE(playing(kBefore, "background_night"));
    ASSERT_TRUE(Shown(run.Dump(kReplay - 1), "ReplayWenFailed"));
    EXPECT_TRUE(playing(kReplay + 5, "background_night"));
    EXPECT_FALSE(playing(kReplay + 5, "background_morning")) << "both tracks play at once";
}

struct RenderStats {
    long long steps = -1, drawn = -1, rasters = -1, again = -1;
};

/// The work counters that --stats prints at the end of a run.
RenderStats StatsOf(const Outcome& outcome) {
    RenderStats s;
    std::sscanf(outcome.stdoutText.c_str(),
                "frame steps %lld, frames drawn %lld, pictures rasterised %lld (%lld at a size seen before)", &s.steps,
                &s.drawn, &s.rasters, &s.again);
    return s;
}

}  // namespace

// A match of taps, bursts, combos and refills at full size: every picture is
// rasterised once per size, none at a size it had before; candies that fall,
// squash, grow and burst add only a few sizes to those of the first board;
// and the board standing still between taps draws no frames.
TEST(BoardE2E, PicturesAreRasterisedOncePerSizeAndStillFramesAreNotDrawn) {
    Game game = BoardGame(R"({"level": 1, "mission": "score", "target": 5000, "time": 120})", 7, true);
    Script prefix;
    Json settled = game.Try(Script().Dump(kSettledFrame).Quit(kSettledFrame)).Dump(kSettledFrame);
    ReplayResult played = PlayByReplay(game, prefix, {kSettledFrame, settled},
                                       [](const Json& d) { return ScoreWithPending(d) >= 400; }, {"--stats"});
    ASSERT_GE(played.plan.size(), 3u);

    GameRun start = game.Try(Script().Quit(kSettledFrame), {"--stats"});
    const RenderStats first = StatsOf(start.outcome);
    const std::int64_t end = played.lastFrame + 600;  // ten seconds of nobody tapping
    Script script = played.taps;
    script.Quit(end);
    GameRun run = game.Try(script, {"--stats"});
    ASSERT_EQ(run.exitCode(), 0) << run.outcome.Describe();
    const RenderStats match = StatsOf(run.outcome);
    ASSERT_EQ(match.steps, end + 1) << run.outcome.stdoutText;

    EXPECT_EQ(match.again, 0) << "a picture was rasterised again at a size it had before";
    EXPECT_GT(first.rasters, 0);
    EXPECT_LE(match.rasters - first.rasters, 12)
        << "the match rasterised " << match.rasters - first.rasters << " pictures after the first board, over "
        << played.plan.size() << " removals";
    // The countdown, falls, bursts and the ticking clock draw; the rest stands still.
    EXPECT_LT(match.drawn, match.steps / 2) << match.drawn << " of " << match.steps << " steps drawn";
}
