// The map screen's views, back key, quit confirmation, sound switch and menu music.
#include <gtest/gtest.h>

#include <algorithm>

#include "map_fixture.h"

namespace menu_test {
namespace {

using MainMenuTest = MapScreenTest;

// Frame steps are a sixtieth of a second: 179 of them make 2.98 s, just short of the limit, and
// two more make 3.02 s. The pair of checks pins the switch down to those frames.
TEST_F(MainMenuTest, FirstOpeningShowsLoadingForThreeSecondsThenMenu) {
    Open();
    EXPECT_FALSE(GameData::FirstStart);
    Step(179);  // 2.98 s
    EXPECT_TRUE(Shown("loading"));
    EXPECT_FALSE(Shown("Menu"));
    EXPECT_FALSE(Shown("worldMap"));
    Step(2);  // past 3 s
    EXPECT_FALSE(Shown("loading"));
    EXPECT_TRUE(Shown("Menu"));
    EXPECT_FALSE(Shown("worldMap"));
    EXPECT_FALSE(Shown("Shop"));
    EXPECT_FALSE(Shown("Quit"));
}

// Frame by frame over the first four seconds, with and without a back key
// in the second frame: the loading view gives way to the menu once, and
// never comes back over it.
TEST_F(MainMenuTest, LoadingViewGivesWayOnceAcrossTheFirstFrames) {
    for (bool back : {false, true}) {
        SCOPED_TRACE(back ? "back key at frame 2" : "untouched");
        engine.reset();
        GameData::FirstStart = true;
        Open();
        int menuFrom = -1;
        for (int frame = 0; frame < 240; ++frame) {
            services.input.backPressed = back && frame == 2;
            Step();
            const bool menuShown = Shown("Menu"), loadingShown = Shown("loading");
            EXPECT_NE(menuShown, loadingShown) << "frame " << frame;
            if (menuShown && menuFrom < 0) menuFrom = frame;
            if (menuFrom >= 0) {
                EXPECT_FALSE(loadingShown) << "the loading view came back at frame " << frame;
            }
        }
        EXPECT_EQ(menuFrom, back ? 2 : 179);  // the 180th step ends the 3 s
    }
}

TEST_F(MainMenuTest, BackKeyDuringLoadingShowsMenuAtOnce) {
    Open();
    Step(30);
    Back();
    EXPECT_FALSE(Shown("loading"));
    EXPECT_TRUE(Shown("Menu"));
}

// Once the player has skipped the loading view, its timer changes nothing:
// the world map and a level's shop stay as the player left them.
TEST_F(MainMenuTest, LoadingTimerLeavesThePlayersViewAlone) {
    Open();
    Back();
    ToWorldMap();
    Press("Level1");
    EXPECT_TRUE(Shown("Shop"));
    // Runs well past the three seconds of the loading timer, so the timer would have fired by now
    // if skipping the view had left it able to act.
    StepSeconds(3.5f);
    EXPECT_TRUE(Shown("worldMap"));
    EXPECT_TRUE(Shown("Shop"));
    EXPECT_FALSE(Shown("Menu")) << "the shop was left open over the main menu";
}

// Reads Persisted() rather than the live values, so the grant has to be really saved and not just
// set in memory. THE_FIRST is stored along with it, which stops a later opening from granting the
// gold again.
TEST_F(MainMenuTest, FreshStoreGrantsFiveGoldAndStoresIt) {
    Open();
    Step();
    EXPECT_EQ(GameData::Gold, 5);
    EXPECT_EQ(store.Persisted().at("THE_FIRST"), 1);
    EXPECT_EQ(store.Persisted().at("Gold"), 5);
    EXPECT_EQ(TextOf("txtMyGold"), "5");
}

// THE_FIRST is present, so the stored 7 is loaded and not replaced by the starting 5.
TEST_F(MainMenuTest, LaterOpeningLoadsStoredGoldAndOpensOnMenu) {
    store.SetInt("THE_FIRST", 1);
    store.SetInt("Gold", 7);
    OpenAgain();
    EXPECT_TRUE(Shown("Menu"));
    EXPECT_FALSE(Shown("loading"));
    Step();
    EXPECT_EQ(GameData::Gold, 7);
    EXPECT_EQ(TextOf("txtMyGold"), "7");
}

// Opening the map by hand must leave the bar where the player put it, unlike the entry through
// NextLevel, which scrolls by the best level.
TEST_F(MainMenuTest, GoMapOpensWorldMapAndKeepsScrollPosition) {
    OpenAgain();
    menu().scrollbar->SetValue(0.3f);
    ToWorldMap();
    EXPECT_TRUE(Shown("worldMap"));
    EXPECT_FALSE(Shown("Menu"));
    EXPECT_FALSE(Shown("loading"));
    EXPECT_FLOAT_EQ(menu().scrollbar->value(), 0.3f);
}

// Each level moves the value down by 0.02 from 1, the top of the map: 10 gives 0.8 and 50 gives 0.
// The result may leave the range, as 60 gives -0.2, because keeping it within 0 to 1 is the scroll
// bar's work.
TEST_F(MainMenuTest, ScrollFormulaIsPassedOnUnclamped) {
    struct Case {
        int best;
        float value;
    };
    for (Case c : {Case{0, 1.0f}, Case{10, 0.8f}, Case{25, 0.5f}, Case{50, 0.0f}, Case{60, -0.2f}}) {
        EXPECT_FLOAT_EQ(MainMenu::ScrollValueForBest(c.best), c.value) << "best " << c.best;
    }
}

TEST_F(MainMenuTest, NextLevelEntryOpensWorldMapScrolledByBest) {
    struct Case {
        int best;
        float barValue;  // the bar keeps its value within 0..1
    };
    for (Case c : {Case{0, 1.0f}, Case{10, 0.8f}, Case{25, 0.5f}, Case{50, 0.0f}, Case{60, 0.0f}}) {
        SCOPED_TRACE("best " + std::to_string(c.best));
        store.SetInt("BEST", c.best);
        // A one-time request: it must be set before the screen opens, and opening clears it, so
        // the next opening does not jump to the map again.
        GameData::NextLevel = true;
        OpenAgain();
        EXPECT_FALSE(GameData::NextLevel);
        EXPECT_TRUE(Shown("worldMap"));
        EXPECT_FALSE(Shown("Menu"));
        EXPECT_FALSE(Shown("loading"));
        EXPECT_FLOAT_EQ(menu().scrollbar->value(), 1.0f);  // moves only after 0.1 s
        // Waits out the delay and adds one frame, so the check does not depend on rounding at
        // exactly 0.1 s.
        StepSeconds(0.1f);
        Step();
        EXPECT_FLOAT_EQ(menu().scrollbar->value(), c.barValue);
        engine.reset();
    }
}

// Ties the scroll formula to the real positions on the map. For each best level the button of the
// next one must lie entirely inside the view, top and bottom edge. The loop ends at 49, whose next
// level is the last, 50.
TEST_F(MainMenuTest, ScrollValueForBestShowsTheNextLevelOfTheRealMap) {
    options.levels.reset();  // the game's own level set
    OpenAgain();
    ToWorldMap();
    platform::Rect view = Get("MapView").GetComponent<platform::ScrollView>()->ScreenRect();
    for (int best = 0; best < 50; ++best) {
        menu().scrollbar->SetValue(MainMenu::ScrollValueForBest(best));
        platform::Rect next = Level(best + 1).GetComponent<platform::Button>()->ScreenRect();
        EXPECT_GE(next.y, view.y) << "best " << best;
        EXPECT_LE(next.y + next.h, view.y + view.h) << "best " << best;
    }
}

// One back key leaves the shop and the map together, and the same key press must not go on to
// raise the quit confirmation.
TEST_F(MainMenuTest, BackKeyWithShopOpenShowsMenuInTheSameFrame) {
    OpenAgain();
    ToWorldMap();
    Press("Level1");
    ASSERT_TRUE(Shown("Shop"));
    Back();
    EXPECT_FALSE(Shown("Shop"));
    EXPECT_TRUE(Shown("Menu"));
    EXPECT_FALSE(Shown("worldMap"));
    EXPECT_FALSE(Shown("Quit"));
}

// The world map's back control stands in for a back key on phones without one.
TEST_F(MainMenuTest, MapBackControlDoesWhatTheBackKeyDoesOnTheWorldMap) {
    OpenAgain();
    ToWorldMap();
    ASSERT_TRUE(Shown("MapBack"));
    Press("MapBack");
    EXPECT_TRUE(Shown("Menu"));
    EXPECT_FALSE(Shown("worldMap"));
    EXPECT_FALSE(Shown("Quit")) << "one step back only";

    // With the shop open (a press that reaches it all the same): the shop
    // closes and the menu shows, in the same frame.
    ToWorldMap();
    Press("Level1");
    ASSERT_TRUE(Shown("Shop"));
    Press("MapBack");
    EXPECT_FALSE(Shown("Shop"));
    EXPECT_TRUE(Shown("Menu"));

    // Once play is pressed nothing leaves the waiting screen.
    ToWorldMap();
    Press("Level1");
    Press("playButton");
    ASSERT_TRUE(Shown("panelGray"));
    Press("MapBack");
    EXPECT_TRUE(Shown("worldMap"));
    EXPECT_FALSE(Shown("Menu"));
}

// Each key press moves one stage: from the map to the menu, from the menu to the confirmation, and
// from the confirmation to the quit request.
TEST_F(MainMenuTest, ThreeBackKeysFromWorldMapReachMenuConfirmationAndQuit) {
    OpenAgain();
    ToWorldMap();
    Back();
    EXPECT_TRUE(Shown("Menu"));
    EXPECT_FALSE(Shown("Quit"));
    Back();
    EXPECT_TRUE(Shown("Quit"));
    EXPECT_FALSE(engine->quitRequested());
    Back();
    EXPECT_TRUE(engine->quitRequested());
}

TEST_F(MainMenuTest, WhereTheProgramCannotQuitTheBackKeyOnTheMenuDoesNothing) {
    services.app.canQuit = false;
    OpenAgain();
    ToWorldMap();
    Back();
    ASSERT_TRUE(Shown("Menu")) << "the back key still leaves the world map";
    for (int i = 0; i < 3; ++i) Back();
    EXPECT_TRUE(Shown("Menu"));
    EXPECT_FALSE(Shown("Quit"));
    EXPECT_FALSE(engine->quitRequested());
}

// Answering no must also undo the readiness to quit. The next back key asks again, where a second
// back key with the confirmation open would have quit.
TEST_F(MainMenuTest, NoHidesConfirmationAndALaterBackShowsItAgain) {
    OpenAgain();
    Step();
    Back();
    ASSERT_TRUE(Shown("Quit"));
    Press("no");
    EXPECT_FALSE(Shown("Quit"));
    EXPECT_TRUE(Shown("Menu"));
    EXPECT_FALSE(engine->quitRequested());
    Back();
    EXPECT_TRUE(Shown("Quit"));
    Press("yes");
    EXPECT_TRUE(engine->quitRequested());
}

TEST_F(MainMenuTest, QuittingFromMapScreenMakesTheNextRunShowLoadingAgain) {
    Open();
    Step();
    ASSERT_FALSE(GameData::FirstStart);
    // FirstStart is static and outlives the engine, so shutting down has to set it back to true.
    // The sound controller's static pointer must be cleared as well, since its object is gone with
    // the scene.
    engine->Shutdown();
    EXPECT_TRUE(GameData::FirstStart);
    EXPECT_EQ(SoundController::Intance, nullptr);
    EXPECT_EQ(engine->scene().objectCount(), 0u);

    Open();
    // One second in, well within the three seconds of the loading view, so the menu must still be
    // hidden.
    Step(60);
    EXPECT_TRUE(Shown("loading"));
    EXPECT_FALSE(Shown("Menu"));
}

TEST_F(MainMenuTest, SoundSwitchTwiceMutesEveryVoiceThenUnmutes) {
    OpenAgain();
    StepSeconds(0.6f);  // menu music on
    Press("soundClick");
    EXPECT_TRUE(GameData::Mute);
    EXPECT_EQ(PictureOf(Get("Sound")), "sound_off");
    // An enum has no ++ of its own, hence the casts. The loop relies on the CLIP values being
    // consecutive from MAINMENU_MORNING to FAIL; a clip added outside that range would go
    // unchecked.
    for (CLIP clip = CLIP::MAINMENU_MORNING; clip <= CLIP::FAIL; clip = static_cast<CLIP>(static_cast<int>(clip) + 1))
        EXPECT_TRUE(Source(clip).mute()) << "clip " << static_cast<int>(clip);
    EXPECT_TRUE(Source(CLIP::MAINMENU_MORNING).isPlaying());  // silenced, not stopped

    Press("soundClick");
    EXPECT_FALSE(GameData::Mute);
    EXPECT_EQ(PictureOf(Get("Sound")), "sound_on");
    for (CLIP clip = CLIP::MAINMENU_MORNING; clip <= CLIP::FAIL; clip = static_cast<CLIP>(static_cast<int>(clip) + 1))
        EXPECT_FALSE(Source(clip).mute()) << "clip " << static_cast<int>(clip);

    ASSERT_GE(services.log.Lines().size(), 2u);
    // The logged word is the opposite of the new Mute value: the press that mutes logs
    // "Falsesound" and the one that unmutes logs "Truesound". Their order in the log is compared
    // below.
    EXPECT_EQ(LogCount("Falsesound"), 1);
    EXPECT_EQ(LogCount("Truesound"), 1);
    auto& lines = services.log.Lines();
    auto falseAt = std::find(lines.begin(), lines.end(), "Falsesound");
    auto trueAt = std::find(lines.begin(), lines.end(), "Truesound");
    EXPECT_LT(falseAt, trueAt);
}

TEST_F(MainMenuTest, SoundIconFollowsMuteOnlyWhileMenuIsShown) {
    OpenAgain();
    ToWorldMap();
    // Mute is changed directly, without the switch, so the picture can only change when the menu
    // itself refreshes it. It stays outdated under the map and has caught up once Back shows the
    // menu.
    GameData::Mute = true;
    Step();
    EXPECT_EQ(PictureOf(Get("Sound")), "sound_on");
    Back();
    EXPECT_EQ(PictureOf(Get("Sound")), "sound_off");
}

// The cases sit on both sides of each change: morning music plays from 6:00 to 18:59, night music
// from 19:00 to 5:59.
TEST_F(MainMenuTest, MenuMusicFollowsTheHourHalfASecondAfterTheFirstFrame) {
    struct Case {
        int hour, minute;
        CLIP expected, other;
    };
    const Case cases[] = {
        {5, 59, CLIP::MAINMENU_NIGHT, CLIP::MAINMENU_MORNING},
        {6, 0, CLIP::MAINMENU_MORNING, CLIP::MAINMENU_NIGHT},
        {18, 59, CLIP::MAINMENU_MORNING, CLIP::MAINMENU_NIGHT},
        {19, 0, CLIP::MAINMENU_NIGHT, CLIP::MAINMENU_MORNING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute));
        clock.Set(c.hour, c.minute, 0);
        OpenAgain();
        Step();
        // A click sound is started on purpose, to show that the music start stops the other voices
        // first.
        Source(CLIP::CLICK).Play();
        // The half second counts from the first frame: at 0.45 s the music must still be silent,
        // and at 0.55 s it must play.
        StepSeconds(0.45f);
        EXPECT_FALSE(Source(c.expected).isPlaying());
        StepSeconds(0.1f);
        EXPECT_TRUE(Source(c.expected).isPlaying());
        EXPECT_TRUE(Source(c.expected).loop);
        EXPECT_FALSE(Source(c.other).isPlaying());
        EXPECT_FALSE(Source(CLIP::CLICK).isPlaying());  // everything was stopped first
        engine.reset();
    }
}

TEST_F(MainMenuTest, FreeGoldOnlyLogs) {
    OpenAgain();
    Step();
    menu().FreeGold();
    EXPECT_TRUE(Logged("gold for you"));
    EXPECT_EQ(GameData::Gold, 5);
}

// Checks just that both buttons accept a press and that the menu stays shown afterwards, not what
// else a press may open.
TEST_F(MainMenuTest, LeaderboardAndScreenshotButtonsArePressableAndDoNothingYet) {
    OpenAgain();
    Step();
    for (const char* name : {"Leaderboard", "ScreenShot"}) {
        EXPECT_TRUE(ButtonOf(name).interactable) << name;
        Press(name);
    }
    Step();
    EXPECT_TRUE(Shown("Menu"));
}

// A panel over the main menu takes the back key: the press closes that panel
// and does nothing else (no quit confirmation opens under it); the next press
// is the menu's again.
TEST_F(MainMenuTest, BackKeyOverAPanelClosesOnlyThatPanel) {
    struct Case {
        const char* panel;
        const char* opener;  // the button that opens it; none: the panel is shown as its owner shows it
    };
    const Case cases[] = {
        {"LeaderboardView", "Leaderboard"},
        {"panelScreenshot", "ScreenShot"},
        {"PopUpPanel", nullptr},
        {"SettingsPanel", "Settings"},
        {"HelpCard", "Help"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        OpenAgain();
        Step();
        if (c.opener)
            Press(c.opener);
        else
            Get(c.panel).SetActive(true);
        Step(2);
        ASSERT_TRUE(Shown(c.panel));
        Back();
        EXPECT_FALSE(Shown(c.panel));
        EXPECT_FALSE(Shown("Quit"));
        EXPECT_TRUE(Shown("Menu"));
        EXPECT_FALSE(engine->quitRequested());
        Back();
        EXPECT_TRUE(Shown("Quit")) << "the next back key is the menu's";
        EXPECT_FALSE(engine->quitRequested());
    }
}

// The settings panel: the menu's own sound switch with its state in words,
// how to play (the help card opens over the panel, and the back key closes
// the card first), rating, a privacy policy that can be pressed only when
// an address is set, and the version.
TEST_F(MainMenuTest, SettingsPanelSwitchesSoundOpensHelpAndShowsTheVersion) {
    services.app.version = "9.8.7";
    OpenAgain();
    Step();
    Press("Settings");
    Step();
    ASSERT_TRUE(Shown("SettingsPanel"));
    EXPECT_EQ(TextOf("txtVersion"), "Version 9.8.7");
    EXPECT_EQ(TextOf("SettingsSoundLabel"), "Sound: on");
    EXPECT_FALSE(ButtonOf("PrivacyPolicy").interactable) << "no privacy policy address is set";

    Press("SettingsSound");
    Step();
    EXPECT_TRUE(GameData::Mute);
    EXPECT_TRUE(Logged("Falsesound"));
    EXPECT_EQ(TextOf("SettingsSoundLabel"), "Sound: off");
    EXPECT_EQ(PictureOf(Get("SettingsSoundIcon")), "sound_off");

    Press("HowToPlay");
    Step();
    EXPECT_TRUE(Shown("HelpCard"));
    Back();
    EXPECT_FALSE(Shown("HelpCard")) << "the card is the topmost panel";
    EXPECT_TRUE(Shown("SettingsPanel"));
    Back();
    EXPECT_FALSE(Shown("SettingsPanel"));
    EXPECT_FALSE(Shown("Quit"));
    EXPECT_TRUE(Shown("Menu"));
}

}  // namespace
}  // namespace menu_test
