// The refill after a removal, the dead-board check and the board reset.
#include <set>

#include "board/board_templates.h"
#include "board/rules.h"
#include "board_test_support.h"

namespace board::testing {
namespace {

/// Adds a group of three Ngo at the bottom right, (0,5), (0,6), (1,6), so that
/// the board still has a move after a refill elsewhere.
std::vector<std::string> WithSpareMove(std::vector<std::string> rows) {
    rows[8][5] = rows[8][6] = rows[7][6] = 'N';
    return rows;
}

MatchSettings AllDifferent() {
    MatchSettings s;
    s.candies = MatchSettings::Candies::AllDifferent;
    return s;
}

class Refill : public BoardTest {};

TEST_F(Refill, WorkedExampleOfOneColumn) {
    // Column 0 holds A to I from the bottom; B, C and D are a group of Tao.
    auto& harness = StartWith(WithSpareMove(DeadRowsWith('T', {{1, 0}, {2, 0}, {3, 0}})));
    GameControll& board = harness.board();
    std::vector<platform::SceneObject*> before;
    for (int r = 0; r < 9; ++r) before.push_back(board.cell(r, 0));

    harness.Tap(2, 0);
    harness.Step(8);
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(board.cell(r, 0), nullptr) << "empty during the removal delay";
    harness.Step(1);  // 0.15 s: the refill

    // A, E, F, G, H, I, then the three new candies.
    EXPECT_EQ(board.cell(0, 0), before[0]);
    for (int r = 1; r <= 5; ++r) EXPECT_EQ(board.cell(r, 0), before[static_cast<std::size_t>(r + 3)]) << r;
    std::set<platform::SceneObject*> old(before.begin(), before.end());
    const platform::Vec3 top = board.RestingPosition(8, 0);
    for (int r = 6; r <= 8; ++r) {
        platform::SceneObject* made = board.cell(r, 0);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(old.count(made), 0u);
        EXPECT_EQ(made->position().x, top.x);
        EXPECT_NEAR(made->position().y - top.y, 4.76f, 1e-5f) << "all three start above the top cell";
    }
    EXPECT_LT(board.cell(6, 0)->creationIndex(), board.cell(7, 0)->creationIndex());
    EXPECT_LT(board.cell(7, 0)->creationIndex(), board.cell(8, 0)->creationIndex());

    // Moved candies are renamed without the blank; a new one keeps its
    // build-time name until it is moved.
    EXPECT_EQ(board.cell(0, 0)->name, "dau 0_0");
    EXPECT_EQ(board.cell(1, 0)->name, "dau1_0");
    EXPECT_EQ(board.cell(5, 0)->name, "dau5_0");
    EXPECT_EQ(board.cell(6, 0)->name, "dau6_0");
    EXPECT_EQ(board.cell(7, 0)->name, "dau7_0");
    EXPECT_EQ(board.cell(8, 0)->name, "dau 8_0");
    for (int r = 0; r < 9; ++r) {
        EXPECT_EQ(harness.KeoAt(r, 0)->Row, r);
        EXPECT_EQ(harness.KeoAt(r, 0)->Column, 0);
    }
    EXPECT_TRUE(board.clickValue());

    harness.StepSeconds(1);
    for (int r = 0; r < 9; ++r) EXPECT_EQ(board.cell(r, 0)->position(), board.RestingPosition(r, 0)) << r;
    EXPECT_EQ(harness.Plays("clear"), 0);
}

TEST_F(Refill, LineInTheBottomRowRefillsThreeColumnsRightToLeft) {
    auto& harness = StartWith(WithSpareMove(DeadRowsWith('T', {{0, 0}, {0, 1}, {0, 2}})));
    GameControll& board = harness.board();
    std::vector<platform::SceneObject*> second;
    for (int c = 0; c < 3; ++c) second.push_back(board.cell(1, c));
    platform::SceneObject* untouched = board.cell(0, 3);

    harness.Tap(0, 1);
    harness.Step(9);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(board.cell(0, c), second[static_cast<std::size_t>(c)]);
    EXPECT_EQ(board.cell(0, 3), untouched);
    EXPECT_LT(board.cell(8, 2)->creationIndex(), board.cell(8, 1)->creationIndex());
    EXPECT_LT(board.cell(8, 1)->creationIndex(), board.cell(8, 0)->creationIndex());
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 7; ++c) EXPECT_NE(board.cell(r, c), nullptr);
}

TEST_F(Refill, TopCandyRemovedMakesOneNewCandyInPlace) {
    auto& harness = StartWith(WithSpareMove(DeadRowsWith('T', {{8, 2}, {8, 3}, {7, 3}})));
    GameControll& board = harness.board();
    platform::SceneObject* below = board.cell(6, 2);
    harness.Tap(8, 2);
    harness.Step(9);
    EXPECT_EQ(board.cell(6, 2), below);
    EXPECT_EQ(board.cell(8, 2)->name, "dau 8_2");
    EXPECT_EQ(board.cell(7, 3)->name, "dau7_3") << "moved down from the top row";
}

// --- dead-board check and reset -----------------------------------------------------------

class Reset : public BoardTest {
protected:
    /// A board where no two candies match, except for a group of three Dau in
    /// column 0 that the player taps; the refill leaves a dead board. Returns
    /// once the refill (and the check that follows it) has run.
    BoardHarness& RemoveTheLastGroup() {
        auto& harness = Start(AllDifferent());
        for (int r = 0; r < 3; ++r) harness.Retype(r, 0, "Dau");
        harness.Tap(0, 0);
        harness.Step(9);
        return harness;
    }

