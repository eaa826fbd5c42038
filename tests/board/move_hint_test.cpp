// The move hint: when it shows, what wiggles, and what stops it, on the fixed
// 1/60 s clock of the board scenarios.
#include "board/move_hint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "board_test_support.h"

namespace board::testing {
namespace {

using board::rules::Cell;

/// A dead board with four Tao down column 0 (the largest group) and three
/// Ngo down column 6.
std::vector<std::string> TwoGroups() {
    auto rows = DeadRowsWith('T', {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    for (int r = 0; r < 3; ++r) rows[static_cast<std::size_t>(8 - r)][6] = 'N';
    return rows;
}

const std::vector<Cell> kTaoGroup = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};

class MoveHintTest : public ::testing::Test {
protected:
    /// A board screen whose object carries the hint before the board
    /// controller, as the real board screen has it; every candy at rest.
    BoardHarness& Start(bool on = true) {
        h.reset();  // one harness at a time
        h = std::make_unique<BoardHarness>(MatchSettings{.timePlay = 120});
        hint = &h->host->AddComponent<MoveHint>();
        hint->on = on;
        h->StartMatch();
        h->Layout(TwoGroups());
        h->Settle();
        return *h;
    }

    /// The turn of a cell's candy picture, degrees.
    float Turn(int row, int column) const {
        Keo* keo = h->KeoAt(row, column);
        return keo && keo->drawer() ? keo->drawer()->object().localRotation : 0.0f;
    }
    /// The largest turn of any picture outside `cells`.
    float LargestTurnOutside(const std::vector<Cell>& cells) const {
        float most = 0;
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 7; ++c)
                if (std::find(cells.begin(), cells.end(), Cell{r, c}) == cells.end())
                    most = std::max(most, std::fabs(Turn(r, c)));
        return most;
    }
    /// Steps until the idle count is within a frame of `seconds`.
    void IdleUntil(float seconds) {
        while (hint->idleSeconds() + kFrame < seconds) h->Step();
    }
    /// The largest turn of the group's pictures over one cycle of the wiggle.
    float LargestTurnOverACycle(const std::vector<Cell>& cells) {
        float most = 0;
        for (int i = 0; i < static_cast<int>(MoveHint::kCycleSeconds / kFrame); ++i) {
            h->Step();
            for (Cell c : cells) most = std::max(most, std::fabs(Turn(c.row, c.column)));
        }
        return most;
    }

    std::unique_ptr<BoardHarness> h;
    MoveHint* hint = nullptr;
};

TEST_F(MoveHintTest, TheLargestGroupWigglesAfterFiveSecondsWithoutATap) {
    Start();
    IdleUntil(MoveHint::kIdleSeconds);
    EXPECT_TRUE(hint->cells().empty()) << "shown a frame early, at " << hint->idleSeconds() << " s";
    h->Step();
    EXPECT_GE(hint->idleSeconds(), MoveHint::kIdleSeconds);
    EXPECT_EQ(hint->cells(), kTaoGroup);

    // Gently: a few degrees either way, and only the group's pictures.
    const float most = LargestTurnOverACycle(kTaoGroup);
    EXPECT_GT(most, MoveHint::kWiggleDegrees * 0.8f);
    EXPECT_LE(most, MoveHint::kWiggleDegrees);
    EXPECT_EQ(LargestTurnOutside(kTaoGroup), 0.0f);
    // The candies themselves stay in their cells, so a tap still picks them.
    for (Cell c : kTaoGroup)
        EXPECT_EQ(h->board().cell(c.row, c.column)->position(), h->board().RestingPosition(c.row, c.column));
}

TEST_F(MoveHintTest, ATapStopsItAndTheCountStartsAgain) {
    Start();
    IdleUntil(MoveHint::kIdleSeconds + 1);
    ASSERT_FALSE(hint->cells().empty());
    h->Tap(8, 3);  // a lone candy: refused, but a tap all the same
    EXPECT_TRUE(hint->cells().empty());
    EXPECT_EQ(LargestTurnOutside({}), 0.0f) << "every picture stands straight again";
    EXPECT_LT(hint->idleSeconds(), 2 * kFrame);
    IdleUntil(MoveHint::kIdleSeconds);
    EXPECT_TRUE(hint->cells().empty());
    h->Step();
    EXPECT_EQ(hint->cells(), kTaoGroup);
}

TEST_F(MoveHintTest, AfterARemovalTheNewLargestGroupIsShown) {
    Start();
    h->Tap(0, 0);  // the Tao go; the Ngo are left as the only group
    h->StepSeconds(2);
    h->Settle();
    IdleUntil(MoveHint::kIdleSeconds + 0.1f);
    ASSERT_FALSE(hint->cells().empty()) << "the refill left " << h->Kinds().size() << " rows";
    const auto& shown = hint->cells();
    for (Cell c : shown) EXPECT_EQ(h->KeoAt(c.row, c.column)->type, h->KeoAt(shown[0].row, shown[0].column)->type);
    EXPECT_GE(shown.size(), 3u);
}

TEST_F(MoveHintTest, NothingWigglesWhilePausedOrWhileCandiesFall) {
    Start();
    IdleUntil(MoveHint::kIdleSeconds + 1);
    ASSERT_FALSE(hint->cells().empty());

    // A pause stops the wiggle and the count.
    h->PressBack();
    ASSERT_TRUE(GameControll::isPause);
    const float idle = hint->idleSeconds();
    h->StepSeconds(10);
    EXPECT_TRUE(hint->cells().empty());
    EXPECT_EQ(LargestTurnOutside({}), 0.0f);
    EXPECT_EQ(hint->idleSeconds(), idle);
    GameControll::isPause = false;  // what the pause panel's resume does
    h->Step();
    EXPECT_EQ(hint->cells(), kTaoGroup) << "back at once: the idle time was already past";

    // A candy on its way down: the hint waits until it has landed.
    platform::SceneObject* candy = h->board().cell(8, 2);
    candy->SetPosition(h->board().RestingPosition(8, 2) + platform::Vec3{0, 2, 0});
    h->Step();
    EXPECT_TRUE(hint->cells().empty());
    EXPECT_EQ(LargestTurnOutside({}), 0.0f);
    h->StepSeconds(0.5f);  // 2 units at 9 units a second
    EXPECT_EQ(hint->cells(), kTaoGroup);
}

TEST_F(MoveHintTest, TheSettingTurnsItOffAndTheEndOfTheMatchEndsIt) {
    Start(false);
    h->StepSeconds(12);
    EXPECT_TRUE(hint->cells().empty());
    EXPECT_EQ(LargestTurnOutside({}), 0.0f);

    Start();
    IdleUntil(MoveHint::kIdleSeconds + 1);
    ASSERT_FALSE(hint->cells().empty());
    GameControll::isGameOver = true;
    h->Step();
    EXPECT_TRUE(hint->cells().empty());
    EXPECT_EQ(LargestTurnOutside({}), 0.0f);
}

}  // namespace
}  // namespace board::testing
