// Service answers in a later frame, and the leaderboard's in-memory table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_fixture.h"
#include "platform/completions.h"
#include "platform/leaderboard.h"

namespace platform::test {
namespace {

using CompletionsTest = EngineTest;

// Checks two separate things: that posted answers run in a later engine frame step, in posting
// order, and how LeaderboardTable merges and orders reports. The completion tests advance the
// fixture's engine with Step and look at what ran between steps; a post made during a step must
// wait for the next. The table tests need no engine and read everything back through Entries, Find
// and revision.
TEST_F(CompletionsTest, AnswersRunInTheNextFrameStepInTheOrderPosted) {
    std::vector<std::string> ran;
    services.completions.Post([&] { ran.push_back("a"); });
    services.completions.Post([&] {
        ran.push_back("b");
        // Posted while answers run: waits for the frame after.
        services.completions.Post([&] { ran.push_back("c"); });
    });
    EXPECT_TRUE(ran.empty());
    Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(services.completions.pending(), 0u);
}

TEST_F(CompletionsTest, AnswerPostedDuringAFrameStepWaitsForTheNextOne) {
    int ran = 0;
    auto& probe = AddProbe(scene().CreateObject("asker"), "asker");
    // onStart runs inside the first Step, so this post is made in the middle of a frame rather
    // than before one.
    probe.onStart = [&](Probe&) { services.completions.Post([&] { ++ran; }); };
    Step();
    EXPECT_EQ(ran, 0);
    Step();
    EXPECT_EQ(ran, 1);
}

TEST_F(CompletionsTest, ShutdownDropsAnswersStillOnTheirWay) {
    int ran = 0;
    services.completions.Post([&] { ++ran; });
    engine->Shutdown();
    EXPECT_EQ(services.completions.pending(), 0u);
    EXPECT_EQ(ran, 0);
}

TEST(LeaderboardTable, BestScoreLatestTimeAndNewestFirst) {
    LeaderboardTable table;
    table.Record("levels", "bob", 3, 100);
    table.Record("levels", "alice", 9, 110);
    table.Record("levels", "bob", 2, 120);  // lower score: the time moves on, the best stays
    table.Record("other", "carol", 50, 130);
    // Bob comes first with the lower score because his last report, at 120, is newer than Alice's
    // at 110.
    EXPECT_EQ(table.Entries("levels", 0, 100), (std::vector<LeaderboardEntry>{{"bob", 3, 120}, {"alice", 9, 110}}));
    EXPECT_EQ(table.Entries("other", 0, 100).size(), 1u);
    EXPECT_TRUE(table.Entries("none", 0, 100).empty());
    ASSERT_NE(table.Find("levels", "alice"), nullptr);
    EXPECT_EQ(table.Find("levels", "alice")->score, 9);
    EXPECT_EQ(table.Find("levels", "dave"), nullptr);
}

TEST(LeaderboardTable, ReadsAWindowInReportOrderKeptAsEntriesChange) {
    LeaderboardTable table;
    for (int i = 0; i < 6; ++i) table.Record("levels", std::string(1, static_cast<char>('a' + i)), i, 100 + i);
    table.Put("levels", {"c", 40, 200});  // reported again: to the front
    table.Record("levels", "z", 1, 103);  // the same time as "d": by name after it
    using Entries = std::vector<LeaderboardEntry>;
    struct Case {
        std::size_t first, count;
        Entries want;
    };
    // The whole order is c 200, f 105, e 104, d 103, z 103, b 101, a 100. A start at 5 with a
    // count of 10 gives just the last two, and a start at 7, one past the end, gives none.
    const Case cases[] = {
        {0, 3, {{"c", 40, 200}, {"f", 5, 105}, {"e", 4, 104}}},
        {3, 2, {{"d", 3, 103}, {"z", 1, 103}}},
        {5, 10, {{"b", 1, 101}, {"a", 0, 100}}},
        {7, 1, {}},
        {100, 1, {}},
        {0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.first << ", " << c.count);
        EXPECT_EQ(table.Entries("levels", c.first, c.count), c.want);
    }
    const std::uint64_t seen = table.revision();
    // The same score and time as the first report for "a", so only the revision can show that it
    // was recorded; the table still holds 7 entries.
    table.Record("levels", "a", 0, 100);
    EXPECT_GT(table.revision(), seen) << "a report changes the revision even when the entry reads the same";
    EXPECT_EQ(table.Entries("levels", 0, 100).size(), 7u);
}

}  // namespace
}  // namespace platform::test
