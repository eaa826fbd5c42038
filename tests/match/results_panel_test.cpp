// The results panel: the verdict one second after the end on the match's full
// score, saving at once, no way off the board that loses a win, the final
// level and the final win panel, and a match that ends while paused.
#include <gtest/gtest.h>
#include <string>

#include "match_fixture.h"

namespace match_test {
namespace {

constexpr int kFullBoard = 690;  // 63 candies in one group at base 10

using Outcome = PanelGameOver::Outcome;

class ResultsPanel : public MatchTest {};

// With some 1,400 points still to count when the clock runs out, the ticker
// needs over 9 s; the verdict still comes one second after the end, judged on
// the full total, and the shown score then counts up to it under a verdict
// that never changes.
// A mission of one kind shows its count centred on the panel, as a pair is.
TEST_F(ResultsPanel, OneCollectionKindStandsInTheMiddle) {
    for (std::size_t kinds : {1u, 2u}) {
        SCOPED_TRACE(kinds);
        std::vector<GameData::Collection> collect;
        for (auto kind : {GameData::DAU, GameData::OT}) {
            if (collect.size() == kinds) break;
            collect.emplace_back(kind).Count = 40;
        }
        Start({.timePlay = 1, .mission = GameData::COLLECTION, .collect = collect});
        ASSERT_TRUE(RunToTheEnd());
        h->StepSeconds(2.5f);
        platform::SceneObject* first = h->scene().Find("keo1");
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(first->activeInHierarchy());
        const platform::Rect one = platform::ElementRect(*first);
        const platform::Rect count = platform::ElementRect(*h->scene().Find("keo1Count"));
        const float left = one.x, right = kinds == 1 ? count.x + count.w : [&] {
            const platform::Rect c2 = platform::ElementRect(*h->scene().Find("keo2Count"));
            return c2.x + c2.w;
        }();
        EXPECT_NEAR((left + right) / 2, platform::kReferenceFrame.width / 2.0f, 12) << "the counts are off centre";
    }
}

TEST_F(ResultsPanel, JudgesOneSecondAfterTheEndOnTheFullScore) {
    Start({.timePlay = 1, .targetScore = 2 * kFullBoard});
    ScoreTwoFullBoards();
    ASSERT_TRUE(RunToTheEnd());
    const int total = GameData::Score + GameControll::pendingScore();
    EXPECT_EQ(total, 2 * kFullBoard);
    ASSERT_GT(GameControll::pendingScore(), 1000) << "the test needs a large score still to count";

    h->StepSeconds(0.9f);
    EXPECT_EQ(panel().outcome(), Outcome::None) << "judged before the one-second wait";
    const int flushesBefore = h->store.FlushCalls();
    EXPECT_EQ(TextOf("ThongBao"), "Time's up!");
    EXPECT_FALSE(Shown("Cancel")) << "the first second shows the end of the match alone";
    h->StepSeconds(0.15f);
    EXPECT_EQ(panel().outcome(), Outcome::Completed);
    EXPECT_EQ(TextOf("ThongBao"), "Level 1  completed");
    EXPECT_EQ(h->Plays("win"), 1);
    EXPECT_EQ(h->store.Persisted().at("LEVEL1"), 1) << "saved with the verdict, and flushed";
    EXPECT_EQ(h->store.GetInt("HIGH1"), total) << "the best score is the full total, not what was counted so far";
    EXPECT_EQ(h->store.GetInt("BEST"), 1);
    EXPECT_EQ(h->store.FlushCalls(), flushesBefore + 1) << "the win is saved in one flush";
    EXPECT_LT(GameData::Score, total) << "the shown score is still counting";
    h->StepSeconds(1.0f);  // the background fills in under the buttons
    EXPECT_TRUE(Shown("ReplayWenWin"));
    EXPECT_TRUE(Shown("Next"));

    h->StepSeconds(12);
    EXPECT_EQ(GameData::Score, total);
    EXPECT_EQ(TextOf("Score"), "Score\n" + std::to_string(total));
    EXPECT_EQ(panel().outcome(), Outcome::Completed);
    EXPECT_FALSE(Shown("ReplayWenFailed")) << "the verdict flipped";
    EXPECT_EQ(h->Plays("win"), 1);
    EXPECT_EQ(h->Plays("fail"), 0);
}

// Frame by frame from the end: the panel's first look is set before it is
// first drawn (no replay buttons, boxes or checks for a frame), the first
// second shows "Time's up!" over the dimmed board alone, and the texts and
// buttons come only once the background is drawn whole under them.
TEST_F(ResultsPanel, EveryFrameOfTheEndShowsOnlyWhatIsReady) {
    for (bool won : {true, false}) {
        SCOPED_TRACE(won ? "won" : "failed");
        Start({.timePlay = 1, .targetScore = won ? 10 : 100000});
        ScoreTwoFullBoards();
        ASSERT_TRUE(RunToTheEnd());
        h->Step();  // shown and drawn in this step; its Start comes in the next
        ASSERT_TRUE(h->panelGameOver->activeInHierarchy());
        const char* parts[] = {"ReplayWenWin", "ReplayWenFailed", "Next",   "PanelContents", "keo1", "keo2",
                               "keo1Done",     "keo2Done",        "Cancel", "WatchVideo",    "Score"};
        for (const char* part : parts) EXPECT_FALSE(Shown(part)) << part << " in the panel's first frame";
        EXPECT_TRUE(Shown("TimesUpDim"));
        EXPECT_EQ(TextOf("ThongBao"), "Time's up!");
        const auto& fill = Find("BG_GameOver")->GetComponent<platform::ImageElement>()->fillAmount;
        bool sawFilling = false, sawWhole = false;
        for (int frame = 0; frame < 150; ++frame) {
            h->Step();
            const bool whole = Shown("BG_GameOver") && fill >= 1;
            sawFilling |= Shown("BG_GameOver") && !whole;
            sawWhole |= whole;
            for (const char* part : {"Cancel", "WatchVideo", "Score", "ThongBao"}) {
                if (Shown(part) && !whole) {
                    EXPECT_TRUE(std::string(part) == "ThongBao" && Shown("TimesUpDim"))
                        << part << " over a background not yet drawn, frame " << frame;
                }
            }
        }
        EXPECT_TRUE(sawFilling);
        ASSERT_TRUE(sawWhole);
        EXPECT_TRUE(Shown("Cancel"));
        EXPECT_TRUE(Shown("WatchVideo"));
        EXPECT_TRUE(Shown(won ? "ReplayWenWin" : "ReplayWenFailed"));
        EXPECT_FALSE(Shown(won ? "ReplayWenFailed" : "ReplayWenWin"));
        EXPECT_EQ(TextOf("ThongBao"), won ? "Level 1  completed" : "Level 1  failed");
    }
}

// Home pressed at any frame of the panel's first three seconds, before or
// after the verdict, leaves with the win saved.
TEST_F(ResultsPanel, HomeAtAnyFrameOfTheFirstThreeSecondsKeepsTheWin) {
    for (int frame = 0; frame <= 180; frame += 1) {
        SCOPED_TRACE("home pressed " + std::to_string(frame) + " frames after the end");
        Start({.timePlay = 1, .targetScore = kFullBoard});
        ScoreTwoFullBoards();
        ASSERT_TRUE(RunToTheEnd());
        const int total = GameData::Score + GameControll::pendingScore();
        h->Step(frame + 1);  // the panel is shown at the first frame step after the end
        // Home comes with the rest of the panel once its background is drawn.
        if (!Shown("Cancel")) {
            ASSERT_LT(frame, 130) << "home never came";
            continue;
        }
        TapButton("Cancel");
        h->Step();
        ASSERT_NE(Find("MapScreen"), nullptr) << "home did not leave for the map";
        EXPECT_TRUE(h->store.HasKey("LEVEL1"));
        EXPECT_EQ(h->store.GetInt("HIGH1"), total);
        EXPECT_EQ(h->store.GetInt("BEST"), 1);
        if (::testing::Test::HasFailure()) return;
    }
}

// Leaving the board screen by any other way after the end (the program
// quits) still judges and saves, from the very frame step in which the
// clock ran out; a failed match saves nothing.
TEST_F(ResultsPanel, LeavingBeforeTheVerdictStillSaves) {
    struct Case {
        int target;
        int framesAfterTheEnd;
        bool saved;
    };
    const Case cases[] = {
        {kFullBoard, 0, true},      {kFullBoard, 1, true},       {kFullBoard, 20, true},
        {3 * kFullBoard, 0, false}, {3 * kFullBoard, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("target " + std::to_string(c.target) + ", quit " + std::to_string(c.framesAfterTheEnd) +
                     " frames after the end");
        Start({.timePlay = 1, .targetScore = c.target});
        ScoreTwoFullBoards();
        ASSERT_TRUE(RunToTheEnd());
        h->Step(c.framesAfterTheEnd);
        ASSERT_EQ(panel().outcome(), Outcome::None);
        h->engine->Shutdown();
        EXPECT_EQ(h->store.HasKey("LEVEL1"), c.saved);
        EXPECT_EQ(h->store.HasKey("HIGH1"), c.saved);
    }
}

// "MyLevel" = 100 (every level beaten, or a store from an older version that
// set it when the final level was merely chosen): a met target shows the
// final win panel, quietly, and still saves its level, best score and BEST.
TEST_F(ResultsPanel, WithEveryLevelBeatenAWinStillSaves) {
    Start({.timePlay = 1, .targetScore = kFullBoard}, 3, {{"MyLevel", 100}, {"BEST", 2}});
    ScoreTwoFullBoards();
    ASSERT_TRUE(RunToTheEnd());
    h->StepSeconds(1.1f);
    EXPECT_EQ(panel().outcome(), Outcome::Win);
    EXPECT_TRUE(Shown("WinPanel"));
    EXPECT_FALSE(Shown("Next"));
    EXPECT_EQ(h->Plays("win"), 0);
    // The rays behind the trophy turn at every frame step.
    ASSERT_TRUE(Shown("Rays"));
    const float angle = Find("Rays")->localRotation;
    h->Step(1);
    EXPECT_GT(Find("Rays")->localRotation, angle);
    EXPECT_TRUE(h->store.HasKey("LEVEL3"));
    EXPECT_EQ(h->store.GetInt("HIGH3"), 2 * kFullBoard);
    EXPECT_EQ(h->store.GetInt("BEST"), 3);
}

// Completing the final level marks the game as beaten and shows the final win
// panel; completing any other level, or failing the final one, does not.
TEST_F(ResultsPanel, CompletingTheFinalLevelShowsTheTrophy) {
    struct Case {
        int level;
        int target;
        Outcome outcome;
        bool marked;
    };
    const Case cases[] = {
        {50, kFullBoard, Outcome::Win, true},
        {49, kFullBoard, Outcome::Completed, false},
        {50, 3 * kFullBoard, Outcome::Failed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", target " + std::to_string(c.target));
        Start({.timePlay = 1, .targetScore = c.target}, c.level);
        GameData::FinalLevel = 50;
        ScoreTwoFullBoards();
        ASSERT_TRUE(RunToTheEnd());
        h->StepSeconds(1.1f);
        EXPECT_EQ(panel().outcome(), c.outcome);
        EXPECT_EQ(Shown("WinPanel"), c.outcome == Outcome::Win);
        EXPECT_EQ(h->store.GetInt("MyLevel") == 100, c.marked);
        EXPECT_EQ(h->store.HasKey("LEVEL" + std::to_string(c.level)), c.outcome != Outcome::Failed);
        if (c.outcome == Outcome::Win) {
            TapButton("WinHome");
            h->Step();
            EXPECT_NE(Find("MapScreen"), nullptr);
        }
    }
}

// Failed shows replay and home only, centred as a pair; a met collection
// count gets its check, a short one none.
TEST_F(ResultsPanel, FailedPanelCentresItsButtonsAndChecksMetCounts) {
    Start({.timePlay = 1,
           .mission = GameData::COLLECTION,
           .collect = {GameData::Collection(GameData::TAO), GameData::Collection(GameData::DAU)}});
    (*GameData::KeoCollection)[0].Count = 63;
    (*GameData::KeoCollection)[1].Count = 10;
    ScoreTwoFullBoards();  // 126 Tao, no Dau
    ASSERT_TRUE(RunToTheEnd());
    h->StepSeconds(1.1f);
    ASSERT_EQ(panel().outcome(), Outcome::Failed);
    h->StepSeconds(1.0f);  // the background fills in under the counts and buttons
    EXPECT_EQ(TextOf("keo1Count"), "126/63");
    EXPECT_EQ(TextOf("keo2Count"), "0/10");
    EXPECT_TRUE(Shown("keo1Done"));
    EXPECT_FALSE(Shown("keo2Done"));
    const platform::Rect replay = Find("ReplayWenFailed")->GetComponent<platform::Button>()->ScreenRect();
    const platform::Rect home = Find("Cancel")->GetComponent<platform::Button>()->ScreenRect();
    EXPECT_TRUE(Shown("ReplayWenFailed"));
    EXPECT_FALSE(Shown("ReplayWenWin"));
    EXPECT_FALSE(Shown("Next"));
    EXPECT_NEAR((replay.x + home.x + home.w) / 2, 240, 0.5f) << "the pair is not centred";
    EXPECT_NEAR(replay.y, home.y, 0.5f);
    EXPECT_GT(home.x, replay.x + replay.w) << "the buttons overlap";
}

// The clock runs out during a pause (the clock checks started just before it
// still finish): the pause panel goes, the clock shows 0, the results come as
// after any other end.
TEST_F(ResultsPanel, MatchEndingWhilePausedShowsTheResultsAlone) {
    Start({.timePlay = 1, .targetScore = 10});
    int steps = 0;  // until the clock reads 0
    for (; steps < 180 && h->board().timeplayValue() > 0; ++steps) h->Step();
    // The same match again, paused a few frames before that: the clock
    // checks already on their way take it to 0 and end the match.
    Start({.timePlay = 1, .targetScore = 10});
    h->Step(steps - 5);
    h->PressBack();
    ASSERT_TRUE(GameControll::isPause);
    ASSERT_EQ(h->board().timeplayValue(), 1);
    h->Step();
    ASSERT_TRUE(h->panelPause->activeSelf());
    ASSERT_TRUE(RunToTheEnd(2));
    h->Step();
    EXPECT_FALSE(GameControll::isPause);
    EXPECT_FALSE(h->panelPause->activeSelf()) << "the pause panel stays over the results";
    EXPECT_TRUE(h->panelGameOver->activeSelf());
    EXPECT_EQ(h->timer->text, "0");
    h->StepSeconds(1.1f);
    EXPECT_EQ(panel().outcome(), Outcome::Failed);
    EXPECT_FALSE(h->panelPause->activeSelf());
}

// The pause control does what the back key does; it shows only while the
// match runs.
TEST_F(ResultsPanel, PauseControlPausesAndHidesWhenNotRunning) {
    Start({.timePlay = 3});
    h->Step();
    EXPECT_TRUE(pauseControl->object().activeSelf());
    TapButton("PauseControl");
    EXPECT_TRUE(GameControll::isPause);
    h->Step();  // the board shows the pause panel from its next frame step
    EXPECT_TRUE(h->panelPause->activeSelf());
    EXPECT_FALSE(pauseControl->object().activeSelf()) << "no pause control over the pause panel";
    TapButton("resume");
    EXPECT_FALSE(GameControll::isPause);
    EXPECT_TRUE(pauseControl->object().activeSelf());
    ASSERT_TRUE(RunToTheEnd());
    h->Step();
    EXPECT_FALSE(pauseControl->object().activeSelf());
    pauseControl->Press();  // pressed anyway, from a stale frame
    h->Step();
    EXPECT_FALSE(GameControll::isPause) << "a match that is over cannot be paused";
}

// A quick tap on resume (down and up within one frame, as a fast finger or a
// mouse click makes it) resumes the match and takes no candy under the button.
TEST_F(ResultsPanel, QuickTapOnResumeTakesNoCandyUnderIt) {
    Start({.timePlay = 60});
    h->Layout(std::vector<std::string>(9, "TTTTTTT"));  // any tap on the board would remove it all
    h->PressBack();
    h->Step(2);  // the board shows the pause panel, and the panel starts
    ASSERT_TRUE(h->panelPause->activeSelf());
    TapButton("resume");
    EXPECT_FALSE(GameControll::isPause);
    EXPECT_EQ(GameControll::pendingScore(), 0) << "the tap on resume removed candies";
    EXPECT_NE(h->board().cell(4, 3), nullptr);
    h->Step();
    h->Tap(4, 3);
    EXPECT_EQ(GameControll::pendingScore(), 690) << "taps on the board work again";
}

}  // namespace
}  // namespace match_test
