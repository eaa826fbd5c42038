// The match clock, the end of a match with its advert, the pause and the back key.
#include <algorithm>

#include "ads/admanager2.h"
#include "board_test_support.h"
#include "engine/routine_scheduler.h"

namespace board::testing {
namespace {

class Clock : public BoardTest {
protected:
    /// Waiting routines other than the advertising manager's setup, which
    /// waits its five seconds from the first frame.
    std::size_t PendingRoutines() const {
        const bool setupWaits = Admanager2::instance && !Admanager2::instance->setupDone;
        return h->scene().routines().waitingCount() - (setupWaits ? 1 : 0);
    }
};

TEST_F(Clock, StartsAtTheMatchLengthBoostersIncluded) {
    // A 60-second level with the 10-second booster: the match start has
    // already made GameData::TimePlay 70.
    auto& harness = Start({.timePlay = 60 + 10});
    EXPECT_EQ(harness.board().timeplayValue(), 70);
    EXPECT_EQ(harness.timer->text, "70");
}

TEST_F(Clock, FirstSecondGoesBetweenOneAndAHalfAndTwoAndAHalfSecondsAfterTheBuild) {
    for (double startFraction : {0.0, 0.25, 0.5, 0.9}) {
        auto& harness = Start({.timePlay = 60, .secondsOfDay = 8 * 3600.0 + 30 + startFraction});
        int frames = 0;
        while (harness.board().timeplayValue() == 60 && frames < 400) {
            harness.Step();
            ++frames;
        }
        const float seconds = frames / 60.0f;  // since the frame of the build
        EXPECT_GE(seconds, 1.5f) << "start fraction " << startFraction;
        EXPECT_LE(seconds, 2.5f) << "start fraction " << startFraction;
        // From then on, one second per second of the wall clock.
        harness.StepSeconds(20);
        EXPECT_NEAR(harness.board().timeplayValue(), 59 - 20, 1);
        // The text is written when a clock routine starts, so in the frame of
        // a decrement it still shows the second before.
        const int shown = std::stoi(harness.timer->text);
        EXPECT_TRUE(shown == harness.board().timeplayValue() || shown == harness.board().timeplayValue() + 1);
        harness.Step();
        EXPECT_EQ(harness.timer->text, std::to_string(harness.board().timeplayValue()));
    }
}

TEST_F(Clock, OneRoutinePerFrameAboutNinetyWaiting) {
    Start({.timePlay = 60});
    h->StepSeconds(3);
    EXPECT_GE(PendingRoutines(), 88u);
    EXPECT_LE(PendingRoutines(), 93u);
}

TEST_F(Clock, MatchEndsWhenTheClockRunsOut) {
    auto& harness = StartWith(DeadRowsWith('T', {{0, 0}, {1, 0}, {2, 0}}), {.timePlay = 3});
    int frames = 1;
    while (!GameControll::isGameOver && frames < 600) {
        harness.Step();
        ++frames;
    }
    ASSERT_TRUE(GameControll::isGameOver);
    const float seconds = frames / 60.0f;
    EXPECT_GE(seconds, 3.5f);
    EXPECT_LE(seconds, 6.0f);
    EXPECT_EQ(harness.timer->text, "0");
    EXPECT_EQ(harness.board().timeplayValue(), 0);

    harness.Step();
    EXPECT_TRUE(harness.panelGameOver->activeSelf());
    EXPECT_TRUE(harness.Logged("Level Completed"));
    // Taps do nothing once the match is over, and no new clock routine starts.
    harness.Tap(0, 0);
    EXPECT_NE(harness.board().cell(0, 0), nullptr);
    harness.StepSeconds(1.6f);
    EXPECT_EQ(PendingRoutines(), 0u);
    // Said once, not at every frame the results panel stays up.
    const auto& lines = harness.services.log.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Level Completed"), 1);
}

TEST_F(Clock, TickerFinishesAfterTheEnd) {
    auto& harness = StartWith(DeadRowsWith('T', {{0, 0}, {1, 0}, {2, 0}}));
    harness.Tap(0, 0);
    GameControll::isGameOver = true;  // as the clock would, with points still pending
    harness.StepSeconds(1);
    EXPECT_EQ(GameData::Score, 30);
    EXPECT_EQ(harness.score->text, "Score 30");
}

TEST_F(Clock, EndOfMatchAdvertCyclesInterstitialInterstitialRewarded) {
    platform::MemoryStore::Values carried;  // "Ads" absent at first
    struct Expected {
        int interstitials;
        int rewarded;
        int ads;
    };
    for (Expected e : {Expected{1, 0, 1}, Expected{1, 0, 2}, Expected{0, 1, 0}}) {
        BoardHarness harness({.timePlay = 0});
        harness.store = platform::MemoryStore(carried);
        harness.StartMatch();
        harness.StepSeconds(2);
        ASSERT_TRUE(GameControll::isGameOver);
        ASSERT_NE(Admanager2::instance, nullptr);
        EXPECT_EQ(Admanager2::instance->interstitialRequests, e.interstitials);
        EXPECT_EQ(Admanager2::instance->rewardedRequests, e.rewarded);
        EXPECT_EQ(harness.store.GetInt("Ads"), e.ads);
        harness.StepSeconds(1);  // chosen once per match
        EXPECT_EQ(Admanager2::instance->interstitialRequests + Admanager2::instance->rewardedRequests, 1);
        EXPECT_EQ(harness.store.FlushCalls(), 0) << "the count is stored without a flush";
        carried = harness.store.All();
    }
}

TEST_F(Clock, EndOfMatchWithoutAdvertisingManagerStillCounts) {
    BoardHarness harness({.timePlay = 0});
    harness.scene().Destroy(harness.scene().Find("Admanager2"));
    harness.StartMatch();
    harness.StepSeconds(2);
    EXPECT_EQ(harness.store.GetInt("Ads"), 1);
    EXPECT_TRUE(harness.Logged("no advertising manager"));
}

TEST_F(Clock, PauseStopsTheClockAndTapsButNotTheCandiesOrTheTicker) {
    auto& harness = StartWith(DeadRowsWith('T', {{0, 0}, {1, 0}, {2, 0}, {4, 4}, {5, 4}, {6, 4}}), {.timePlay = 60});
    harness.StepSeconds(2);
    harness.services.input.backPressed = true;
    harness.Tap(5, 4);  // pauses, and 30 points are pending
    EXPECT_TRUE(GameControll::isPause);
    EXPECT_EQ(GameControll::pendingScore(), 30);
    harness.Step();
    EXPECT_TRUE(harness.panelPause->activeSelf());
    harness.StepSeconds(1.6f);
    EXPECT_EQ(PendingRoutines(), 0u) << "no clock routine starts while paused";
    const int frozen = harness.board().timeplayValue();

    harness.Tap(1, 0);
    EXPECT_NE(harness.board().cell(1, 0), nullptr) << "taps are ignored while paused";
    platform::SceneObject* candy = harness.board().cell(3, 3);
    candy->SetPosition(candy->position() + platform::Vec3{0, 1, 0});
    harness.StepSeconds(30);
    EXPECT_EQ(harness.board().timeplayValue(), frozen);
    EXPECT_EQ(candy->position(), harness.board().RestingPosition(3, 3)) << "candies keep moving";
    EXPECT_EQ(GameData::Score, 30) << "the ticker keeps running";

    // The pause panel resumes the match by clearing the flag.
    GameControll::isPause = false;
    harness.panelPause->SetActive(false);
    harness.Step();
    EXPECT_GT(PendingRoutines(), 0u);
    harness.Tap(1, 0);
    EXPECT_EQ(harness.board().cell(1, 0), nullptr);
}

TEST_F(Clock, LongPauseCostsAtMostThreeSeconds) {
    auto& harness = Start({.timePlay = 60});
    harness.StepSeconds(5.3f);
    const int atPause = harness.board().timeplayValue();
    harness.PressBack();
    harness.StepSeconds(60);
    GameControll::isPause = false;
    harness.StepSeconds(1.5f);
    const int lost = atPause - harness.board().timeplayValue();
    EXPECT_GE(lost, 1);
    EXPECT_LE(lost, 3);
}

TEST_F(Clock, LookingAwayPausesARunningMatchAndNeverResumesIt) {
    auto& harness = Start({.timePlay = 60});
    harness.StepSeconds(2);
    for (int hides = 0; hides < 2; ++hides) {  // hidden twice: still paused (the back key would toggle)
        harness.services.input.hidden = true;
        harness.Step();
        EXPECT_TRUE(GameControll::isPause) << "after " << hides + 1 << " hides";
    }
    harness.StepSeconds(1.1f);  // the second already counting ends, as with the pause button
    const int atHide = harness.board().timeplayValue();
    harness.StepSeconds(10);
    EXPECT_TRUE(harness.panelPause->activeSelf()) << "the pause panel greets the player's return";
    EXPECT_EQ(harness.board().timeplayValue(), atHide);
}

TEST_F(Clock, BackKeyAndTapInOneFrame) {
    auto& harness = StartWith(DeadRowsWith('T', {{0, 0}, {1, 0}, {2, 0}}));
    harness.services.input.backPressed = true;
    harness.Tap(1, 0);
    EXPECT_TRUE(GameControll::isPause);
    EXPECT_EQ(GameControll::pendingScore(), 30) << "the tap of the same frame is still handled";
    harness.PressBack();
    EXPECT_TRUE(GameControll::isPause) << "while paused the back key belongs to the pause panel";
}

}  // namespace
}  // namespace board::testing
