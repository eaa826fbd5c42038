// The board's pure rules over plain grids: group search, score, refill order,
// dead-board scan and positions.
#include "board/rules.h"
#include "board/testing/board_scenarios.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace board::rules {
namespace {

std::vector<Cell> Group(const KindGrid& grid, Cell start) {
    Marks marks;
    return FindGroup(grid, start, marks);
}

// --- group search ---------------------------------------------------------------------

TEST(GroupSearch, CornerOnlyChainIsOneGroup) {
    // (0,0), (1,1), (2,2) touch only at their corners.
    auto grid = KindGrid::FromRows({
        "BBA",
        "BAB",
        "ABB",
    });
    EXPECT_EQ(Group(grid, {0, 0}), (std::vector<Cell>{{0, 0}, {1, 1}, {2, 2}}));
    // The other diagonal direction too, searched from its middle.
    auto anti = KindGrid::FromRows({
        "ABBB",
        "BABB",
        "BBAB",
    });
    EXPECT_EQ(Group(anti, {1, 1}), (std::vector<Cell>{{1, 1}, {0, 2}, {2, 0}}));
}

TEST(GroupSearch, VisitsNeighboursDepthFirstInBoardOrder) {
    // Above, below, right, left, below right, below left, above right, above
    // left; each branch finishes before the next is tried.
    auto grid = KindGrid::FromRows({
        "AAA",
        "AAA",
        "AAA",
    });
    EXPECT_EQ(Group(grid, {1, 1}),
              (std::vector<Cell>{{1, 1}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}, {1, 0}, {2, 0}}));
}

TEST(GroupSearch, StopsAtOtherKindsEmptyCellsAndEdges) {
    auto grid = KindGrid::FromRows({
        "A.AA",
        "BA.B",
        "AB.A",
    });
    // (0,0) reaches (1,1) diagonally, then (2,0) and (2,2) through it; the
    // empty cells and the B's stop it, and (0,3) stays apart.
    EXPECT_EQ(Group(grid, {0, 0}), (std::vector<Cell>{{0, 0}, {1, 1}, {2, 2}, {2, 3}, {2, 0}}));
    EXPECT_TRUE(Group(grid, {0, 2}).empty()) << "an empty cell starts no group";
}

TEST(GroupSearch, MarkedCellsAreSkippedAndTakenCellsMarked) {
    auto grid = KindGrid::FromRows({
        "AAA",
    });
    Marks marks(grid.cells.size(), 0);
    marks[1] = 1;  // (0, 1) already taken by an earlier search
    EXPECT_EQ(FindGroup(grid, {0, 0}, marks), (std::vector<Cell>{{0, 0}}));
    EXPECT_EQ(marks, (Marks{1, 1, 0}));
    EXPECT_TRUE(FindGroup(grid, {0, 0}, marks).empty()) << "a marked start is not searched again";
}

// --- score ----------------------------------------------------------------------------

