// Level buttons of the world map: open or locked, test mode, the card's fill, the press.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "map_fixture.h"
#include "menu/map_layout.h"
#include "support/temp_folder.h"

namespace menu_test {
namespace {

using LevelCardTest = MapScreenTest;

// Open means both signs agree: the button takes presses and the play picture is the "on" one.
bool IsOpen(platform::SceneObject& level) {
    auto* show = level.GetComponent<LevelShow>();
    return level.GetComponent<platform::Button>()->interactable && show->play->picture.name == show->playOn.name;
}

// Not the negation of IsOpen: a card whose button and picture disagree is neither open nor locked,
// so tests that check both helpers catch a half-updated card.
bool IsLocked(platform::SceneObject& level) {
    auto* show = level.GetComponent<LevelShow>();
    return !level.GetComponent<platform::Button>()->interactable && show->play->picture.name == show->playOff.name;
}

TEST_F(LevelCardTest, FreshStoreOpensOnlyLevelOne) {
    // Drops the fixture's own small level set, so the game's full set is used.
    options.levels.reset();  // all 50 levels of the game
    OpenAgain();
    ToWorldMap();
    EXPECT_TRUE(IsOpen(Level(1)));
    for (int n = 2; n <= 50; ++n) EXPECT_TRUE(IsLocked(Level(n))) << "Level" << n;
}

// The key's presence decides, not its value: LEVEL4 = 0 opens level 5 as well as LEVEL4 = 4 does.
// The level's own key, LEVEL5, does not open it.
TEST_F(LevelCardTest, LevelFiveOpensExactlyWhenLevelFourKeyExists) {
    struct Case {
        const char* what;
        platform::MemoryStore::Values stored;
        bool open;
    };
    const Case cases[] = {
        {"nothing stored", {}, false},
        {"LEVEL4 = 4", {{"LEVEL4", 4}}, true},
        {"LEVEL4 = 0", {{"LEVEL4", 0}}, true},
        {"only LEVEL3 and LEVEL5", {{"LEVEL3", 3}, {"LEVEL5", 5}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stored before the screen opens, so the cards are built with these keys present.
        for (const auto& [key, value] : c.stored) store.SetInt(key, value);
        OpenAgain();
        ToWorldMap();
        EXPECT_EQ(IsOpen(Level(5)), c.open);
        EXPECT_EQ(IsLocked(Level(5)), !c.open);
        engine.reset();
        // Without a fresh store the LEVEL4 key of the earlier cases would remain, and the last
        // case, which expects level 5 locked, would find it open.
        store = platform::MemoryStore();
    }
}

TEST_F(LevelCardTest, LockedButtonIgnoresPresses) {
    OpenAgain();
    ToWorldMap();
    Press("Level2");
    EXPECT_FALSE(Shown("Shop"));
    // A press on an open level writes its number here, so 0 shows that the locked press did not
    // get through.
    EXPECT_EQ(GameData::Level, 0);
}

// A tap on a locked level answers: the button shakes and comes back to rest,
// a click sounds and a toast names the level to complete first; the shop
// stays shut. The locked look is a grey plate with a padlock.
TEST_F(LevelCardTest, TapOnALockedLevelShakesAndNamesTheLevelToCompleteFirst) {
    OpenAgain();
    ToWorldMap();
    Step();
    platform::SceneObject& level = Level(2);
    EXPECT_EQ(PictureOf(CardPart(2, "Plate")), "level_node_locked");
    EXPECT_EQ(PictureOf(CardPart(2, "play")), "lock");
    const float restX = level.localPosition.x;
    // The tap goes through the pointer at the middle of the element, because a locked button is
    // not interactable and the answer has to come from a real screen position.
    const platform::Rect r = platform::ElementRect(level);
    services.input.pointerPosition = {r.x + r.w / 2, r.y + r.h / 2};
    // Down and up in the same frame: a whole tap within one step.
    services.input.pointerDown = services.input.pointerUp = true;
    Step();
    EXPECT_FALSE(Shown("Shop"));
    EXPECT_EQ(GameData::Level, 0);
    EXPECT_EQ(services.toasts.current(), "Complete level 1 first");
    EXPECT_TRUE(Source(CLIP::CLICK).isPlaying());
    // Six frames later the shake is still under way; half a second after that it has ended.
    Step(6);
    EXPECT_NE(level.localPosition.x, restX) << "it shakes";
    StepSeconds(0.5f);
    // Compared exactly, with no tolerance: the button must return to its very rest position, or
    // repeated taps could make it drift.
    EXPECT_EQ(level.localPosition.x, restX) << "and comes back to rest";
    EXPECT_FALSE(CardPart(1, "LockedTap").activeSelf()) << "an open level has no locked answer";
}

TEST_F(LevelCardTest, TestModeLeavesButtonsAsBuiltAndStillFillsTargets) {
    options.testModel = true;
    OpenAgain();
    ToWorldMap();
    EXPECT_TRUE(GameData::TestGame);
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE("Level" + std::to_string(n));
        // Nothing is stored, so outside test mode levels 2 to 5 would be locked here.
        EXPECT_TRUE(ButtonOf("Level" + std::to_string(n)).interactable);
        EXPECT_EQ(PictureOf(CardPart(n, "play")), "play_on");
    }
    // Levels 1 and 3 stand for the two ways a card is filled, a score target and candy icons; test
    // mode must skip neither.
    EXPECT_TRUE(CardPart(1, "txtTarget").activeSelf());
    EXPECT_TRUE(CardPart(3, "keo1").activeSelf());
    Press("Level4");
    EXPECT_TRUE(Shown("Shop"));
    EXPECT_EQ(GameData::Level, 4);
}

TEST_F(LevelCardTest, CardShowsNumberTargetsAndBestScore) {
    store.SetInt("HIGH1", 2480);
    // HIGH2 stays absent while HIGH3 is stored as 0, so the two ways to have no best score are
    // both covered below.
    store.SetInt("HIGH3", 0);
    OpenAgain();
    ToWorldMap();

    for (int n = 1; n <= 5; ++n) {
        platform::SceneObject& number = CardPart(n, "txtLevel");
        EXPECT_EQ(number.GetComponent<platform::TextElement>()->text, std::to_string(n));
        EXPECT_EQ(number.localPosition, (platform::Vec3{-9, 15, 0}));
    }

    // Score mission: the target on two lines, no candy icon.
    EXPECT_TRUE(CardPart(1, "txtTarget").activeSelf());
    EXPECT_EQ(CardPart(1, "txtTarget").GetComponent<platform::TextElement>()->text, "Target:\n1500");
    for (const char* icon : {"keo0", "keo1", "keo2"}) EXPECT_FALSE(CardPart(1, icon).activeSelf()) << icon;

    // One kind: keo0 only, with its count (level 2 is locked and filled all the same).
    ASSERT_TRUE(IsLocked(Level(2)));
    EXPECT_FALSE(CardPart(2, "txtTarget").activeSelf());
    EXPECT_TRUE(CardPart(2, "keo0").activeSelf());
    EXPECT_EQ(PictureOf(CardPart(2, "keo0")), "Dau");
    // Each candy icon has its own "Count" below it, so the search starts at the icon; searching
    // the whole card could find another icon's number.
    EXPECT_EQ(FindBelow(CardPart(2, "keo0"), "Count")->GetComponent<platform::TextElement>()->text, "20");
    EXPECT_FALSE(CardPart(2, "keo1").activeSelf());
    EXPECT_FALSE(CardPart(2, "keo2").activeSelf());

    // Two kinds: keo1 and keo2, keo0 stays hidden.
    EXPECT_FALSE(CardPart(3, "keo0").activeSelf());
    EXPECT_EQ(PictureOf(CardPart(3, "keo1")), "Ot");
    EXPECT_EQ(FindBelow(CardPart(3, "keo1"), "Count")->GetComponent<platform::TextElement>()->text, "15");
    EXPECT_EQ(PictureOf(CardPart(3, "keo2")), "Ngo");
    EXPECT_EQ(FindBelow(CardPart(3, "keo2"), "Count")->GetComponent<platform::TextElement>()->text, "9");

    // Best score: shown when stored and not 0; otherwise the built text stays.
    EXPECT_EQ(CardPart(1, "High").GetComponent<platform::TextElement>()->text, "2480");
    EXPECT_EQ(CardPart(2, "High").GetComponent<platform::TextElement>()->text, "-");
    EXPECT_EQ(CardPart(3, "High").GetComponent<platform::TextElement>()->text, "-");
}

TEST_F(LevelCardTest, PressCopiesTheDefinitionAndShowsShop) {
    // This key is what opens level 2. LEVEL2 in the next line marks level 2 itself as completed
    // and would open level 3.
    store.SetInt("LEVEL1", 1);
    store.SetInt("LEVEL2", 2);
    OpenAgain();
    ToWorldMap();

    Press("Level2");
    auto* level = Level(2).GetComponent<LevelControll>();
    EXPECT_TRUE(Shown("Shop"));
    EXPECT_TRUE(Source(CLIP::CLICK).isPlaying());
    // The press hands the level over through the static fields of GameData. Each is compared with
    // level 2's definition: 75 for the time, a collection mission, no score target and one candy
    // picture.
    EXPECT_EQ(GameData::TimePlay, 75);
    EXPECT_EQ(GameData::Level, 2);
    EXPECT_EQ(GameData::MissionType, GameData::COLLECTION);
    EXPECT_EQ(GameData::TargetScore, 0);
    EXPECT_EQ(GameData::KeoCollection.get(), level->Collection.get());  // the very list, not a copy
    EXPECT_EQ(GameData::Keo1.name, "Dau");
}

TEST_F(LevelCardTest, OneKindPressKeepsTheSecondPictureOfAnEarlierTwoKindPress) {
    options.testModel = true;  // every level pressable
    OpenAgain();
    ToWorldMap();
    // The two-kind level has to come first, so that Keo2 holds a picture for the later presses to
    // leave alone.
    Press("Level3");
    EXPECT_EQ(GameData::Keo1.name, "Ot");
    EXPECT_EQ(GameData::Keo2.name, "Ngo");
    Press("Level2");
    EXPECT_EQ(GameData::Keo1.name, "Dau");
    // Left over from level 3. Keo2 being set therefore does not mean that the current mission has
    // two kinds.
    EXPECT_EQ(GameData::Keo2.name, "Ngo");
    Press("Level1");  // a score mission writes neither picture
    EXPECT_EQ(GameData::Keo1.name, "Dau");
    EXPECT_EQ(GameData::MissionType, GameData::SCORE);
    EXPECT_EQ(GameData::TargetScore, 1500);
}

TEST_F(LevelCardTest, TapOnTheFirstLevelOpensTheShop) {
    OpenAgain();
    ToWorldMap();
    platform::Rect r = ButtonOf("Level1").ScreenRect();
    services.input.pointerPosition = {r.x + r.w / 2, r.y + r.h / 2};
    // Unlike the one-frame tap on the locked level, this one is pressed in one step and released
    // in the next, and the shop must open by the end of the second.
    services.input.pointerDown = true;
    services.input.pointerHeld = true;
    Step();
    services.input.pointerHeld = false;
    services.input.pointerUp = true;
    Step();
    EXPECT_TRUE(Shown("Shop"));
    EXPECT_EQ(GameData::Level, 1);
}

TEST_F(LevelCardTest, GameLevelSetGivesFiftyButtonsOnTheRoadFromTheTop) {
    options.levels.reset();
    OpenAgain();
    ToWorldMap();
    // Lower than any y on the map, so the first level passes the ordering check too.
    float previousY = -1e9f;
    for (int n = 1; n <= 50; ++n) {
        SCOPED_TRACE("Level" + std::to_string(n));
        platform::SceneObject& level = Level(n);
        EXPECT_EQ(level.GetComponent<LevelControll>()->Level, n);
        // Back to map-picture pixels (origin top left, y down).
        platform::Vec2 p{level.localPosition.x + 240, 1200 - level.localPosition.y};
        // The conversion puts local (0, 0) at picture point (240, 1200). Each button must lie
        // within half a pixel of the road's x at its own height.
        EXPECT_NEAR(p.x, map_layout::PathX(p.y), 0.5f);
        // Picture y grows downwards, so strictly rising values mean that level 1 is at the top and
        // no two levels share a height.
        EXPECT_GT(p.y, previousY);
        previousY = p.y;
    }
    EXPECT_EQ(Find("Level51"), nullptr);
}

// Points the text assets at a temporary folder and drops the fixture's level set, so the screen
// has to load levels.json from that folder. A test writes a faulty file or none before it opens
// the screen.
class BrokenLevelSetTest : public MapScreenTest {
protected:
    BrokenLevelSetTest() {
        services.texts = platform::TextAssets(dir.string());
        options.levels.reset();
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the screen reads it.
    void Write(const std::string& text) { std::ofstream(dir / "levels.json") << text; }
    // Must stay declared before dir: members are initialised in declaration order, and dir takes
    // its path from temp. Both are ready when the constructor body runs.
    test_support::TempFolder temp{"kb-menu-levels"};
    const std::filesystem::path dir = temp.Path();
};

TEST_F(BrokenLevelSetTest, MalformedSetIsLoggedOnceAndMapHasNoLevels) {
    // The set jumps from level 1 to level 3. The entry for level 3 stands on the third line of the
    // text, which is the line the log has to name.
    Write(
        "{\"levels\": [\n  {\"level\": 1, \"mission\": \"score\", \"target\": 500, \"time\": 60},\n"
        "  {\"level\": 3, \"mission\": \"score\", \"target\": 600, \"time\": 60}\n]}\n");
    OpenAgain();
    ToWorldMap();
    int lines = 0;
    // rfind with position 0 matches only at the start of the line; the comparison adds 1 for a
    // match and 0 otherwise.
    for (const auto& line : services.log.Lines()) lines += line.rfind("level set", 0) == 0;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(Logged("line 3"));
    // The entry for level 1 is well formed, yet it gets no button: one bad entry rejects the whole
    // set.
    EXPECT_EQ(Find("Level1"), nullptr);
    EXPECT_TRUE(Shown("worldMap"));
    Back();
    EXPECT_TRUE(Shown("Menu"));
}

TEST_F(BrokenLevelSetTest, MissingSetIsLoggedAndMapHasNoLevels) {
    // No Write before this, so the folder holds no levels.json. The map view must still open, only
    // without levels.
    OpenAgain();
    ToWorldMap();
    EXPECT_TRUE(Logged("could not be read"));
    EXPECT_EQ(Find("Level1"), nullptr);
    EXPECT_TRUE(Shown("worldMap"));
}

}  // namespace
}  // namespace menu_test
