// Taps: the group found, refusal, removal, the pending score and its ticker,
// and the collection counts.
#include <cmath>
#include <string>
#include <vector>

#include "board/rules.h"
#include "board_test_support.h"
#include "engine/drawing.h"
#include "engine/ui.h"

namespace board::testing {
namespace {

// Lays out boards where the drawn letters form the group under test, taps one cell through the
// harness, and compares the outcome with worked numbers. A tap on a group of three or more empties
// its cells and books a pending score at once, while taps stay closed for the removal delay; a
// smaller group is refused. The frame steps that follow let a ticker carry the pending points over
// to the match score. Score and counts are read from static members that outlive one harness, so
// tests that build several boards in a loop rely on each new start to clear them.
class Removal : public BoardTest {};

// The three cells touch at their corners alone, so the test fails if neighbours are searched along
// rows and columns without the diagonals. Tapping the middle one makes the search go both ways.
// Three candies at 10 points each give the 30.
TEST_F(Removal, CornerOnlyChainOfThreeIsRemoved) {
    auto& harness = StartWith(DeadRowsWith('T', {{0, 0}, {1, 1}, {2, 2}}));
    GameControll& board = harness.board();
    harness.Tap(1, 1);
    EXPECT_EQ(board.cell(0, 0), nullptr);
    EXPECT_EQ(board.cell(1, 1), nullptr);
    EXPECT_EQ(board.cell(2, 2), nullptr);
    EXPECT_NE(board.cell(0, 1), nullptr);
    EXPECT_FALSE(board.clickValue()) << "taps wait for the removal delay";
    EXPECT_EQ(GameControll::pendingScore(), 30);
}

TEST_F(Removal, RefusedGroupAnimatesAndClearsItsMarks) {
    auto& harness = StartWith(DeadRowsWith('T', {{4, 3}, {5, 3}}));  // a pair
    GameControll& board = harness.board();
    platform::SceneObject* tapped = board.cell(4, 3);
    auto* animator = tapped->GetComponentInChildren<platform::Animator>();
    ASSERT_NE(animator, nullptr);

    // The second round repeats the refusal on the same pair, so anything the first one left
    // behind, such as a closed tap gate or a stale mark, shows up as a different result.
    for (std::uint32_t attempt = 1; attempt <= 2; ++attempt) {
        harness.Tap(4, 3);
        EXPECT_EQ(animator->playCount(), attempt) << "each refusal plays \"Scale\" once";
        EXPECT_EQ(animator->current(), "Scale");
        EXPECT_TRUE(board.clickValue());
        EXPECT_EQ(GameControll::pendingScore(), 0);
        EXPECT_EQ(board.cell(4, 3), tapped);
        // The whole board is scanned because the search marks candies as it collects them. A mark
        // left on a refused candy could distort the group found by a later tap.
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 7; ++c) EXPECT_FALSE(harness.KeoAt(r, c)->addtoList) << r << "," << c;
        harness.StepSeconds(0.5f);
    }
    EXPECT_EQ(tapped->GetComponent<Keo>()->Row, 4);
    // These checks come after the animation has had time to run, and use exact equality: the
    // "Scale" clip must act below the root, since the root's position and scale belong to the
    // movement and growth code.
    EXPECT_EQ(tapped->position(), board.RestingPosition(4, 3)) << "a refused candy does not move";
    EXPECT_EQ(tapped->localScale, (platform::Vec3{0.38f, 0.38f, 0.38f})) << "the animation leaves the root alone";
}

TEST_F(Removal, TapsThatHitNoCandyOrComeTooSoonDoNothing) {
    auto& harness = StartWith(DeadRowsWith('T', {{0, 0}, {0, 1}, {0, 2}}));
    GameControll& board = harness.board();
    // A spot beside the board.
    harness.TapPixel({4, 790});
    // A pickable object that is not a candy, lying over one.
    auto& cover = harness.scene().CreateObject("Cover");
    // The cover lies over (0,0), which belongs to a removable group. With drawing order 10 it is
    // picked instead of the candy, so a tap that looked through it would empty the cell and book
    // 30 points.
    cover.SetPosition(board.RestingPosition(0, 0));
    cover.AddComponent<platform::PickShape>().size = {0.5f, 0.5f};
    cover.AddComponent<platform::PictureDrawer>().drawingOrder = 10;
    harness.Tap(0, 0);
    EXPECT_NE(board.cell(0, 0), nullptr);
    EXPECT_EQ(GameControll::pendingScore(), 0);
    harness.scene().Destroy(&cover);

    harness.Tap(0, 1);
    EXPECT_EQ(GameControll::pendingScore(), 30);
    // Within the removal delay a tap on another candy is ignored.
    auto* animator = board.cell(5, 5)->GetComponentInChildren<platform::Animator>();
    // The candy at (5,5) stands alone, so an accepted tap would be refused visibly by playing
    // "Scale". A play count of 0 therefore tells an ignored tap from a refused one; the same tap
    // after the delay gives 1.
    harness.Tap(5, 5);
    EXPECT_EQ(animator->playCount(), 0u);
    harness.StepSeconds(0.15f);
    EXPECT_TRUE(board.clickValue());
    harness.Tap(5, 5);
    EXPECT_EQ(animator->playCount(), 1u) << "taps are back once the delay is over";
}

// The pick box is 43.6 px wide in a 57.2 px cell: a tap on a candy's edge or
// in the gap beside it still belongs to that cell's candy, never to none.
TEST_F(Removal, TapAnywhereInACellPicksItsCandy) {
    struct Case {
        float dx, dy;  // reference pixels from the centre of cell (4, 3), part of a
                       // vertical group of three at column 3, rows 3 to 5
    };
    // Half the pick box is 21.8 px and half a cell 28.6 px. The first six offsets fall between the
    // two in at least one direction, so they miss the box but stay in the cell; 31 px crosses into
    // column 4.
    const Case cases[] = {{22, 0}, {-24, 0}, {0, 23}, {0, -24}, {27, 27}, {-28, 28}, {31, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("offset " + std::to_string(c.dx) + ", " + std::to_string(c.dy));
        // Each offset needs a fresh board, because a hit removes the group and starts the delay
        // that blocks further taps.
        auto& harness = StartWith(DeadRowsWith('T', {{3, 3}, {4, 3}, {5, 3}}));
        const platform::Vec2 centre = harness.PixelOf(harness.board().RestingPosition(4, 3));
        harness.TapPixel({centre.x + c.dx, centre.y + c.dy});
        // 31 px lies in the next cell: a lone candy there, refused.
        const bool inCell = std::abs(c.dx) < 28.6f && std::abs(c.dy) < 28.6f;
        EXPECT_EQ(GameControll::pendingScore(), inCell ? 30 : 0);
        EXPECT_EQ(harness.board().cell(4, 3) == nullptr, inCell);
    }
}

TEST_F(Removal, PendingScoreOfGroupsOfEachSize) {
    // Groups drawn as the first n cells of the board, row by row.
    struct Case {
        int n;
        int base;
        int pending;
        float delay;
    };
    // Pending points are base times n in each row except the one for eleven, which gives 210 where
    // the product is 110; twelve is back to the product. The delay doubles between five and six
    // candies, where a group becomes a combo.
    const Case cases[] = {{3, 10, 30, 0.15f},  {5, 10, 50, 0.15f}, {6, 10, 60, 0.3f},  {11, 10, 210, 0.3f},
                          {12, 10, 120, 0.3f}, {3, 20, 60, 0.15f}, {12, 20, 240, 0.3f}};
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> cells;
        // Cells fill row 0 from the left and then go on in row 1: with n = 12 the last index, 11,
        // gives (1,4). The cells always touch, so they form a single group.
        for (int i = 0; i < c.n; ++i) cells.push_back({i / 7, i % 7});
        auto rows = DeadRows();
        // The drawing lists the top row first while board rows count from the bottom, hence 8 - r.
        for (auto [r, col] : cells) rows[static_cast<std::size_t>(8 - r)][static_cast<std::size_t>(col)] = 'N';
        auto& harness = StartWith(rows, {.baseScore = c.base});
        harness.Tap(0, 0);
        EXPECT_EQ(GameControll::pendingScore(), c.pending) << "n = " << c.n << ", base " << c.base;
        // The score is held against both the literal and the rule. If the rule changed and the
        // board followed it, this line would still pass and the one above would fail.
        EXPECT_EQ(GameControll::pendingScore(), rules::GroupScore(c.base, c.n));
        // Taps come back after the removal delay: 0.15 s, or 0.3 s for a combo.
        const int delayFrames = static_cast<int>(c.delay * 60 + 0.5f);
        // Adding 0.5 before the cast rounds to the nearest frame, so 0.15 s gives 9 and 0.3 s
        // gives 18 even if the float product falls slightly short. Taps must still be closed one
        // frame before that and open on the frame itself.
        harness.Step(delayFrames - 1);
        EXPECT_FALSE(harness.board().clickValue()) << "n = " << c.n;
        harness.Step(1);
        EXPECT_TRUE(harness.board().clickValue()) << "n = " << c.n;
    }
}

TEST_F(Removal, TickerMovesTenPointsEveryFourOrFiveFrames) {
    // A combo of 11 is worth 210.
    auto& harness = StartWith(
        DeadRowsWith('N', {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {0, 1}, {1, 1}}));
    harness.Tap(4, 0);
    ASSERT_EQ(GameControll::pendingScore(), 210);
    std::vector<int> tickFrames;
    int last = GameData::Score;
    // 210 points in steps of 10 make 21 ticks, which take about 105 frames at five frames each.
    // The 200 frames leave room to notice a tick too many.
    for (int frame = 1; frame <= 200; ++frame) {
        harness.Step();
        if (GameData::Score != last) {
            EXPECT_EQ(GameData::Score - last, 10);
            tickFrames.push_back(frame);
            last = GameData::Score;
        }
    }
    ASSERT_EQ(tickFrames.size(), 21u);
    EXPECT_EQ(GameData::Score, 210);
    EXPECT_EQ(GameControll::pendingScore(), 0);
    // Starts at the second tick, since a gap needs a predecessor. The time from the tap to the
    // first tick is not checked.
    for (std::size_t i = 1; i < tickFrames.size(); ++i) {
        const int gap = tickFrames[i] - tickFrames[i - 1];
        EXPECT_TRUE(gap == 4 || gap == 5) << "gap " << gap << " before tick " << i;
    }
    EXPECT_EQ(harness.score->text, "Score 210");
}

TEST_F(Removal, QuickSecondRemovalLosesNoPoints) {
    // Two groups in columns that the first refill does not touch.
    auto rows = DeadRowsWith('T', {{0, 0}, {1, 0}, {2, 0}});
    rows[8][5] = rows[8][6] = rows[7][6] = 'N';  // (0,5), (0,6), (1,6)
    auto& harness = StartWith(rows);
    harness.Tap(1, 0);
    // Waits exactly the delay of a small group, so the second tap comes at the earliest moment it
    // is accepted, while points of the first removal are still pending.
    harness.StepSeconds(0.15f);
    ASSERT_TRUE(harness.board().clickValue());
    const int movedBefore = GameData::Score;
    ASSERT_LT(movedBefore, 30) << "the ticker has not finished the first removal";
    // The second group must add its 30 to what is pending. If it replaced the remainder, the sum
    // below would fall short of 60.
    harness.Tap(0, 6);
    // What was earned is either on the score already or still pending.
    EXPECT_EQ(GameControll::pendingScore() + GameData::Score, 60);
    harness.StepSeconds(2);
    EXPECT_EQ(GameData::Score, 60) << "every point earned reaches the score";
}

TEST_F(Removal, ReachingTheTargetDoesNotEndTheMatch) {
    // The target equals the worth of the single group, so this one removal reaches it. One second
    // is enough for the three ticks and leaves most of the five-second match, so the clock cannot
    // be what ends it.
    auto& harness = StartWith(DeadRowsWith('T', {{0, 0}, {1, 0}, {2, 0}}), {.timePlay = 5, .targetScore = 30});
    harness.Tap(0, 0);
    harness.StepSeconds(1);
    EXPECT_GE(GameData::Score, GameData::TargetScore);
    EXPECT_FALSE(GameControll::isGameOver);
    EXPECT_GT(harness.board().timeplayValue(), 0);
}

// --- mission displays and collection counts -------------------------------------------

TEST_F(Removal, ScoreMissionShowsItsTargetAndCountsNothing) {
    auto& harness = StartWith(DeadRowsWith('T', {{0, 0}, {1, 0}, {2, 0}}), {.targetScore = 500});
    harness.StepSeconds(0.2f);
    EXPECT_TRUE(harness.target->activeSelf());
    EXPECT_FALSE(harness.keo1->activeSelf());
    EXPECT_FALSE(harness.keo2->activeSelf());
    EXPECT_EQ(harness.target->GetComponent<platform::TextElement>()->text, "Target: 500");
    harness.Tap(0, 0);
    EXPECT_EQ(GameData::NumKeo1, 0);
    EXPECT_EQ(GameData::NumKeo2, 0);
    EXPECT_EQ(harness.keo1->GetComponentInChildren<platform::TextElement>(true)->text, "");
}

// Settings for a collection match. The order of the targets matters: the first is counted in
// NumKeo1 and shown on keo1, the second in NumKeo2 and on keo2.
MatchSettings Collect(std::vector<GameData::Collection> targets) {
    MatchSettings s;
    s.mission = GameData::COLLECTION;
    s.collect = std::move(targets);
    return s;
}

GameData::Collection Target(GameData::KEOCOLLECTION kind, int count) {
    GameData::Collection c(kind);
    c.Count = count;
    return c;
}

TEST_F(Removal, TwoKindCollectionShowsAndCountsBothTargets) {
    auto rows = DeadRowsWith('T', {{0, 0}, {1, 0}, {2, 0}});
    // Row 8 of the drawing is board row 0, so these are (0,5), (0,6), (1,6) and (1,5), away from
    // the columns that the first removal refills.
    rows[8][5] = rows[8][6] = rows[7][6] = rows[7][5] = 'N';  // four Ngo at the bottom right
    auto& harness = StartWith(rows, Collect({Target(GameData::TAO, 20), Target(GameData::NGO, 15)}));
    harness.StepSeconds(0.1f);
    auto text = [](platform::SceneObject* display) {
        return display->GetComponentInChildren<platform::TextElement>(true)->text;
    };
    EXPECT_FALSE(harness.target->activeSelf());
    EXPECT_TRUE(harness.keo1->activeSelf());
    EXPECT_TRUE(harness.keo2->activeSelf());
    EXPECT_EQ(text(harness.keo1), "0/20");
    EXPECT_EQ(text(harness.keo2), "0/15");
    EXPECT_EQ(harness.keo1->GetComponent<platform::ImageElement>()->picture.name, "Tao");
    EXPECT_EQ(harness.keo2->GetComponent<platform::ImageElement>()->picture.name, "Ngo");

    harness.Tap(1, 0);
    EXPECT_EQ(GameData::NumKeo1, 3);
    EXPECT_EQ(GameData::NumKeo2, 0);
    EXPECT_EQ(text(harness.keo1), "3/20");
    // 0.2 s outlasts the 0.15 s removal delay; without the wait the second tap would be ignored
    // and NumKeo2 would stay 0.
    harness.StepSeconds(0.2f);
    harness.Tap(0, 6);
    EXPECT_EQ(GameData::NumKeo2, 4);
    EXPECT_EQ(text(harness.keo2), "4/15");
}

TEST_F(Removal, OneKindCollectionHidesTheSecondDisplay) {
    auto& harness = StartWith(DeadRowsWith('T', {{0, 0}, {1, 0}, {2, 0}}), Collect({Target(GameData::TAO, 2)}));
    // Switched on by hand, so that finding it hidden proves the board turns it off, not that it
    // happened to be off already.
    harness.keo2->SetActive(true);
    harness.StepSeconds(0.1f);
    EXPECT_FALSE(harness.keo2->activeSelf());
    harness.Tap(0, 0);
    EXPECT_EQ(harness.keo1->GetComponentInChildren<platform::TextElement>(true)->text, "3/2")
        << "counts go past the target";
}

// One removal must raise both counters by three. A search that stopped at the first matching entry
// would leave NumKeo2 at 0.
TEST_F(Removal, TwoEntriesOfOneKindBothCount) {
    auto& harness = StartWith(DeadRowsWith('T', {{0, 0}, {1, 0}, {2, 0}}),
                              Collect({Target(GameData::TAO, 5), Target(GameData::TAO, 7)}));
    harness.Tap(0, 0);
    EXPECT_EQ(GameData::NumKeo1, 3);
    EXPECT_EQ(GameData::NumKeo2, 3);
}

TEST_F(Removal, CollectionCountsTheTappedCandysTemplateKind) {
    // The group is formed by picture; the count goes by the tapped candy's
    // template kind.
    auto& harness = StartWith(DeadRowsWith('T', {{0, 0}, {1, 0}, {2, 0}}), Collect({Target(GameData::NGO, 9)}));
    // Changes the kind of the tapped candy alone; its picture still matches the other two. The
    // count rises by the size of the group, 3, not by the number of candies of the wanted kind,
    // which would be 1.
    harness.KeoAt(1, 0)->NameCollection = GameData::NGO;
    harness.Tap(1, 0);
    EXPECT_EQ(GameData::NumKeo1, 3);
}

TEST_F(Removal, ComboDrawsTheTappedCandyAboveTheOthers) {
    auto& harness = StartWith(DeadRowsWith('N', {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}}));
    // The candies are collected before the tap because the board empties their cells at once. The
    // objects themselves live on through the 0.3 s combo delay, so the pointers can still be read
    // after it.
    std::vector<Keo*> keos;
    for (int c = 0; c < 6; ++c) keos.push_back(harness.KeoAt(0, c));
    harness.Tap(0, 2);
    for (int c = 0; c < 6; ++c) {
        EXPECT_TRUE(keos[static_cast<std::size_t>(c)]->isCombo);
        EXPECT_EQ(keos[static_cast<std::size_t>(c)]->big, c == 2);
        // The others fly into the tapped candy, so it needs the higher order, 3 against 2, to stay
        // visible on top of them.
        EXPECT_EQ(keos[static_cast<std::size_t>(c)]->drawer()->drawingOrder, c == 2 ? 3 : 2);
    }
}

}  // namespace
}  // namespace board::testing