TEST(LargestGroup, BiggestFirstTiesInScanOrderNoneUnderThree) {
    struct Case {
        const char* name;
        KindGrid grid;
        std::vector<Cell> expected;
    };
    const Case cases[] = {
        {"the larger of two", KindGrid::FromRows({"AAAx", "yBBz", "BBwv"}), {{0, 0}, {0, 1}, {1, 1}, {1, 2}}},
        {"a tie goes to the lower one", KindGrid::FromRows({"AAAx", "BBBz"}), {{0, 0}, {0, 1}, {0, 2}}},
        {"pairs are no group", KindGrid::FromRows({"AAx", "yBB"}), {}},
        {"empty cells split nothing", KindGrid::FromRows({"A.A", ".A."}), {{0, 1}, {1, 2}, {1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LargestGroup(c.grid), c.expected);
    }
}

TEST(GroupScore, TableAtBaseTenAndDoubleAtTwenty) {
    struct Case {
        int n;
        int points;
    };
    const Case table[] = {{3, 30},  {4, 40},   {5, 50},   {6, 60},   {7, 90},   {8, 120},
                          {9, 150}, {10, 180}, {11, 210}, {12, 120}, {13, 150}, {14, 180}};
    for (const Case& c : table) {
        EXPECT_EQ(GroupScore(10, c.n), c.points) << "n = " << c.n;
        EXPECT_EQ(GroupScore(20, c.n), 2 * c.points) << "n = " << c.n << " with the double-score booster";
    }
    EXPECT_LT(GroupScore(10, 12), GroupScore(10, 11));
    EXPECT_EQ(GroupScore(10, 6), 6 * 10);
    EXPECT_EQ(GroupScore(10, 2), 0);
    EXPECT_EQ(GroupScore(10, 1), 0);
}

TEST(GroupScore, ComboStartsAtSix) {
    EXPECT_FALSE(IsCombo(5));
    EXPECT_TRUE(IsCombo(6));
}

// --- refill -------------------------------------------------------------------------

TEST(Refill, WorkedExampleOfOneColumn) {
    // Rows 0 to 8 hold A to I; B, C and D are removed.
    auto grid = KindGrid::FromRows({"I", "H", "G", "F", "E", ".", ".", ".", "A"});
    auto steps = PlanRefill(grid, '1');
    EXPECT_EQ(grid.ToRows(), (std::vector<std::string>{"3", "2", "1", "I", "H", "G", "F", "E", "A"}));

    // Gaps are reached from the top: row 3, then 2, then 1; each shifts the
    // whole rest of the column and makes its new candy in the top row.
    std::vector<RefillStep> makes;
    for (const auto& s : steps)
        if (s.kind == RefillStep::Make) makes.push_back(s);
    ASSERT_EQ(makes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(makes[static_cast<std::size_t>(i)].toRow, 8);
        EXPECT_EQ(makes[static_cast<std::size_t>(i)].id, '1' + i);
    }
    ASSERT_EQ(steps.size(), 3u + 5 + 6 + 7);
    EXPECT_EQ(steps[0], (RefillStep{RefillStep::Move, 0, 4, 3, 'E'}));
    EXPECT_EQ(steps[5], (RefillStep{RefillStep::Make, 0, 8, 8, '1'}));
    EXPECT_EQ(steps[6], (RefillStep{RefillStep::Move, 0, 3, 2, 'E'}));
    EXPECT_EQ(steps[11], (RefillStep{RefillStep::Move, 0, 8, 7, '1'}));
    EXPECT_EQ(steps.back(), (RefillStep{RefillStep::Make, 0, 8, 8, '3'}));
}

TEST(Refill, TopCandyRemovedMakesOneAndMovesNothing) {
    auto grid = KindGrid::FromRows({"A.B", "CDE", "FGH"});
    auto steps = PlanRefill(grid, 'n');
    EXPECT_EQ(steps, (std::vector<RefillStep>{{RefillStep::Make, 1, 2, 2, 'n'}}));
    EXPECT_EQ(grid.ToRows(), (std::vector<std::string>{"AnB", "CDE", "FGH"}));
}

TEST(Refill, LineInTheBottomRowFillsColumnsRightToLeft) {
    KindGrid grid(9, 7);
    int id = 'a';
    for (auto& cell : grid.cells) cell = id++ % 128;
    for (int c = 0; c < 3; ++c) grid.at(0, c) = KindGrid::kEmpty;
    const int above0 = grid.at(1, 0);
    auto steps = PlanRefill(grid, 1000);

    std::vector<int> madeColumns;
    int moves = 0;
    for (const auto& s : steps) {
        if (s.kind == RefillStep::Make) {
            madeColumns.push_back(s.column);
            EXPECT_EQ(s.toRow, 8);
        } else {
            ++moves;
            EXPECT_EQ(s.fromRow, s.toRow + 1);
        }
    }
    EXPECT_EQ(madeColumns, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(moves, 3 * 8) << "each of the three columns shifts by one row";
    EXPECT_EQ(grid.at(0, 0), above0);
    for (int c = 3; c < 7; ++c) EXPECT_NE(grid.at(8, c), 1000);
}

TEST(Refill, FullGridChangesNothing) {
    auto grid = KindGrid::FromRows({"AB", "CD"});
    EXPECT_TRUE(PlanRefill(grid, 'x').empty());
    EXPECT_EQ(grid.ToRows(), (std::vector<std::string>{"AB", "CD"}));
}

// --- dead-board scan ----------------------------------------------------------------

/// The dead board of the board scenarios as a grid of kinds.
KindGrid DeadBoard() { return KindGrid::FromRows(board::testing::DeadRows()); }

TEST(DeadBoardScan, NoGroupOfThreeMeansNoMove) {
    auto scan = FindMove(DeadBoard());
    EXPECT_FALSE(scan.hasMove);
    EXPECT_EQ(scan.searches, 63) << "every single candy is searched once";
}

TEST(DeadBoardScan, PairsAreSearchedOnceEach) {
    // Two pairs side by side: the marks of the first pair stop its second
    // cell from starting a search of its own.
    auto scan = FindMove(KindGrid::FromRows({
        "AB",
        "AB",
    }));
    EXPECT_FALSE(scan.hasMove);
    EXPECT_EQ(scan.searches, 2);
}

TEST(DeadBoardScan, GroupInTheTopRowsIsFoundFirst) {
    auto grid = DeadBoard();
    grid.at(8, 0) = 'T';
    grid.at(8, 1) = 'T';
    grid.at(7, 0) = 'T';
    auto scan = FindMove(grid);
    EXPECT_TRUE(scan.hasMove);
    EXPECT_EQ(scan.from, (Cell{8, 1})) << "the scan runs from the top right";
    EXPECT_EQ(scan.group, (std::vector<Cell>{{8, 1}, {8, 0}, {7, 0}}));
    EXPECT_EQ(scan.searches, 6) << "(8,6) to (8,2) are singletons searched before";
}

TEST(DeadBoardScan, GroupLowOnTheBoardIsFoundAfterTheSmallerOnes) {
    auto grid = DeadBoard();
    grid.at(0, 0) = 'N';
    grid.at(1, 1) = 'N';
    grid.at(2, 2) = 'N';
    auto scan = FindMove(grid);
    EXPECT_TRUE(scan.hasMove);
    EXPECT_EQ(scan.from, (Cell{2, 2}));
    EXPECT_EQ(scan.group.size(), 3u);
}

// --- positions --------------------------------------------------------------------

const Geometry kBoard{};                       // -1.073, -1.376, 0.085
const platform::Vec2 kSize{0.2727f, 0.2727f};  // a candy at scale 0.38

TEST(Positions, RestingGridIsPlainRectangular) {
    auto p00 = RestingPosition(kBoard, kSize, 0, 0);
    EXPECT_EQ(p00, (platform::Vec3{-1.073f, -1.376f, 0}));
    auto p36 = RestingPosition(kBoard, kSize, 3, 6);
    EXPECT_FLOAT_EQ(p36.x, -1.073f + 6 * (0.2727f + 0.085f));
    EXPECT_FLOAT_EQ(p36.y, -1.376f + 3 * (0.2727f + 0.085f));
    EXPECT_EQ(p36.z, 0);
    // Same operations in the same order give the same bits.
    const float x = (-1.073f + 0.2727f * 6.0f) + 0.085f * 6.0f;
    EXPECT_EQ(p36.x, x);
}

TEST(Positions, BuildSpawnEdgeCases) {
    auto rest00 = RestingPosition(kBoard, kSize, 0, 0);
    auto spawn00 = BuildSpawnPosition(kBoard, kSize, 0, 0);
    EXPECT_EQ(spawn00.x, rest00.x);
    EXPECT_EQ(spawn00.y, rest00.y + 5.0f) << "row 0, column 0 starts exactly 5 above";

    auto rest01 = RestingPosition(kBoard, kSize, 0, 1);
    auto spawn01 = BuildSpawnPosition(kBoard, kSize, 0, 1);
    EXPECT_EQ(spawn01.x, rest01.x);
    EXPECT_NEAR(spawn01.y - rest01.y, 5 + kSize.y / 2, 1e-5f) << "odd columns start half a candy higher";

    auto rest86 = RestingPosition(kBoard, kSize, 8, 6);
    auto spawn86 = BuildSpawnPosition(kBoard, kSize, 8, 6);
    EXPECT_NEAR(spawn86.x - rest86.x, 2.55f, 1e-5f);
    EXPECT_NEAR(spawn86.y - rest86.y, 15.2f, 1e-5f) << "column 6 is even: no half candy";
}

TEST(Positions, RefillSpawnIsStraightAboveTheCell) {
    for (int r : {0, 1}) EXPECT_EQ(RefillSpawnPosition(kBoard, kSize, r, 4), RestingPosition(kBoard, kSize, r, 4));
    auto rest = RestingPosition(kBoard, kSize, 8, 2);
    auto spawn = RefillSpawnPosition(kBoard, kSize, 8, 2);
    EXPECT_EQ(spawn.x, rest.x);
    EXPECT_NEAR(spawn.y - rest.y, 4.76f, 1e-5f);
}

TEST(Positions, ResetSpawnSitsBelowAndLeftOfRest) {
    auto rest = RestingPosition(kBoard, kSize, 4, 5);
    auto spawn = ResetSpawnPosition(kBoard, kSize, 4, 5);
    EXPECT_NEAR(rest.x - spawn.x, 0.085f * 5, 1e-5f);
    EXPECT_NEAR(rest.y - spawn.y, 0.085f * 4, 1e-5f);
    EXPECT_EQ(ResetSpawnPosition(kBoard, kSize, 0, 0), RestingPosition(kBoard, kSize, 0, 0));
}

// A tap's cell: the pick box widened by half the spacing, so the cells tile
// the board without gaps; nothing off the board.
TEST(Positions, CellAtTilesTheBoardWithoutGaps) {
    const float step = kSize.x + kBoard.spacing, half = step / 2;
    struct Case {
        int row, column;
        float dx, dy;  // from the cell's resting centre, world units
        std::optional<CellIndex> expected;
    };
    const Case cases[] = {
        {4, 3, 0, 0, CellIndex{4, 3}},
        {4, 3, kSize.x / 2 + 0.01f, 0, CellIndex{4, 3}},         // past the pick box, in the gap
        {4, 3, -half + 0.001f, half - 0.001f, CellIndex{4, 3}},  // the cell's far corner
        {4, 3, half + 0.001f, 0, CellIndex{4, 4}},               // the neighbour's gap
        {4, 3, half + 0.001f, half + 0.001f, CellIndex{5, 4}},   // across a corner: the diagonal cell
        {0, 0, -half - 0.001f, 0, std::nullopt},                 // left of the board
        {0, 0, 0, -half - 0.001f, std::nullopt},                 // below it
        {8, 6, half + 0.001f, 0, std::nullopt},                  // right of it
        {8, 6, 0, half + 0.001f, std::nullopt},                  // above it
    };
    for (const Case& c : cases) {
        const auto centre = RestingPosition(kBoard, kSize, c.row, c.column);
        const auto at = CellAt(kBoard, kSize, 9, 7, {centre.x + c.dx, centre.y + c.dy});
        EXPECT_EQ(at, c.expected) << c.row << "," << c.column << " + (" << c.dx << ", " << c.dy << ")";
    }
}

}  // namespace
}  // namespace board::rules