    bool NoCandyChecked() const {
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 7; ++c)
                if (Keo* k = h->KeoAt(r, c); k && k->isCheck) return false;
        return true;
    }
};

TEST_F(Reset, DeadBoardFliesAwayAndANewBoardSlidesIn) {
    auto& harness = RemoveTheLastGroup();
    GameControll& board = harness.board();
    const platform::Vec3 gathering = GameData::vecReset;
    EXPECT_EQ(harness.Plays("clear"), 1);
    EXPECT_TRUE(NoCandyChecked());
    std::vector<platform::ObjectRef> leaving;
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 7; ++c) {
            ASSERT_TRUE(harness.KeoAt(r, c)->reset) << r << "," << c;
            leaving.push_back(board.cell(r, c));
        }
    }
    harness.uniformPicture = "Dau";  // the new board will have a move

    const float before = platform::Length(leaving[0]->position() - gathering);
    harness.Step(5);
    EXPECT_NEAR(platform::Length(leaving[0]->position() - gathering), before - 5 * 9.0f / 60, 1e-4f)
        << "leaving candies fly toward the gathering point";
    harness.Step(11);  // 16 frames: 0.267 s
    for (auto& ref : leaving) EXPECT_TRUE(static_cast<bool>(ref));
    harness.Step(1);  // 0.283 s
    for (auto& ref : leaving) EXPECT_FALSE(static_cast<bool>(ref)) << "gone 0.28 s after the reset began";
    EXPECT_EQ(harness.Plays("eat"), 3) << "the leaving candies vanish silently";

    harness.Step(1);  // 0.3 s: the new board
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 7; ++c) {
            platform::SceneObject* candy = board.cell(r, c);
            ASSERT_NE(candy, nullptr);
            const auto spawn =
                rules::ResetSpawnPosition(GameControll::geometry(), candy->GetComponent<Keo>()->PickSize(), r, c);
            EXPECT_EQ(candy->position(), spawn);
            EXPECT_EQ(candy->name, "dau " + std::to_string(r) + "_" + std::to_string(c));
        }
    }
    EXPECT_EQ(GameData::vecReset, gathering) << "a reset does not move the gathering point";
    EXPECT_EQ(harness.Plays("clear"), 1) << "the new board has a move";
    EXPECT_TRUE(NoCandyChecked());

    harness.StepSeconds(0.5f);
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 7; ++c) EXPECT_EQ(board.cell(r, c)->position(), board.RestingPosition(r, c));
}

TEST_F(Reset, NewBoardWithoutAMoveIsResetAgain) {
    auto& harness = RemoveTheLastGroup();
    EXPECT_EQ(harness.Plays("clear"), 1);
    harness.Step(18);  // the first new board is dead as well
    EXPECT_EQ(harness.Plays("clear"), 2);
    harness.Step(18);
    EXPECT_EQ(harness.Plays("clear"), 3);
    harness.uniformPicture = "Dau";
    harness.Step(18);  // this one has a move
    harness.StepSeconds(3);
    EXPECT_EQ(harness.Plays("clear"), 3);
    EXPECT_EQ(harness.KeoAt(0, 0)->type, "Dau");
    EXPECT_FALSE(harness.KeoAt(0, 0)->reset);
    EXPECT_TRUE(NoCandyChecked());
}

TEST_F(Reset, BoardThatCanNeverHaveAMoveStopsAfterTheLimitWithALogLine) {
    auto& harness = RemoveTheLastGroup();
    harness.StepSeconds(5);
    EXPECT_EQ(harness.Plays("clear"), GameControll::kMaxResetsInARow);
    EXPECT_TRUE(harness.Logged("no group of three after 5 resets in a row"));
    int candies = 0;
    for (platform::SceneObject* o : harness.scene().AllObjects())
        if (o->tag == "keo") ++candies;
    EXPECT_EQ(candies, 63);
    EXPECT_FALSE(harness.KeoAt(4, 4)->reset);
    EXPECT_TRUE(harness.board().clickValue()) << "the player may still tap";
}

TEST_F(Reset, OnlyGroupInTheTopRowsKeepsTheBoard) {
    auto& harness = Start(AllDifferent());
    for (auto [r, c] : {std::pair{8, 0}, {8, 1}, {7, 0}}) harness.Retype(r, c, "Dau");
    for (auto [r, c] : {std::pair{0, 5}, {0, 6}, {1, 6}}) harness.Retype(r, c, "Tao");
    harness.Tap(0, 6);
    harness.Step(9);
    harness.StepSeconds(1);
    EXPECT_EQ(harness.Plays("clear"), 0);
    EXPECT_FALSE(harness.KeoAt(8, 0)->reset);
    EXPECT_TRUE(NoCandyChecked());
}

}  // namespace
}  // namespace board::testing
