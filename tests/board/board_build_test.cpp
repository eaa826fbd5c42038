// Building the board: the grid, the candies' set-up, their spawn and resting
// positions, and a rebuild.
#include <cmath>
#include <set>

#include "board/board_templates.h"
#include "board/rules.h"
#include "board_test_support.h"
#include "engine/drawing.h"

namespace board::testing {
namespace {

class BoardBuild : public BoardTest {};

TEST_F(BoardBuild, SixtyThreeCandiesKnowTheirCellsNamesAndTag) {
    BoardHarness harness;
    GameControll& board = harness.StartMatch();
    // The loops below rely on these sizes, so a wrong grid ends the test before any cell is read.
    ASSERT_EQ(board.rows(), 9);
    ASSERT_EQ(board.columns(), 7);
    std::set<platform::SceneObject*> distinct;
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 7; ++c) {
            platform::SceneObject* candy = board.cell(r, c);
            ASSERT_NE(candy, nullptr) << r << "," << c;
            // A set keeps one entry per object, so a candy placed in two cells would bring the
            // count below 9 × 7 = 63.
            distinct.insert(candy);
            Keo* keo = candy->GetComponent<Keo>();
            ASSERT_NE(keo, nullptr);
            EXPECT_EQ(keo->Row, r);
            EXPECT_EQ(keo->Column, c);
            EXPECT_EQ(candy->name, "dau " + std::to_string(r) + "_" + std::to_string(c));
            EXPECT_EQ(candy->tag, "keo");
            EXPECT_EQ(candy->localScale, (platform::Vec3{0.38f, 0.38f, 0.38f}));
            // The matching kind is the picture's name, the collection kind the template's.
            ASSERT_NE(keo->drawer(), nullptr);
            EXPECT_EQ(keo->type, keo->drawer()->picture.name);
            EXPECT_EQ(keo->NameCollection, GameData::getKeoCollection(keo->type));
        }
    }
    EXPECT_EQ(distinct.size(), 63u);
    // Rows run 0 to 8 and columns 0 to 6. One step past either end, or a negative row, has to give
    // null rather than a neighbouring cell.
    EXPECT_EQ(board.cell(9, 0), nullptr);
    EXPECT_EQ(board.cell(0, 7), nullptr);
    EXPECT_EQ(board.cell(-1, 0), nullptr);
}

TEST_F(BoardBuild, CandiesStartAboveTheBoardAtTheirBuildSpawn) {
    BoardHarness harness;
    GameControll& board = harness.StartMatch();  // built; no candy has moved yet
    // Measures how far a candy is from its resting place at the moment of the call. It gives the
    // spawn offset only because no frame has been stepped since the build.
    auto spawnOffset = [&](int r, int c) { return board.cell(r, c)->position() - board.RestingPosition(r, c); };
    // The candy's height in the scene: its pick size times the 0.38 scale given to each candy.
    const float height = kCandyPickSize * 0.38f;

    EXPECT_EQ(board.cell(0, 0)->position().x, board.RestingPosition(0, 0).x);
    EXPECT_EQ(board.cell(0, 0)->position().y, board.RestingPosition(0, 0).y + 5.0f);
    EXPECT_NEAR(spawnOffset(0, 1).y, 5 + height / 2, 1e-5f);
    EXPECT_NEAR(spawnOffset(0, 1).x, 0, 1e-6f);
    EXPECT_NEAR(spawnOffset(8, 6).x, 2.55f, 1e-5f);
    EXPECT_NEAR(spawnOffset(8, 6).y, 15.2f, 1e-5f);

    // The gathering point of a reset is where (3, 3) started, above the board.
    EXPECT_EQ(GameData::vecReset, board.cell(3, 3)->position());
    // Row 8 is the top row, because resting heights grow with the row number.
    EXPECT_GT(GameData::vecReset.y, board.RestingPosition(8, 3).y);
}

TEST_F(BoardBuild, CandiesSlideIntoACenteredRectangularGrid) {
    BoardHarness harness;
    GameControll& board = harness.StartMatch();
    // That candy is (8, 6), whose spawn offset is (2.55, 15.2): the distance is about 15.4, so it
    // needs some 1.7 seconds and 2.5 leaves a margin. The positions are then compared exactly, so
    // a candy must land on its resting point and not merely near it.
    harness.StepSeconds(2.5f);  // the farthest candy travels about 15.4 units at 9 per second
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(board.cell(r, c)->position(), board.RestingPosition(r, c)) << r << "," << c;

    // The outer columns mirror each other around zero, so their x values cancel out.
    EXPECT_NEAR(board.RestingPosition(0, 0).x + board.RestingPosition(0, 6).x, 0.0f, 1e-4f)
        << "the seven columns are centred on x = 0";
    // The spacing is one scaled candy plus a gap of 0.085, and rows use the same spacing as
    // columns.
    const float step = board.RestingPosition(0, 1).x - board.RestingPosition(0, 0).x;
    EXPECT_NEAR(step, kCandyPickSize * 0.38f + 0.085f, 1e-5f);
    EXPECT_NEAR(board.RestingPosition(1, 0).y - board.RestingPosition(0, 0).y, step, 1e-5f);
}

