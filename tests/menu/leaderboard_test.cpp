// The leaderboard button: sign-in, the report of the highest completed level,
// and the panel listing the board.
#include <gtest/gtest.h>

#include "doubles/memory_leaderboard.h"
#include "map_fixture.h"
#include "menu/leaderboard_view.h"
#include "menu/my_board.h"

namespace menu_test {
namespace {

// Presses the leaderboard buttons of the map screen against an in-memory board, then checks calls,
// log lines and panel texts. A sign-in is answered only in the frame step after the press, so a
// test that needs a report presses twice: the first press signs in, the second one reports.
class LeaderboardTest : public MapScreenTest {
protected:
    void OpenMenu() {
        OpenAgain();
        Step();
    }
    void PressLeaderboard() {
        Press("Leaderboard");
        Step();  // the service's answers arrive in the next frame
    }
    LeaderboardView& view() { return *Get("LeaderboardView").GetComponent<LeaderboardView>(); }
};

TEST_F(LeaderboardTest, FirstPressOnlySignsInAndASecondReports) {
    OpenMenu();
    // Plain Press, without the step of PressLeaderboard, so the state between the request and its
    // answer can be checked.
    Press("Leaderboard");
    EXPECT_EQ(leaderboard.authenticateCalls(), 1);
    EXPECT_EQ(leaderboard.reportCalls(), 0) << "not signed in yet when asked";
    EXPECT_FALSE(Logged("You've successfully logged in")) << "the answer comes later";
    Step();
    EXPECT_EQ(LogCount("You've successfully logged in"), 1);
    EXPECT_EQ(leaderboard.reportCalls(), 0);
    EXPECT_TRUE(leaderboard.Entries("highest_level", 0, 100).empty());

    PressLeaderboard();
    EXPECT_EQ(leaderboard.reportCalls(), 1);
    // Nothing is completed in this store; the report is sent all the same, with 0.
    EXPECT_EQ(leaderboard.LastReportedScore(), 0);
    EXPECT_EQ(LogCount("You've successfully logged in"), 2) << "each press signs in again";
}

TEST_F(LeaderboardTest, SignedInPlayerIsReportedAtOnce) {
    OpenMenu();
    PressLeaderboard();  // signs in
    MyBoard& board = *Get("Leaderboard").GetComponent<MyBoard>();
    // Called directly and with no Step after it. The press above made no report, so a count of 1
    // can only come from inside this call.
    board.UpLeaderBoad();
    EXPECT_EQ(leaderboard.reportCalls(), 1) << "in the same call, not after the sign-in's answer";
}

TEST_F(LeaderboardTest, ReportsTheHighestCompletedLevel) {
    struct Case {
        const char* name;
        std::vector<int> completed;
        std::int64_t reported;
    };
    const Case cases[] = {
        {"no level completed", {}, 0},
        {"levels 1 to 12", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 12},
        {"level 12 after a higher one", {13, 12}, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty store, replaced before the menu opens, so levels saved by
        // the case before cannot raise this one's result.
        store = platform::MemoryStore();
        OpenMenu();
        for (int level : c.completed) {
            PrefsControll::SaveLevel(level);
            // For {13, 12} the last call passes 12 after 13 and the report must still say 13:
            // completing a lower level later does not lower the best.
            PrefsControll::SetBest(level);
        }
        PressLeaderboard();
        PressLeaderboard();
        EXPECT_EQ(leaderboard.LastReportedScore(), c.reported);
    }
}

TEST_F(LeaderboardTest, ReportGoesToTheBoardTheSettingsName) {
    options.leaderboardId = "weekly";
    OpenMenu();
    EXPECT_EQ(Get("Leaderboard").GetComponent<MyBoard>()->leaderboard, "weekly");
    PressLeaderboard();
    PressLeaderboard();
    // Two presses leave exactly one entry, because the first only signed in.
    EXPECT_EQ(leaderboard.Entries("weekly", 0, 100).size(), 1u);
    EXPECT_TRUE(leaderboard.Entries("highest_level", 0, 100).empty());
}

TEST_F(LeaderboardTest, FailedSignInOnlyLogsAndReportsNothing) {
    platform::MemoryLeaderboard nobody(services.completions, "");
    // Put in place before the menu opens; the counts below are read from this board, not from the
    // fixture's.
    services.leaderboard = &nobody;
    OpenMenu();
    PressLeaderboard();
    PressLeaderboard();
    EXPECT_EQ(LogCount("Login failed for some reason"), 2);
    EXPECT_EQ(nobody.reportCalls(), 0);
    // An empty optional tells "never reported" apart from a reported score of 0.
    EXPECT_FALSE(nobody.LastReportedScore().has_value());
    EXPECT_EQ(TextOf("txtSignedIn"), "Not signed in");
    EXPECT_TRUE(Shown("txtNoEntries"));
}

TEST_F(LeaderboardTest, PanelListsTheBoardAndReportsAgainFromItsOwnButton) {
    OpenMenu();
    // Saved while the menu is already open: the 4 expected in the row below shows that the report
    // uses the progress at the time of the press.
    PrefsControll::SaveLevel(4);
    PrefsControll::SetBest(4);
    EXPECT_FALSE(Shown("LeaderboardView"));
    Press("Leaderboard");
    EXPECT_TRUE(Shown("LeaderboardView")) << "opens with the press";
    EXPECT_EQ(TextOf("txtSignedIn"), "Not signed in");
    EXPECT_TRUE(Shown("txtNoEntries"));
    EXPECT_FALSE(Shown("Row1"));
    Step(2);  // the answer, then the panel's next frame step
    EXPECT_EQ(TextOf("txtSignedIn"), "Signed in as alice");

    Press("LeaderboardPost");
    Step();
    EXPECT_FALSE(Shown("txtNoEntries"));
    ASSERT_TRUE(Shown("Row1"));
    EXPECT_FALSE(Shown("Row2"));
    auto& row = Get("Row1");
    // Rows use the same part names, so a part is looked up below its own row and not in the whole
    // scene.
    auto text = [&](const char* part) { return row.FindChild(part)->GetComponent<platform::TextElement>()->text; };
    EXPECT_EQ(text("Player"), "alice");
    EXPECT_EQ(text("Level"), "4");
    // The text is in local time, so the expected value comes from FormatTime itself; a literal
    // would hold in one time zone only.
    EXPECT_EQ(text("When"), LeaderboardView::FormatTime(1'800'000'000));

    Press("LeaderboardClose");
    EXPECT_FALSE(Shown("LeaderboardView"));
    EXPECT_TRUE(Shown("Menu"));
}

TEST_F(LeaderboardTest, PanelReadsOnlyItsRowsAndOnlyWhenTheBoardChanges) {
    // A board of many entries: the panel shows its five latest and reads
    // nothing more while the board stays as it is.
    for (int i = 0; i < 2000; ++i)
        leaderboard.Put("highest_level", {"player" + std::to_string(i), i % 50, 1'700'000'000 + i});
    OpenMenu();
    Press("Leaderboard");
    EXPECT_EQ(Get("Row1").FindChild("Player")->GetComponent<platform::TextElement>()->text, "player1999");
    // This row tells latest-first from best-first. Times grow with i, so the five latest are
    // player1999 down to player1995. Scores are i % 50, so by score the first five rows would all
    // hold 49, while player1995 has 45.
    EXPECT_EQ(Get("Row5").FindChild("Player")->GetComponent<platform::TextElement>()->text, "player1995");
    // One read for each of the five rows, out of 2000 entries.
    EXPECT_EQ(leaderboard.entriesRead(), 5u);
    Step(30);
    EXPECT_EQ(leaderboard.entriesRead(), 5u) << "frames of an unchanged board read nothing";

    Press("LeaderboardPost");  // signed in by the first press: this one reports
    Step();
    EXPECT_EQ(leaderboard.entriesRead(), 10u) << "read again once, after the report";
    EXPECT_EQ(Get("Row1").FindChild("Player")->GetComponent<platform::TextElement>()->text, "alice");
    EXPECT_EQ(Get("Row2").FindChild("Player")->GetComponent<platform::TextElement>()->text, "player1999");
}

TEST(LeaderboardViewText, NamesAreCutByCharacterAndTimesToTheMinute) {
    EXPECT_EQ(LeaderboardView::Shorten("alice", 14), "alice");
    EXPECT_EQ(LeaderboardView::Shorten("abcdefghijklmn", 14), "abcdefghijklmn");
    // The limit counts the kept characters only: 15 letters become 14 plus the ellipsis, while
    // exactly 14 stay untouched.
    EXPECT_EQ(LeaderboardView::Shorten("abcdefghijklmno", 14), "abcdefghijklmn\u2026");
    // Each of these letters takes two bytes in UTF-8, so a limit of 2 keeps four bytes; cutting by
    // bytes would leave a single letter.
    EXPECT_EQ(LeaderboardView::Shorten("\u00e9\u00e9\u00e9\u00e9", 2), "\u00e9\u00e9\u2026")
        << "never half a character";
    const std::string t = LeaderboardView::FormatTime(1'800'000'000);
    EXPECT_EQ(t.size(), 16u) << t;  // YYYY-MM-DD HH:MM in local time
    // The moment falls in the middle of January 2027, so the year is the same in every time zone,
    // unlike the day or hour.
    EXPECT_EQ(t.substr(0, 4), "2027");
}

}  // namespace
}  // namespace menu_test
