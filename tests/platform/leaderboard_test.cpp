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
    EXPECT_EQ(table.Entries("levels"), (std::vector<LeaderboardEntry>{{"bob", 3, 120}, {"alice", 9, 110}}));
    EXPECT_EQ(table.Entries("other").size(), 1u);
    EXPECT_TRUE(table.Entries("none").empty());
    ASSERT_NE(table.Find("levels", "alice"), nullptr);
    EXPECT_EQ(table.Find("levels", "alice")->score, 9);
    EXPECT_EQ(table.Find("levels", "dave"), nullptr);
}

}  // namespace
}  // namespace platform::test