TEST_F(BoardBuild, SameSeedSameBoardOtherSeedOtherBoard) {
    std::vector<std::string> first, again, other;
    {
        // Each harness lives in its own block, so one board is gone before the next is built. The
        // kinds are read straight after the build, before any frame could change them.
        BoardHarness harness({.seed = 99});
        harness.StartMatch();
        first = harness.Kinds();
    }
    {
        BoardHarness harness({.seed = 99});
        harness.StartMatch();
        again = harness.Kinds();
    }
    {
        BoardHarness harness({.seed = 100});
        harness.StartMatch();
        other = harness.Kinds();
    }
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

// What a replay leaves behind, copied out so that it can be compared after its harness is
// destroyed.
struct Replayed {
    std::vector<std::string> kinds;
    int score = 0;
    int removals = 0;
};

/// A seed and a script of taps on a board left as the random source made it.
Replayed Replay(std::uint64_t seed) {
    BoardHarness harness({.seed = seed});
    harness.StartMatch();
    // Lets the candies reach their resting places before the first tap.
    harness.StepSeconds(2.5f);
    const std::pair<int, int> taps[] = {{0, 0}, {1, 3}, {4, 4}, {2, 6}, {7, 1}, {3, 3}, {0, 5}, {5, 2}, {8, 6}, {6, 0}};
    Replayed out;
    for (auto [r, c] : taps) {
        harness.Tap(r, c);
        // The flag is read right after the tap, before the wait below. Taps that leave it set are
        // not counted, so ten taps may give fewer than ten removals.
        if (!harness.board().clickValue()) ++out.removals;
        harness.StepSeconds(0.7f);
    }
    // Gives falling candies time to settle and pending points time to reach the score before both
    // are read.
    harness.StepSeconds(2);
    out.kinds = harness.Kinds();
    // The score is static and shared by all matches, so it is copied before another replay starts.
    out.score = GameData::Score;
    return out;
}

TEST_F(BoardBuild, SeedAndTapsReplayAMatchExactly) {
    const Replayed first = Replay(5);
    const Replayed again = Replay(5);
    // Without a removal the comparisons below would hold for two untouched boards and prove little
    // about replaying taps.
    EXPECT_GT(first.removals, 0) << "the script removes something";
    EXPECT_EQ(first.kinds, again.kinds);
    EXPECT_EQ(first.score, again.score);
    EXPECT_EQ(first.removals, again.removals);
}

TEST_F(BoardBuild, RestartReplacesEveryCandyAndKeepsTheMatch) {
    BoardHarness& harness = Start({.timePlay = 30});
    GameControll& board = harness.board();
    // After three seconds the clock has dropped below its starting 30, so a restart that wrongly
    // set it back to full would show.
    harness.StepSeconds(3);
    const int clockBefore = board.timeplayValue();
    // Holds the old candies' addresses for comparison only; they must not be dereferenced after
    // the restart.
    std::set<platform::SceneObject*> before;
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 7; ++c) before.insert(board.cell(r, c));

    board.restart();
    int candies = 0;
    // No frame is stepped between the restart and this count, so the old candies must leave the
    // scene and the new ones enter it within the call itself.
    for (platform::SceneObject* o : harness.scene().AllObjects())
        if (o->tag == "keo") ++candies;
    EXPECT_EQ(candies, 63) << "the old candies are gone at once";
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 7; ++c) EXPECT_EQ(before.count(board.cell(r, c)), 0u);
    EXPECT_EQ(board.timeplayValue(), clockBefore);
    EXPECT_EQ(harness.Plays("eat"), 0) << "destroyed candies were not removed by a tap";
    // Counts cannot be negative, so a sum of zero means that none of the four kinds of explosion
    // was created.
    EXPECT_EQ(harness.CountObjects("explosionRed") + harness.CountObjects("explosionGreen") +
                  harness.CountObjects("explosionPink") + harness.CountObjects("explosionYellow"),
              0);
}

TEST_F(BoardBuild, WithoutCandyTemplatesTheBoardStaysEmptyWithOneLogLine) {
    BoardHarness harness;
    // An empty template set: nothing under "Prefabs/KEO".
    harness.services.templates = platform::TemplateLibrary();
    GameControll& board = harness.StartMatch();
    EXPECT_EQ(board.cell(0, 0), nullptr);
    int lines = 0;
    for (const auto& line : harness.services.log.Lines())
        if (line.find("no candy templates") != std::string::npos) ++lines;
    // The message belongs to the build as a whole: one logged per cell would give 63 lines.
    EXPECT_EQ(lines, 1);
    // Steps frames while the cells are null, so the per-frame code has to cope with empty cells
    // and must not take them for the end of the match.
    harness.Step(10);  // a board without candies keeps running
    EXPECT_FALSE(GameControll::isGameOver);
}

}  // namespace
}  // namespace board::testing
