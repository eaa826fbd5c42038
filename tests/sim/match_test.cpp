// Simulated matches on the real board screen: exact by seed, at a human pace,
// the same across worker processes, and the summaries the simulator writes.
#include "sim/match.h"
#include "sim/balance.h"
#include "sim/batch.h"

#include <gtest/gtest.h>

namespace sim {
namespace {

// A level that does not parse is reported with the parser's message. The default LevelDef then
// stands in, since `value()` would throw while the constants below are being initialised, before a
// test could run.
LevelDef Level(const char* json) {
    std::string error;
    auto def = ParseLevel(json, &error);
    EXPECT_TRUE(def.has_value()) << error;
    return def.value_or(LevelDef{});
}

const LevelDef kShortScore = Level(R"({"level": 3, "mission": "score", "target": 900, "time": 20})");
const LevelDef kShortCollection = Level(
    R"({"level": 4, "mission": "collection", "collect": [{"kind": "DAU", "count": 12}, {"kind": "OT", "count": 10}], "time": 20})");

// Compares `secondsToTarget` exactly too, because a replay of the same seed must match to the last
// bit. A new field in MatchResult has to be added here, or differences in it pass unnoticed.
bool Same(const MatchResult& a, const MatchResult& b) {
    return a.won == b.won && a.score == b.score && a.collected[0] == b.collected[0] &&
           a.collected[1] == b.collected[1] && a.secondsToTarget == b.secondsToTarget && a.taps == b.taps &&
           a.refused == b.refused && a.frames == b.frames;
}

TEST(PlayMatch, ExactBySeedAndDifferentAcrossSeeds) {
    const MatchResult a = PlayMatch({kShortScore, PlayerKind::Casual, 11});
    const MatchResult b = PlayMatch({kShortScore, PlayerKind::Casual, 11});
    // Only the seed differs from the other two.
    const MatchResult c = PlayMatch({kShortScore, PlayerKind::Casual, 12});
    EXPECT_TRUE(Same(a, b));
    EXPECT_FALSE(Same(a, c));
}

TEST(PlayMatch, PlaysTheClockOutAtAHumanPace) {
    for (PlayerKind player : {PlayerKind::Greedy, PlayerKind::Random, PlayerKind::Casual}) {
        SCOPED_TRACE(PlayerName(player));
        const MatchResult r = PlayMatch({kShortScore, player, 5});
        // 20 s on the clock; a tap every 0.4 to 1.2 s, or later while candies fall.
        EXPECT_GE(r.taps, 20 / 1.2 * 0.8);
        // At most 50 taps. The lower bound above is about 13.3, so at least 14, where the factor
        // 0.8 allows for waits on falling candies.
        EXPECT_LE(r.taps, 20 / 0.4);
        EXPECT_GT(r.score, 0);
        // The opening countdown, the 20 s clock and its last checks, and the
        // results panel's second: the match is not cut short.
        EXPECT_GE(r.frames, 60 * (20 + 4));
        // At 60 frames a second the match must take between 1440 and 1740 frames.
        EXPECT_LE(r.frames, 60 * (20 + 9));
        EXPECT_EQ(r.won, r.score >= kShortScore.target);
        // A negative time means the target was not reached, so it must agree with the verdict.
        EXPECT_EQ(r.won, r.secondsToTarget >= 0);
        if (player != PlayerKind::Casual) {
            EXPECT_EQ(r.refused, 0) << "only the casual player slips";
        }
    }
}

TEST(PlayMatch, CollectionCountsDecideTheVerdict) {
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        const MatchResult r = PlayMatch({kShortCollection, PlayerKind::Greedy, seed});
        // Both counts must be met, 12 of the first kind and 10 of the second, in the order of the
        // level's "collect" list. The verdict is worked out again from the counts, so a seed may
        // win or lose.
        EXPECT_EQ(r.won, r.collected[0] >= 12 && r.collected[1] >= 10) << "seed " << seed;
        // Without this, matches that collect nothing would pass the check above as plain losses.
        EXPECT_GT(r.collected[0] + r.collected[1], 0);
    }
}

TEST(PlayMatch, DoubleScoreDoublesEveryPoint) {
    // The board's draws and the greedy player's choices do not depend on
    // points, so the same seed makes the same moves worth twice as much.
    const MatchResult plain = PlayMatch({kShortScore, PlayerKind::Greedy, 21});
    const MatchResult doubled = PlayMatch({kShortScore, PlayerKind::Greedy, 21, {.x2 = true}});
    EXPECT_EQ(doubled.score, 2 * plain.score);
    // Equal taps support that the moves were the same, so the doubled score does not come from a
    // different game.
    EXPECT_EQ(doubled.taps, plain.taps);
    const MatchResult longer = PlayMatch({kShortScore, PlayerKind::Greedy, 21, {.seconds = 10}});
    EXPECT_GT(longer.taps, plain.taps);
    // Ten more seconds are at least 600 more frames.
    EXPECT_GE(longer.frames, plain.frames + 60 * 10);
}

TEST(PlayMatches, WorkerProcessesGiveTheSameResultsInOrder) {
    std::vector<MatchSetup> setups;
    // Levels and players alternate, so results handed back in the wrong order would not match. The
    // ten matches also cannot be split evenly among three workers.
    for (int run = 0; run < 5; ++run) {
        setups.push_back({kShortScore, PlayerKind::Casual, MatchSeed(3, kShortScore.level, run)});
        setups.push_back({kShortCollection, PlayerKind::Random, MatchSeed(3, kShortCollection.level, run)});
    }
    std::vector<MatchResult> alone, pooled;
    std::string error;
    std::size_t lastDone = 0;
    ASSERT_TRUE(PlayMatches(setups, 1, alone, error)) << error;
    ASSERT_TRUE(PlayMatches(setups, 3, pooled, error, [&](std::size_t done, std::size_t total) {
        // Progress may repeat a count but not go back, and the check after the call needs it to
        // end on the full total.
        EXPECT_GE(done, lastDone);
        EXPECT_EQ(total, setups.size());
        lastDone = done;
    })) << error;
    EXPECT_EQ(lastDone, setups.size());
    // Must hold before the loop, which indexes both lists by the same `i`.
    ASSERT_EQ(pooled.size(), alone.size());
    for (std::size_t i = 0; i < alone.size(); ++i) EXPECT_TRUE(Same(alone[i], pooled[i])) << "match " << i;
}

// A batch makes each setup when its match is played, and hands each result
// over as it arrives: a batch of millions of matches holds neither millions
// of setups nor, through a sink, millions of results.
TEST(PlayMatches, SetupsAreMadeAsTheMatchesArePlayed) {
    std::size_t made = 0;
    const auto setupAt = [&](std::size_t i) {
        ++made;
        return MatchSetup{kShortScore, PlayerKind::Greedy, MatchSeed(5, kShortScore.level, static_cast<int>(i))};
    };
    std::vector<std::size_t> arrived;
    std::string error;
    ASSERT_TRUE(PlayMatches(
        4, setupAt, 1, [&](std::size_t i, const MatchResult&) { arrived.push_back(i); }, error,
        [&](std::size_t done, std::size_t) { EXPECT_EQ(made, done) << "setups were made ahead of their matches"; }))
        << error;
    EXPECT_EQ(made, 4u);
    EXPECT_EQ(arrived, (std::vector<std::size_t>{0, 1, 2, 3}));
}

TEST(MatchSeed, DependsOnLevelAndRunOnly) {
    EXPECT_EQ(MatchSeed(1, 4, 7), MatchSeed(1, 4, 7));
    // Level 4, run 7 must differ from level 7, run 4. A seed that simply added the two would give
    // the same value for both.
    EXPECT_NE(MatchSeed(1, 4, 7), MatchSeed(1, 7, 4));
    EXPECT_NE(MatchSeed(1, 4, 7), MatchSeed(2, 4, 7));
    EXPECT_NE(MatchSeed(1, 4, 7), MatchSeed(1, 4, 8));
}

TEST(Balance, SummaryAndCsv) {
    std::vector<MatchResult> results(4);
    results[0] = {.won = true, .score = 900, .secondsToTarget = 10};
    results[1] = {.won = true, .score = 1100, .secondsToTarget = 14};
    // A lost match: its time is left at the default and must not enter the median time.
    results[2] = {.won = false, .score = 500};
    results[3] = {.won = true, .score = 1000, .secondsToTarget = 12.5f};
    const LevelSummary s = Summarise(kShortScore, PlayerKind::Greedy, results);
    EXPECT_EQ(s.runs, 4);
    EXPECT_DOUBLE_EQ(s.winRate(), 0.75);
    // The sorted scores are 500, 900, 1000 and 1100. With an even count the median is the mean of
    // the middle two, 950.
    EXPECT_DOUBLE_EQ(s.medianScore, 950);
    ASSERT_TRUE(s.medianSecondsToTarget.has_value());
    // Taken over the three wins only: 10, 12.5 and 14.
    EXPECT_DOUBLE_EQ(*s.medianSecondsToTarget, 12.5);
    const LevelSummary none = Summarise(kShortCollection, PlayerKind::Casual, {MatchResult{}});
    // Whole numbers are written without decimals and others with four. The second level was not
    // won, so it has no median time and its row ends in an empty field.
    EXPECT_EQ(BalanceCsv({s, none}),
              "level,player,runs,win_rate,mission,median_score,median_collected_1,median_collected_2,"
              "median_seconds_to_target\n"
              "3,greedy,4,0.7500,score,950,0,0,12.5000\n"
              "4,casual,1,0,collection,0,0,0,\n");
}

TEST(Balance, IntendedCurveFallsWithDipsAndBreathers) {
    EXPECT_NEAR(IntendedWinRate(1, 50), 0.95, 1e-9);
    EXPECT_NEAR(IntendedWinRate(50, 50), 0.40, 1e-9);
    for (int level = 2; level <= 50; ++level) {
        SCOPED_TRACE(level);
        const double here = IntendedWinRate(level, 50), before = IntendedWinRate(level - 1, 50);
        if (level % 5 == 0)
            EXPECT_LT(here, before - 0.05) << "a dip";
        else if (level % 5 == 1)
            EXPECT_GT(here, before + 0.08) << "the breather after it";
        else
            EXPECT_LT(here, before) << "otherwise it falls";
    }
}

}  // namespace
}  // namespace sim
