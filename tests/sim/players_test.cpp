// The simulated players on fixed boards: which group each one taps.
#include "sim/players.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace sim {
namespace {

using board::rules::Cell;
using board::rules::KindGrid;

/// Which group of `groups` holds `cell`; -1 for none.
int GroupOf(const std::vector<Group>& groups, Cell cell) {
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (std::find(groups[i].cells.begin(), groups[i].cells.end(), cell) != groups[i].cells.end())
            return static_cast<int>(i);
    return -1;
}

// A board with groups of 3 (A), 5 (B), 4 (C) and 4 (D, along a diagonal);
// the lower-case letters and the D at the bottom left match nothing.
const KindGrid kBoard = KindGrid::FromRows({
    "AAxyzD",
    "AwvuDt",
    "BBsDrq",
    "BBDpoC",
    "BmnlCC",
    "DkjhgC",
});

TEST(LegalGroups, EachGroupOfThreeOrMoreOnceInScanOrder) {
    const std::vector<Group> groups = LegalGroups(kBoard);
    ASSERT_EQ(groups.size(), 4u);
    // Ordered by the first cell met scanning from the bottom row, left to right.
    const struct {
        int kind;
        int size;
        // A Cell is {row, column} with row 0 at the bottom, while FromRows takes the top row
        // first: {0, 5} is the C that ends the last string and {4, 0} the A that starts the
        // second.
        Cell first;
    } expected[] = {{'C', 4, {0, 5}}, {'B', 5, {1, 0}}, {'D', 4, {2, 2}}, {'A', 3, {4, 0}}};
    for (std::size_t i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(groups[i].kind, expected[i].kind);
        EXPECT_EQ(groups[i].size(), expected[i].size);
        EXPECT_EQ(groups[i].cells.front(), expected[i].first);
    }
}

TEST(ChooseTap, GreedyTapsTheLargestGroup) {
    struct Case {
        const char* name;
        KindGrid board;
        std::vector<int> wanted;
        Cell expected;
    };
    // In the first board the B's cover three cells of the bottom row and two above, five in all
    // against three A's, so the tap is {0, 1}, the first B met. In the last board the A's of two
    // rows touch and form one group of eight, which beats the five C's.
    const Case cases[] = {
        {"largest of several", KindGrid::FromRows({"AAAbc", "deBBf", "gBBBh"}), {}, {0, 1}},
        {"ties go to the first in scan order", KindGrid::FromRows({"AAAbc", "dBBBf"}), {}, {0, 1}},
        {"a wanted kind comes first, even smaller", KindGrid::FromRows({"AAAbc", "deBBf", "gBBBh"}), {'A'}, {2, 0}},
        {"an unwanted board falls back to size", KindGrid::FromRows({"AAAbc", "deBBf", "gBBBh"}), {'z'}, {0, 1}},
        {"a combo of eight over a group of five", KindGrid::FromRows({"CCCCCx", "yzAAAA", "AAAAvw"}), {}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Random random(1);
        const auto tap = ChooseTap(PlayerKind::Greedy, c.board, c.wanted, random);
        ASSERT_TRUE(tap.has_value());
        EXPECT_EQ(*tap, c.expected);
    }
}

TEST(ChooseTap, GreedyOnADeadBoardStillTaps) {
    platform::Random random(1);
    // Four different letters hold no legal group and still give a tap; a board of dots alone gives
    // an empty optional.
    const auto tap = ChooseTap(PlayerKind::Greedy, KindGrid::FromRows({"ab", "cd"}), {}, random);
    EXPECT_TRUE(tap.has_value());
    EXPECT_FALSE(ChooseTap(PlayerKind::Greedy, KindGrid::FromRows({"..", ".."}), {}, random).has_value());
}

TEST(ChooseTap, RandomTapsEveryLegalGroupAndNothingElse) {
    const std::vector<Group> groups = LegalGroups(kBoard);
    platform::Random random(5);
    std::map<int, int> hits;
    for (int i = 0; i < 2000; ++i) {
        const auto tap = ChooseTap(PlayerKind::Random, kBoard, {}, random);
        ASSERT_TRUE(tap.has_value());
        const int g = GroupOf(groups, *tap);
        ASSERT_GE(g, 0) << "a random player taps only legal groups";
        ++hits[g];
    }
    // A group that was never tapped has no entry in `hits`, and the loop below would pass over it
    // in silence, so the count is compared first.
    ASSERT_EQ(hits.size(), groups.size());
    // The choice is even per group, not per cell: 2000 taps over four groups give about 500 each.
    // An even pick among the 16 grouped cells would give B 5/16, or 625, and A 3/16, or 375, both
    // outside the tolerance of 100.
    for (const auto& [g, n] : hits) EXPECT_NEAR(n, 500, 100) << "group " << g;
}

TEST(ChooseTap, CasualPicksAmongTheThreeLargestAndSometimesSlips) {
    // Groups of 6, 5, 4 and 3: the casual player never means the 3.
    const KindGrid board = KindGrid::FromRows({
        "AAAxyzq",
        "BBBBwvu",
        "CCCCCts",
        "DDDDDDr",
    });
    const std::vector<Group> groups = LegalGroups(board);
    ASSERT_EQ(groups.size(), 4u);
    platform::Random random(9);
    std::map<int, int> hits;
    constexpr int kTaps = 4000;
    // The bottom row is scanned first, so groups 0 to 3 have sizes 6, 5, 4 and 3; key -1 gathers
    // the taps on loose letters.
    for (int i = 0; i < kTaps; ++i) ++hits[GroupOf(groups, *ChooseTap(PlayerKind::Casual, board, {}, random))];
    // Meant taps: a third each on the three largest; slips land on any of the 28 candies.
    const double slip = kCasualSlipRate * kTaps;
    // Of the 7 x 4 = 28 cells, 6 + 5 + 4 + 3 = 18 lie in groups, which leaves 10 for a slip to hit
    // outside them.
    EXPECT_NEAR(hits[-1], slip * 10 / 28, slip * 0.2) << "slips onto candies of no group";
    EXPECT_NEAR(hits[3], slip * 3 / 28, slip * 0.1) << "the group of three is reached only by a slip";
    const int sizes[] = {6, 5, 4};
    for (int g = 0; g < 3; ++g)
        EXPECT_NEAR(hits[g], (kTaps - slip) / 3 + slip * sizes[g] / 28, kTaps * 0.03) << "group " << g;
}

TEST(ChooseTap, SameSeedSameChoices) {
    for (PlayerKind kind : {PlayerKind::Greedy, PlayerKind::Random, PlayerKind::Casual}) {
        platform::Random a(42), b(42);
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(ChooseTap(kind, kBoard, {}, a), ChooseTap(kind, kBoard, {}, b)) << PlayerName(kind);
    }
}

TEST(Players, NamesAndPace) {
    for (PlayerKind kind : {PlayerKind::Greedy, PlayerKind::Random, PlayerKind::Casual})
        EXPECT_EQ(ParsePlayer(PlayerName(kind)), kind);
    EXPECT_FALSE(ParsePlayer("Greedy").has_value());
    EXPECT_FALSE(ParsePlayer("").has_value());
    platform::Random random(3);
    float lo = 10, hi = 0;
    for (int i = 0; i < 1000; ++i) {
        const float d = NextTapDelay(random);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    EXPECT_GE(lo, kFastestTapSeconds);
    EXPECT_LT(hi, kSlowestTapSeconds);
    // The two bounds above would also pass for a constant delay; these need the 1000 draws to
    // spread toward both ends.
    EXPECT_LT(lo, 0.45f);
    EXPECT_GT(hi, 1.15f);
}

}  // namespace
}  // namespace sim
