// The pre-match shop: booster purchases, the play button, the final-level marker, the hint arrow.
#include <gtest/gtest.h>

#include "map_fixture.h"
#include "match/save_level_number.h"
#include "menu/buy_controll.h"

namespace menu_test {
namespace {

class ShopTest : public MapScreenTest {
protected:
    /// Opens the shop of level 1 with `gold` in the store.
    void OpenShop(int gold) {
        store.SetInt("THE_FIRST", 1);
        store.SetInt("Gold", gold);
        store.Flush();
        OpenAgain();
        ToWorldMap();
        Press("Level1");
        ASSERT_TRUE(Shown("Shop"));
    }
    BuyControll& Booster(const std::string& name) { return *Get(name).GetComponent<BuyControll>(); }
    std::string Face(const std::string& name) { return PictureOf(Get(name)); }
    std::string Info() { return TextOf("info"); }
};

TEST_F(ShopTest, BoostersShowTheirPricesAndTheFirstCostsAtMostTheStartingGold) {
    OpenShop(5);
    EXPECT_EQ(Info(), "");
    for (const char* name : {"BoosterX2", "BoosterTime10", "BoosterTime20"}) {
        SCOPED_TRACE(name);
        BuyControll& b = Booster(name);
        EXPECT_GT(b.price, 0);
        EXPECT_LE(b.price, 5);
        EXPECT_EQ(b.txtPrice->text, std::to_string(b.price));
        EXPECT_TRUE(b.isOpen());
        EXPECT_EQ(Face(name), b.buyOn.name);
    }
    EXPECT_TRUE(Booster("BoosterX2").isX2);
    EXPECT_EQ(Booster("BoosterTime10").time, 10);
    EXPECT_EQ(Booster("BoosterTime20").time, 20);
}

TEST_F(ShopTest, ExactlyEnoughGoldBuysAndLeavesNothing) {
    struct Case {
        const char* button;
        bool x2;
        int timePlus;
    };
    for (Case c : {Case{"BoosterX2", true, 0}, Case{"BoosterTime10", false, 10}, Case{"BoosterTime20", false, 20}}) {
        SCOPED_TRACE(c.button);
        GameData::X2 = false;
        GameData::TimePlus = 0;
        OpenShop(0);
        GameData::Gold = Booster(c.button).price;
        Press(c.button);
        EXPECT_EQ(GameData::Gold, 0);
        EXPECT_EQ(store.Persisted().at("Gold"), 0);  // saved and flushed at once
        EXPECT_EQ(GameData::X2, c.x2);
        EXPECT_EQ(GameData::TimePlus, c.timePlus);
        EXPECT_FALSE(Booster(c.button).isOpen());
        EXPECT_EQ(Face(c.button), Booster(c.button).buyOff.name);
        EXPECT_TRUE(Source(CLIP::CLICK).isPlaying());
        EXPECT_EQ(Info(), "");
        engine.reset();
    }
}

TEST_F(ShopTest, OneGoldShortRefusesWithAMessageForTwoSeconds) {
    OpenShop(9);
    const int price = Booster("BoosterTime20").price;
    GameData::Gold = price - 1;  // as if loaded from the store
    const int setsBefore = store.SetCalls();
    const int flushesBefore = store.FlushCalls();
    Press("BoosterTime20");
    EXPECT_EQ(Info(), "You don't enough coin");
    EXPECT_EQ(GameData::Gold, price - 1);
    EXPECT_EQ(GameData::TimePlus, 0);
    EXPECT_EQ(store.SetCalls(), setsBefore);
    EXPECT_EQ(store.FlushCalls(), flushesBefore);
    EXPECT_EQ(store.GetInt("Gold"), 9);
    EXPECT_TRUE(Booster("BoosterTime20").isOpen());
    EXPECT_TRUE(Source(CLIP::CLICK).isPlaying());
    StepSeconds(1.9f);
    EXPECT_EQ(Info(), "You don't enough coin");
    StepSeconds(0.15f);
    EXPECT_EQ(Info(), "");
}

TEST_F(ShopTest, RepeatedRefusalsClearTheLineTwoSecondsAfterTheFirst) {
    OpenShop(0);
    Press("BoosterX2");
    StepSeconds(1.0f);
    Press("BoosterX2");
    StepSeconds(1.05f);
    EXPECT_EQ(Info(), "");
}

TEST_F(ShopTest, OneTimeBoosterClosesTheOtherAtTheNextFrameButNotDoubleScore) {
    OpenShop(20);
    Press("BoosterTime10");
    EXPECT_EQ(GameData::TimePlus, 10);
    EXPECT_FALSE(Booster("BoosterTime10").isOpen());
    EXPECT_TRUE(Booster("BoosterTime20").isOpen());  // until its next frame step
    Step();
    EXPECT_FALSE(Booster("BoosterTime20").isOpen());
    EXPECT_EQ(Face("BoosterTime20"), "booster_time_off");
    // The greyed booster says why, where its price was.
    EXPECT_TRUE(Shown("BoosterTime20Taken"));
    EXPECT_EQ(TextOf("BoosterTime20Taken"), "1 per match");
    EXPECT_FALSE(Shown("BoosterTime20Coin"));
    EXPECT_FALSE(Shown("BoosterTime10Taken")) << "the bought one shows its check, not the note";
    EXPECT_TRUE(Booster("BoosterX2").isOpen());
    EXPECT_EQ(GameData::Gold, 20 - Booster("BoosterTime10").price);
}

TEST_F(ShopTest, DoubleScoreClosesWhenBoughtSoItCannotBeBoughtTwice) {
    OpenShop(20);
    const int price = Booster("BoosterX2").price;
    Press("BoosterX2");
    Press("BoosterX2");
    Step();
    Press("BoosterX2");
    EXPECT_EQ(GameData::Gold, 20 - price);
    EXPECT_TRUE(GameData::X2);
    EXPECT_FALSE(Booster("BoosterX2").isOpen());
    EXPECT_TRUE(Booster("BoosterTime10").isOpen());
}

TEST_F(ShopTest, BoostersAlreadyBoughtStartClosedWithNoPressBound) {
    GameData::X2 = true;
    GameData::TimePlus = 10;
    OpenShop(20);
    for (const char* name : {"BoosterX2", "BoosterTime10", "BoosterTime20"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Booster(name).isOpen());
        EXPECT_EQ(Face(name), Booster(name).buyOff.name);
        ButtonOf(name).Press();  // nothing bound: no gold spent, nothing bought again
        EXPECT_EQ(GameData::Gold, 20);
        EXPECT_EQ(GameData::TimePlus, 10);
    }
}

TEST_F(ShopTest, PlayClicksAndGreysAtOnceStopsMusicAfterWaitThenLoadsBoard) {
    OpenShop(5);
    StepSeconds(0.6f);
    ASSERT_TRUE(Source(CLIP::MAINMENU_MORNING).isPlaying());
    Press("playButton");
    EXPECT_TRUE(Source(CLIP::CLICK).isPlaying());
    EXPECT_TRUE(Shown("panelGray"));
    int frames = 0;
    while (Source(CLIP::MAINMENU_MORNING).isPlaying() && frames < 200) {
        Step();
        ++frames;
    }
    EXPECT_NEAR(frames * kFrame, 1.4f, kFrame);
    EXPECT_FALSE(Source(CLIP::CLICK).isPlaying());
    EXPECT_EQ(services.screens.current(), "Map");  // the board screen comes a frame later
    Step();
    EXPECT_EQ(services.screens.current(), "MainGame");
    EXPECT_NE(Find("BoardScreen"), nullptr);
    EXPECT_EQ(Find("MainMenu"), nullptr);
}

// The back key does nothing while play waits for the board screen: no quit
// question over "Get ready!", no quitting, no menu behind the cover.
TEST_F(ShopTest, BackKeyWhilePlayWaitsDoesNothing) {
    OpenShop(5);
    Press("playButton");
    for (int i = 0; i < 3; ++i) {
        Back();
        Step(5);
    }
    EXPECT_TRUE(Shown("panelGray"));
    EXPECT_TRUE(Shown("Shop"));
    EXPECT_FALSE(Shown("Menu"));
    EXPECT_FALSE(Shown("Quit"));
    EXPECT_FALSE(services.screens.quitRequested());
    StepSeconds(1.5f);
    EXPECT_EQ(services.screens.current(), "MainGame");
}

// Extra time bought shows at once in the match length the shop states.
TEST_F(ShopTest, ShopShowsTheMatchLengthWithExtraTime) {
    OpenShop(5);
    Step();
    EXPECT_EQ(TextOf("txtShopTime"), "60 s");
    Press("BoosterTime10");
    Step();
    EXPECT_EQ(TextOf("txtShopTime"), "70 s");
}

TEST_F(ShopTest, CloseButtonHidesTheShopAndStaysOnTheMap) {
    OpenShop(5);
    Press("close");
    EXPECT_FALSE(Shown("Shop"));
    EXPECT_TRUE(Shown("worldMap"));
}

TEST_F(ShopTest, ShopSummarisesTheChosenLevel) {
    options.testModel = true;
    OpenShop(5);
    Step();
    EXPECT_EQ(TextOf("txtShopLevel"), "Level 1");
    EXPECT_TRUE(Shown("ShopScore"));
    EXPECT_EQ(TextOf("txtShopTarget"), "1500");
    EXPECT_FALSE(Shown("ShopKeo1"));
    EXPECT_EQ(TextOf("txtShopTime"), "60 s");
    Press("Level3");
    Step();
    EXPECT_FALSE(Shown("ShopScore"));
    EXPECT_EQ(PictureOf(Get("ShopKeo1")), "Ot");
    EXPECT_EQ(TextOf("ShopKeo1Count"), "x15");
    EXPECT_EQ(PictureOf(Get("ShopKeo2")), "Ngo");
    EXPECT_EQ(TextOf("ShopKeo2Count"), "x9");
}

// Only completing the final level marks the game as beaten (the results
// panel does that); choosing it, or opening its shop and closing it, does not.
TEST_F(ShopTest, ChoosingTheFinalLevelMarksNothing) {
    store.SetInt("LEVEL4", 4);
    OpenShop(5);
    EXPECT_EQ(GameData::FinalLevel, 5) << "the map tells the results panel which level is the last";
    Press("Level5");
    Press("close");
    Step();
    EXPECT_FALSE(store.HasKey("MyLevel"));
    EXPECT_EQ(GameData::Level, 5);
}

TEST_F(ShopTest, FinalLevelMarkerIsStoredWithoutFlushing) {
    OpenShop(5);
    auto& marker = Get("MainMenu").AddComponent<SaveLevelNumber>();
    marker.SaveThisLevelNumber();
    EXPECT_EQ(store.GetInt("MyLevel"), 100);
    EXPECT_EQ(store.Persisted().count("MyLevel"), 0u);
}

TEST_F(ShopTest, BackToMapButtonOpensTheMenu) {
    OpenShop(5);
    Get("MainMenu").AddComponent<SaveLevelNumber>().BackToMapBtn();
    Step();
    EXPECT_EQ(services.screens.current(), "Map");
    EXPECT_TRUE(Shown("Menu"));
    EXPECT_FALSE(Shown("worldMap"));
    EXPECT_FALSE(Shown("loading"));
}

TEST_F(ShopTest, HintArrowIsGreyOnlyAtTheBottom) {
    OpenAgain();
    ToWorldMap();
    struct Case {
        float value;
        platform::Color color;
    };
    const platform::Color grey{0.5f, 0.5f, 0.5f, 1};
    for (Case c : {Case{0.0f, grey}, Case{0.001f, platform::Color::White()}, Case{1.0f, platform::Color::White()}}) {
        menu().scrollbar->SetValue(c.value);
        Step();
        EXPECT_EQ(Get("MissionViewDown").GetComponent<platform::ImageElement>()->color, c.color) << c.value;
    }
}

// The arrow brings the next level to play to the middle of the view; pressed
// again (or when that level is in view already, or above it) it scrolls on
// down by most of a view.
TEST_F(ShopTest, HintArrowScrollsToTheNextLevelToPlay) {
    store.SetInt("LEVEL1", 1);
    store.SetInt("LEVEL2", 2);
    OpenAgain();
    ToWorldMap();
    auto* view = Get("MapView").GetComponent<platform::ScrollView>();
    const platform::Rect frame = view->ScreenRect();
    const float middle = frame.y + frame.h / 2;
    Press("MissionViewDown");
    Step();
    const platform::Rect three = ButtonOf("Level3").ScreenRect();
    EXPECT_NEAR(three.y + three.h / 2, middle, 1.0f) << "level 3 is not in the middle of the view";
    const float before = view->value();
    Press("MissionViewDown");
    Step();
    EXPECT_NEAR((before - view->value()) * view->ScrollRange(), 0.8f * frame.h, 1.0f) << "no page on";

    store = platform::MemoryStore();
    OpenAgain();
    ToWorldMap();
    ASSERT_EQ(menu().scrollbar->value(), 1.0f);
    float last = 1;
    for (int i = 0; i < 4; ++i) {
        Press("MissionViewDown");
        Step();
        EXPECT_LT(menu().scrollbar->value(), last) << "level 1 stands above: the arrow pages on down, press " << i;
        last = menu().scrollbar->value();
        if (last == 0) break;
    }
    EXPECT_EQ(last, 0.0f) << "the arrow does not reach the end of the road";
}

// The shop shows what each booster is: the balance to spend, red prices and
// dim faces for what the balance does not cover, and a check on the one bought.
TEST_F(ShopTest, BoostersShowBalanceWhatIsTooDearAndWhatWasBought) {
    OpenShop(3);
    Step();
    EXPECT_EQ(TextOf("txtShopGold"), "3");
    auto tooDear = [&](const std::string& name) {
        const BuyControll& b = Booster(name);
        return b.txtPrice->color == b.tooDearColor &&
               Get(name).GetComponent<platform::ImageElement>()->color == BuyControll::kTooDearFace;
    };
    EXPECT_FALSE(tooDear("BoosterX2"));      // 3 gold
    EXPECT_FALSE(tooDear("BoosterTime10"));  // 2 gold
    EXPECT_TRUE(tooDear("BoosterTime20"));   // 4 gold
    for (const char* name : {"BoosterX2", "BoosterTime10", "BoosterTime20"})
        EXPECT_FALSE(Shown(std::string(name) + "Bought"));

    Press("BoosterTime10");
    Step();
    EXPECT_EQ(TextOf("txtShopGold"), "1");
    EXPECT_TRUE(Shown("BoosterTime10Bought"));
    EXPECT_FALSE(Shown("BoosterTime20Bought")) << "closed, not bought";
    EXPECT_FALSE(Shown("BoosterX2Bought"));
    EXPECT_TRUE(tooDear("BoosterX2")) << "3 gold is more than the 1 left";
    EXPECT_FALSE(tooDear("BoosterTime20")) << "a closed booster is greyed, not marked too dear";
    Press("BoosterX2");  // refused: the message says why, nothing changes
    EXPECT_EQ(Info(), BuyControll::kNotEnoughGold);
    EXPECT_FALSE(Shown("BoosterX2Bought"));
}

}  // namespace
}  // namespace menu_test
