// The advertising manager on the fake HTTP client and the house adverts:
// the record and its race with the setup, the announcement decision, the
// popup's buttons, and the placements.
#include <climits>

#include "ads_fixture.h"
#include "platform/json.h"

namespace ads::test {
namespace {

using platform::FakeHttp;
using platform::Json;

// Every key is present, with values that lead to the announcement: the version equals the
// program's 1.0.0, the bounds 3 and 3 can only draw 3, and the limit is 3. Tests change single
// keys from here.
Json FullRecord() {
    return {{"AppId", "rec-app"},
            {"Banner", "rec-banner"},
            {"Inters", "rec-inters"},
            {"Video", "rec-video"},
            {"TitlePopUp", "New puzzle!"},
            {"DescpPopUp", "Try our other game."},
            {"BtnTxt", "Get it"},
            {"ImagePopUp", kImageUrl},
            {"GamecurrentVersionIs", "1.0.0"},
            {"DoesShowPopUp", "Yes"},
            {"NewGameURL", "org.other.Game"},
            {"CurrentBtnNumber", 1},
            {"OtherURL", "https://other.test/page"},
            {"MaxForRandom", 3},
            {"MinForRandom", 3},
            {"LimitNumber", 3}};
}

class Manager : public AdsTest {
protected:
    // `polls` delays the record by that many frames, so 60 * 7 means seven seconds. The image is
    // served in any case; whether it is asked for depends on the record, which is why tests count
    // the requests.
    void Serve(const Json& record, int polls = 1) {
        http.Serve(kRecordUrl, FakeHttp::Text(record.dump(), polls));
        http.Serve(kImageUrl, FakeHttp::Picture(Picture()));
    }
};

// --- the record and the setup ------------------------------------------------------------
TEST_F(Manager, ARecordBeforeTheSetupDecidesEverything) {
    Serve(FullRecord());
    Admanager2& m = Make();
    // Two frames cover the record and then the image it names, far short of the setup's five
    // seconds.
    Step(2);
    EXPECT_TRUE(m.recordRead);
    EXPECT_EQ(m.AppID, "rec-app");
    EXPECT_EQ(m.myImgPopURL, m.ImagePopUp) << "the image arrived";
    EXPECT_FALSE(m.setupDone);
    PastSetup();
    ASSERT_TRUE(m.setupDone);
    // The setup starts the service and creates the adverts from the fields as they stand at that
    // moment, so an early record replaces all four scene identifiers.
    EXPECT_EQ(adverts->appId(), "rec-app");
    EXPECT_EQ(m.myBannerView->unitId(), "rec-banner");
    EXPECT_EQ(m.myInterstitialAd->unitId(), "rec-inters");
    EXPECT_EQ(m.myRewardVideo->unitId(), "rec-video");
    EXPECT_EQ(m.myIntervals, 1);
    EXPECT_EQ(m.bannerRequests, 2) << "shown right after its load and again after the other two";
    EXPECT_EQ(m.bannerLoads, 1);
    EXPECT_TRUE(m.myBannerView->shown());
    EXPECT_TRUE(m.myInterstitialAd->IsLoaded());
    EXPECT_TRUE(m.myRewardVideo->IsLoaded());
    EXPECT_EQ(Logged("1.0.0"), 1) << "the record's version is logged";
    ASSERT_TRUE(m.popUpShown()) << "draw 3 <= limit 3";
    EXPECT_EQ(m.TitlePopUp->text, "New puzzle!");
    EXPECT_EQ(m.BtnTxt->text, "Get it");
    EXPECT_NE(m.ImagePopUp->texture(), nullptr) << "the downloaded picture";
    EXPECT_EQ(store.GetInt("score"), 0);
    // HasKey tells a stored zero from a key that was not written. The setup stores the score but
    // does not flush the store.
    EXPECT_TRUE(store.HasKey("score"));
    EXPECT_EQ(store.FlushCalls(), 0);
}

// A valid record is copied whole: a key it leaves out empties the field instead of keeping the
// scene's value. That differs from a refused record, which changes nothing. The setup still runs,
// with empty identifiers.
TEST_F(Manager, ARecordOfOnlyThePopupKeysClearsTheIdentifiers) {
    Serve({{"TitlePopUp", "Hello"}, {"DoesShowPopUp", "No"}});
    Admanager2& m = Make();
    PastSetup();
    EXPECT_EQ(m.AppID, "");
    EXPECT_EQ(m.BannerAdID, "");
    EXPECT_EQ(m.RewardVideoAdID, "");
    EXPECT_TRUE(adverts->started());
    EXPECT_EQ(adverts->appId(), "");
    EXPECT_FALSE(m.myBannerView->loaded()) << "a banner without a unit fills nothing";
    EXPECT_FALSE(m.popUpShown());
    EXPECT_EQ(http.requested().size(), 1u) << "no image address, no image fetch";
}

TEST_F(Manager, AFailedOrUnreadableRecordChangesNothing) {
    // `notConnected` separates a failed transfer (an error status, a body over the size limit)
    // from one that arrived but could not be read. `reason` is a part of the log line that must
    // name the cause. The last body is blanks followed by {}, valid JSON, so its size alone
    // refuses it.
    const struct {
        const char* what;
        FakeHttp::Response response;
        bool notConnected;
        const char* reason;
    } cases[] = {
        {"404", FakeHttp::Status(404, "<html>gone</html>"), true, "HTTP 404"},
        {"500", FakeHttp::Status(500), true, "HTTP 500"},
        {"html", FakeHttp::Text("<html><body>hi</body></html>"), false, "not valid JSON"},
        {"array", FakeHttp::Text("[]"), false, "must be one JSON object"},
        {"wrong type", FakeHttp::Text(R"({"AppId": "x", "CurrentBtnNumber": "2"})"), false, "CurrentBtnNumber"},
        {"too large", FakeHttp::Text(std::string(300 * 1024, ' ') + "{}"), true, "larger than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        services.log = {};
        services.log.SetKeepLines(true);
        services.log.SetQuiet(true);
        // A new fake forgets the earlier case's requests, so the count of one below belongs to
        // this case.
        http = FakeHttp();
        http.Serve(kRecordUrl, c.response);
        Admanager2& m = Make();
        // More frames than the record needs, so that a wrongly started image request would have
        // shown up in the count.
        Step(3);
        EXPECT_FALSE(m.recordRead);
        EXPECT_EQ(m.AppID, "scene-app");
        EXPECT_EQ(m.BannerAdID, "scene-banner");
        EXPECT_FALSE(m.myGameCurrenVersion.has_value());
        EXPECT_EQ(Logged("Not connected"), c.notConnected ? 1 : 0);
        EXPECT_TRUE(LoggedPart(c.reason));
        EXPECT_EQ(http.requested().size(), 1u) << "no image is fetched";
        // A failed fetch does not hold up the setup: it goes on with the scene's identifiers, and
        // without a version or a "Yes" there is nothing to announce.
        PastSetup();
        EXPECT_EQ(adverts->appId(), "scene-app");
        EXPECT_FALSE(m.popUpShown());
        engine.reset();
        Admanager2::instance = nullptr;
    }
}

// The scene still carries a record address; ServerAdUnits alone decides that it is not asked for.
// Test mode has already replaced the unit identifiers when Make returns, before any frame has run.
TEST_F(Manager, WithoutTheFetchTheSceneOrTestIdentifiersServe) {
    AdManagerSettings settings = Scene();
    settings.ServerAdUnits = false;
    settings.Test_Mode = true;
    Admanager2& m = Make(settings);
    EXPECT_EQ(m.BannerAdID, platform::HouseAdverts::kTestBanner);
    EXPECT_EQ(m.AppID, "scene-app") << "test mode leaves the application identifier";
    PastSetup();
    EXPECT_TRUE(http.requested().empty());
    EXPECT_EQ(adverts->appId(), "scene-app");
    EXPECT_EQ(m.myRewardVideo->unitId(), platform::HouseAdverts::kTestRewarded);
    EXPECT_FALSE(m.popUpShown());
}

TEST_F(Manager, ALateRecordSwitchesOnlyRewardedLoads) {
    Json record = FullRecord();
    // A version unlike the program's would bring up the update notice if the decision were made
    // again after the record, so the hidden popup below proves that it was not.
    record["GamecurrentVersionIs"] = "9.9";
    Serve(record, 60 * 7);  // answered after seven seconds
    Admanager2& m = Make();
    PastSetup();
    ASSERT_TRUE(m.setupDone);
    EXPECT_FALSE(m.recordRead);
    // PastSetup ran 330 frames and these are 120 more, 450 in all, which passes the record's 420.
    StepSeconds(2);
    ASSERT_TRUE(m.recordRead);
    EXPECT_EQ(m.AppID, "rec-app");
    EXPECT_EQ(adverts->appId(), "scene-app");
    // The banner and the interstitial keep the unit they were created with. The rewarded video is
    // given its unit with each load, so it alone can follow a record that comes after the setup.
    EXPECT_EQ(m.myBannerView->unitId(), "scene-banner");
    EXPECT_EQ(m.myInterstitialAd->unitId(), "scene-inters");
    EXPECT_FALSE(m.popUpShown()) << "the decision was made once, before the record";
    EXPECT_EQ(m.myRewardVideo->unitId(), "scene-video");
    m.ShowRewardedVideoAd();  // uses up the loaded video and loads the next
    // Six seconds take the video past its countdown; until then there is no close button to press.
    StepSeconds(6);
    Press("AdClose");
    StepSeconds(0.5f);
    EXPECT_EQ(m.myRewardVideo->unitId(), "rec-video");
}

// Both managers begin a fetch, but the second finds `instance` taken and goes away within a frame.
// Its request must go with it, or an answer would later arrive for a manager that no longer
// exists.
TEST_F(Manager, ASecondManagerRemovesItselfAndRepeatsNothing) {
    Serve(FullRecord());
    Admanager2& first = Make();
    Step();
    AddManager(Scene());
    Step();
    EXPECT_EQ(Admanager2::instance, &first);
    int managers = 0;
    for (auto* o : engine->scene().AllObjects()) managers += o->GetComponent<Admanager2>() != nullptr;
    EXPECT_EQ(managers, 1);
    EXPECT_EQ(http.requested().size(), 3u) << "record, image, and the second's record (cancelled with it)";
    EXPECT_EQ(http.inFlight(), 0u);
    PastSetup();
    // The first manager's announcement is closed so that a popup seen later could only come from a
    // second decision. Ten seconds are twice the setup's delay, enough for a second setup to have
    // shown itself.
    first.ClosePopUp();
    StepSeconds(10);
    EXPECT_EQ(first.bannerLoads, 1) << "one setup in the run";
    EXPECT_FALSE(first.popUpShown());
}

// --- the announcement decision --------------------------------------------------------------------
TEST_F(Manager, UpdateNoticeComparesVersionsAsTexts) {
    // The texts are compared for equality, not order: "1.0" and "0.9" bring the notice although
    // they are not newer than 1.0.0. An empty version counts as a different one, while a record
    // without the key gives no notice at all.
    const struct {
        std::optional<std::string> version;
        bool notice;
    } cases[] = {
        {"2.0.0", true}, {"1.0", true}, {"0.9", true}, {"", true}, {"1.0.0", false}, {std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version.value_or("(none)"));
        // "No" rules out the announcement, so a popup here can only be the update notice. The
        // action 3 is there to be overwritten.
        Json record = {{"DoesShowPopUp", "No"}, {"CurrentBtnNumber", 3}, {"ImagePopUp", kImageUrl}};
        if (c.version) record["GamecurrentVersionIs"] = *c.version;
        Serve(record);
        Admanager2& m = Make();
        PastSetup();
        EXPECT_EQ(m.popUpShown(), c.notice);
        if (c.notice) {
            EXPECT_EQ(m.TitlePopUp->text, "Update Now");
            EXPECT_EQ(m.BtnTxt->text, "Update Now");
            EXPECT_NE(m.DescpPopUp->text.find("A new version is available"), std::string::npos);
            EXPECT_EQ(m.CurrentBtnNumber, 0);
            EXPECT_EQ(m.ImagePopUp->picture().name, "app_icon") << "the game icon, even with an image downloaded";
            m.PopUpBtnClick();
            EXPECT_EQ(opener.opened().back(), "appstream://io.keoburst.KeoBurst");
            EXPECT_EQ(Logged("Rate Us"), 1);
            EXPECT_TRUE(m.popUpShown()) << "the button leaves the notice up";
            Press("PopUpClose");
            EXPECT_FALSE(m.popUpShown());
        }
        engine.reset();
        Admanager2::instance = nullptr;
        // Cleared after each case because "Rate Us" has to be counted once per case, not once per
        // test.
        services.log = {};
        services.log.SetKeepLines(true);
        services.log.SetQuiet(true);
    }
}

TEST_F(Manager, TheAnnouncementNeedsYesExactlyAndADrawWithinTheLimit) {
    // The text must be "Yes" to the letter: other capitals or a trailing blank hide the
    // announcement. The draw is always 5 here, so limit 5 lets it through (5 <= 5) and limit 4
    // does not.
    const struct {
        const char* show;
        int limit;
        bool shown;
    } cases[] = {
        {"Yes", 5, true}, {"Yes", 4, false}, {"yes", 5, false}, {"YES", 5, false}, {"Yes ", 5, false}, {"", 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.show) + " limit " + std::to_string(c.limit));
        // Equal bounds draw that bound: 5.
        Serve({{"GamecurrentVersionIs", "1.0.0"},
               {"DoesShowPopUp", c.show},
               {"MaxForRandom", 5},
               {"MinForRandom", 5},
               {"LimitNumber", c.limit},
               {"TitlePopUp", "Hi"},
               {"CurrentBtnNumber", 2}});
        Admanager2& m = Make();
        PastSetup();
        EXPECT_EQ(m.popUpShown(), c.shown);
        if (c.shown) {
            EXPECT_EQ(m.TitlePopUp->text, "Hi");
            // Unlike the update notice, the announcement leaves the action as the record gave it,
            // and the button then acts on it.
            EXPECT_EQ(m.CurrentBtnNumber, 2) << "the record's action stays";
            EXPECT_EQ(m.ImagePopUp->picture().name, "app_icon") << "no image: what the scene gave it";
            m.PopUpBtnClick();
            EXPECT_FALSE(m.popUpShown()) << "action 2 hides it";
        }
        engine.reset();
        Admanager2::instance = nullptr;
    }
}

// The first bound can be drawn and the second cannot, whichever is larger: 1 and 4 give 1 to 3,
// while 10 and 2 give 3 to 10. Equal bounds give that bound. The pairs of extreme values span more
// than a 32-bit difference can hold.
TEST(DrawBetween, FirstBoundIncludedSecondExcludedEitherWay) {
    // A fixed seed makes each run draw the same numbers, so a failure can be repeated.
    platform::Random random(3);
    const struct {
        std::int32_t first, second, low, high;  // every draw in [low, high]
    } cases[] = {
        {1, 4, 1, 3},
        {10, 2, 3, 10},
        {5, 5, 5, 5},
        {-3, -7, -6, -3},
        {INT_MAX, INT_MIN, INT_MIN + 1, INT_MAX},
        {INT_MIN, INT_MAX, INT_MIN, INT_MAX - 1},
    };
    for (const auto& c : cases) {
        bool sawFirst = false;
        for (int i = 0; i < 400; ++i) {
            const std::int32_t d = DrawBetween(random, c.first, c.second);
            ASSERT_GE(d, c.low) << c.first << ", " << c.second;
            ASSERT_LE(d, c.high) << c.first << ", " << c.second;
            sawFirst |= d == c.first;
        }
        // Only narrow ranges must have produced their first bound. With eight possible values, 400
        // draws all but surely hit each one; with some four thousand million they would not. The
        // subtraction is done in 64 bits because INT_MAX - INT_MIN overflows an int.
        if (std::abs(static_cast<std::int64_t>(c.first) - c.second) < 20) {
            EXPECT_TRUE(sawFirst) << c.first;
        }
    }
}

// --- the popup's buttons -----------------------------------------------------------------------------
TEST_F(Manager, PopupButtonActionsOpenOnlySafeAddresses) {
    Serve(FullRecord());
    Admanager2& m = Make();
    PastSetup();
    ASSERT_TRUE(m.popUpShown());
    struct Case {
        int action;
        std::string newGame;
        std::string other;
        std::string opened;  // empty: nothing opened
        bool stays;
    };
    // Action 0 opens the program's own store page, 1 the store page of NewGameURL, 2 hides the
    // popup and 3 opens the other address. Other numbers do nothing. The identifier for action 1
    // is percent-encoded, so "&" becomes %26 and cannot alter the link; action 3 refuses the file,
    // javascript and data schemes and an address with a line break.
    const Case cases[] = {
        {0, "", "", "appstream://io.keoburst.KeoBurst", true},
        {1, "org.other.Game", "", "appstream://org.other.Game", true},
        {1, "a&b c\"d'e", "", "appstream://a%26b%20c%22d%27e", true},
        {3, "", "https://other.test/page?x=1", "https://other.test/page?x=1", true},
        {3, "", "file:///etc/passwd", "", true},
        {3, "", "javascript:alert(1)", "", true},
        {3, "", "data:text/html,<b>x</b>", "", true},
        {3, "", "https://other.test/\nrm", "", true},
        {4, "", "", "", true},
        {-1, "", "", "", true},
        {2, "", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.action) + " " + c.newGame + c.other);
        // One manager serves all cases, so the fields are set directly and the panel is put back
        // up in case the previous action hid it.
        m.PopUpPanel->SetActive(true);
        m.CurrentBtnNumber = c.action;
        m.NewGameURL = c.newGame;
        m.myOtherURL = c.other;
        // The opener keeps its whole history, so a refused address shows as an unchanged count,
        // not as an empty list.
        const std::size_t before = opener.opened().size();
        Press("PopUpBtn");
        if (c.opened.empty()) {
            EXPECT_EQ(opener.opened().size(), before);
        } else {
            ASSERT_EQ(opener.opened().size(), before + 1);
            EXPECT_EQ(opener.opened().back(), c.opened);
        }
        EXPECT_EQ(m.popUpShown(), c.stays);
    }
    // The line break is logged as "?", which keeps the refused address on one line of the log.
    EXPECT_TRUE(LoggedPart("not opening \"https://other.test/?rm\": it holds a control character"));
    m.PrivacyPolicyURL_Btn();
    EXPECT_EQ(opener.opened().back(), "https://keoburst.test/privacy");
}

// --- placements --------------------------------------------------------------------------------------
TEST_F(Manager, ShowsUseUpTheLoadedAdvertAndAlwaysRequestTheNext) {
    Admanager2& m = Make(Scene(), {.loadSeconds = 0.1f, .failLoads = true});
    PastSetup();
    ASSERT_FALSE(m.myInterstitialAd->IsLoaded());
    // The setup has made loads of its own, so the check is on the difference. A show with nothing
    // loaded displays nothing but still asks for the next advert.
    const int loads = m.interstitialLoads;
    m.ShowInterstitialAd();
    EXPECT_EQ(m.interstitialLoads, loads + 1) << "exactly one load";
    EXPECT_FALSE(adverts->CoversGame());

    m.Watch_VideoAdBtn();
    EXPECT_EQ(services.toasts.current(), "Ad not loaded,Try Again!");
    // 2.9 and then 0.2 seconds put the checks at 174 and 186 frames, either side of the 180 that
    // make three seconds.
    StepSeconds(2.9f);
    EXPECT_EQ(services.toasts.current(), "Ad not loaded,Try Again!");
    StepSeconds(0.2f);
    EXPECT_EQ(services.toasts.current(), "") << "three seconds";
}

TEST_F(Manager, WatchingALoadedVideoShowsItAndRequestsTwoLoads) {
    Admanager2& m = Make();
    PastSetup();
    ASSERT_TRUE(m.myRewardVideo->IsLoaded());
    // With a known amount of gold in the store, comparing the whole content before and after
    // catches a reward under this key or another.
    store.SetInt("Gold", 9);
    const auto before = store.All();
    const int loads = m.rewardedLoads;
    m.Watch_VideoAdBtn();
    EXPECT_TRUE(m.myRewardVideo->IsShowing());
    // The button counts two loads for one viewing, one more than the single load that follows a
    // plain show.
    EXPECT_EQ(m.rewardedLoads, loads + 2);
    EXPECT_EQ(services.toasts.current(), "");
    StepSeconds(10);
    Press("AdClose");
    EXPECT_FALSE(adverts->CoversGame());
    EXPECT_EQ(store.All(), before) << "a finished video grants nothing";
}

// Hiding keeps the loaded banner, so it can be shown again without a new load. Destroying is final
// for the view: the pointer stays set, and a later show request goes through it without bringing
// the banner back.
TEST_F(Manager, BannerShowsAgainAfterHideAndStaysGoneAfterDestroy) {
    Admanager2& m = Make();
    PastSetup();
    ASSERT_TRUE(m.myBannerView->shown());
    m.HideBannerView();
    EXPECT_FALSE(m.myBannerView->shown());
    m.ShowBanneAd();
    EXPECT_TRUE(m.myBannerView->shown());
    m.DestroyBannerAd();
    m.ShowBanneAd();
    EXPECT_FALSE(m.myBannerView->shown());
    EXPECT_NE(m.myBannerView, nullptr) << "the reference stays";
}

// Until the setup has run there are no adverts to act on. Each call must cope with that, and the
// video button still tells the player that nothing is loaded.
TEST_F(Manager, RequestsBeforeTheSetupAreCountedAndHarmless) {
    Admanager2& m = Make();
    m.ShowBanneAd();
    m.ShowInterstitialAd();
    m.ShowRewardedVideoAd();
    m.Watch_VideoAdBtn();
    EXPECT_EQ(m.bannerRequests, 1);
    // The three counters are added up because these calls may raise them by one in total, not by
    // one each.
    EXPECT_EQ(m.interstitialRequests + m.interstitialLoads + m.rewardedLoads, 1);
    EXPECT_EQ(services.toasts.current(), "Ad not loaded,Try Again!");
}

}  // namespace
}  // namespace ads::test
