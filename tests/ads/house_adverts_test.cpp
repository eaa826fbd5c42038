// The house adverts: loads, the overlay, and a full-screen advert covering
// the game (no frame steps, no input, time standing still) until closed.
#include <algorithm>

#include "ads_fixture.h"
#include "engine/scene_builder.h"
#include "platform/json.h"
#include "support/readme_example.h"

namespace ads::test {
namespace {

using platform::FakeHttp;
using platform::HouseAdverts;

/// Counts its frame steps.
class Counter : public platform::Component {
public:
    // A component is updated once in each frame the game runs, so a count that stands still shows
    // that the scene was not stepped.
    void Update() override { ++updates; }
    int updates = 0;
};

// Drives the house adverts directly, without a manager: a test starts the service, creates and
// loads an advert, steps the engine and then looks at the overlay. SetUp leaves the service
// unstarted so that the first test can see what a load does then.
class House : public AdsTest {
protected:
    void SetUp() override {
        adverts = std::make_unique<HouseAdverts>(services, HouseAdvertsOptions());
        services.adverts = adverts.get();
        engine = std::make_unique<platform::Engine>(services, nullptr);
        counter = &engine->scene().CreateObject("Game").AddComponent<Counter>();
    }
    // Inside this class the plain name means this function, not the options type, which is why the
    // type is written with platform:: here and in the tests.
    static platform::HouseAdvertsOptions HouseAdvertsOptions() { return {.loadSeconds = 0.5f}; }
    /// The adverts made again with `options` (and an engine on them), started.
    void StartWith(const platform::HouseAdvertsOptions& options) {
        // The new engine replaces the one from SetUp, and `counter` pointed into that one's scene,
        // so tests that call StartWith do not read it.
        adverts = std::make_unique<HouseAdverts>(services, options);
        services.adverts = adverts.get();
        engine = std::make_unique<platform::Engine>(services, nullptr);
        adverts->Start("app");
    }
    bool Shown(const std::string& name) {
        // An element that does not exist counts as not shown, and so does one that sits under a
        // hidden parent.
        auto* o = adverts->overlay()->Find(name);
        return o && o->activeInHierarchy();
    }
    Counter* counter = nullptr;
};

TEST_F(House, LoadsTakeTheirTimeAndNeedAStartedServiceAndAUnit) {
    auto early = adverts->CreateInterstitial("unit-a");
    early->Load();
    // 40 frames are 0.67 s, longer than the half-second load, so the advert is missing because the
    // load was refused and not because it is still running.
    Step(40);
    EXPECT_FALSE(early->IsLoaded());
    EXPECT_TRUE(LoggedPart("has not been started"));

    adverts->Start("app");
    auto ad = adverts->CreateInterstitial("unit-a");
    auto unnamed = adverts->CreateInterstitial("");
    ad->Load();
    unnamed->Load();
    early->Load();  // a failed load may be asked again
    // 29 frames are 0.483 s, just short of the load time of 0.5 s; the two that follow make 0.517
    // s.
    Step(29);
    EXPECT_FALSE(ad->IsLoaded());
    Step(2);
    EXPECT_TRUE(ad->IsLoaded());
    EXPECT_TRUE(early->IsLoaded());
    EXPECT_FALSE(unnamed->IsLoaded());
    EXPECT_TRUE(LoggedPart("no unit identifier"));
}

TEST_F(House, AnInterstitialCoversTheGameUntilClosed) {
    adverts->Start("app");
    auto ad = adverts->CreateInterstitial(HouseAdverts::kTestInterstitial);
    ad->Load();
    Step(40);
    ad->Show();
    EXPECT_FALSE(ad->IsLoaded()) << "a show uses the advert up";
    EXPECT_TRUE(Shown("AdScreen"));
    EXPECT_TRUE(Shown("AdScreenTest")) << "a test unit is marked";
    EXPECT_TRUE(Shown("AdScreenBadge")) << "an advert says it is one";
    EXPECT_EQ(adverts->overlay()->Find("AdScreenBadgeText")->GetComponent<platform::TextElement>()->text, "Ad");
    // Taken after the show, so that both numbers have to stay exactly as they are for as long as
    // the advert covers the game.
    const int updates = counter->updates;
    const double time = services.time.time();
    services.input.backPressed = false;
    services.input.pointerPosition = {240, 400};
    services.input.pointerDown = services.input.pointerUp = true;  // a tap on the advert itself
    Step(30);
    EXPECT_EQ(counter->updates, updates) << "no frame steps while covered";
    EXPECT_EQ(services.time.time(), time) << "the game's time stands still";
    EXPECT_TRUE(ad->IsShowing());
    // Press steps one frame itself. That frame still belongs to the advert, so the tap cannot also
    // reach a button of the game beneath; the game moves again with the next one.
    Press("AdClose");
    EXPECT_FALSE(ad->IsShowing());
    EXPECT_EQ(counter->updates, updates) << "the closing tap is the advert's";
    Step();
    EXPECT_EQ(counter->updates, updates + 1);

    // The same object can be loaded and shown again once it has been closed.
    ad->Load();
    Step(40);
    ad->Show();
    Step();
    services.input.backPressed = true;
    Step();
    EXPECT_FALSE(ad->IsShowing()) << "the back key closes an interstitial";
}

TEST_F(House, TheVideoCanBeClosedOnlyAfterItsCountdown) {
    adverts->Start("app");
    auto& video = adverts->rewardedVideo();
    video.Load("video-unit");
    Step(40);
    video.Show();
    // 126 frames are 2.1 s. Of a five-second countdown 2.9 s are left, shown rounded up as 3.
    Step(2 * 60 + 6);
    EXPECT_TRUE(Shown("AdCountdown"));
    EXPECT_EQ(adverts->overlay()->Find("AdCountdown")->GetComponent<platform::TextElement>()->text, "Reward in 3");
    EXPECT_FALSE(Shown("AdClose"));
    EXPECT_FALSE(Shown("AdScreenTest")) << "our own unit is not a test";
    EXPECT_TRUE(Shown("AdScreenBadge")) << "but it is an advert, and says so";
    // Pressed while the countdown runs, the key must have no effect, or a player could leave
    // before the reward is due.
    services.input.backPressed = true;
    Step();
    EXPECT_TRUE(video.IsShowing()) << "the back key waits for the countdown";
    // With the 127 frames before, this makes 307, or 5.1 s, just past the countdown.
    Step(3 * 60);
    EXPECT_TRUE(Shown("AdClose"));
    Press("AdClose");
    EXPECT_FALSE(video.IsShowing());
    EXPECT_FALSE(adverts->CoversGame());
}

TEST_F(House, TheBannerSitsInTheBottomBandOnceLoadedAndShown) {
    adverts->Start("app");
    auto banner = adverts->CreateBanner("b", adverts->standardBanner(), platform::AdPosition::Bottom);
    // Asked for before there is anything to show. The request is remembered: the banner appears
    // after the load without a second Show.
    banner->Show();
    EXPECT_FALSE(Shown("AdBanner")) << "nothing to show before a load";
    banner->Load();
    Step(40);
    EXPECT_TRUE(banner->shown());
    ASSERT_TRUE(Shown("AdBanner"));
    platform::Rect r = platform::ElementRect(*adverts->overlay()->Find("AdBanner"));
    // The band ends exactly at the lower edge of the reference frame and is exactly as high as the
    // space set aside for it.
    EXPECT_EQ(r.y + r.h, platform::kReferenceFrame.height);
    EXPECT_EQ(r.h, platform::kBannerBandHeight);
    EXPECT_TRUE(Shown("AdBannerBadge")) << "the banner says it is an advert";
    banner->Hide();
    Step();
    EXPECT_FALSE(Shown("AdBanner"));
}

TEST_F(House, WithAServerALoadFetchesTheUnitsCreative) {
    // The address ends in a slash here and has none in the README's test below; both must lead to
    // the same form of unit address, without a doubled slash.
    StartWith(platform::HouseAdvertsOptions{.serverUrl = "https://ads.test/"});
    // The unit's identifier becomes a file name in the address, so its blank is percent-encoded:
    // "unit 1" is asked for as unit%201.json.
    http.Serve("https://ads.test/units/unit%201.json",
               FakeHttp::Text(R"({"image": "https://ads.test/a.png", "headline": "Play!"})"));
    http.Serve("https://ads.test/a.png", FakeHttp::Picture(Picture()));
    // The description itself is readable, but its picture is not at a web address, so the load has
    // to fail.
    http.Serve("https://ads.test/units/bad.json", FakeHttp::Text(R"({"image": "file:///etc/passwd"})"));
    auto good = adverts->CreateInterstitial("unit 1");
    auto bad = adverts->CreateInterstitial("bad");
    auto missing = adverts->CreateInterstitial("missing");
    for (auto* ad : {&good, &bad, &missing}) (*ad)->Load();
    // A few frames are enough for two fetches in a row, the unit's description and then the
    // picture it names.
    Step(5);
    EXPECT_TRUE(good->IsLoaded());
    EXPECT_FALSE(bad->IsLoaded());
    EXPECT_FALSE(missing->IsLoaded());
    good->Show();
    auto* image = adverts->overlay()->Find("AdScreenImage")->GetComponent<platform::TextureElement>();
    EXPECT_NE(image->texture(), nullptr);
    EXPECT_EQ(adverts->overlay()->Find("AdHeadline")->GetComponent<platform::TextElement>()->text, "Play!");
}

// The README's advert unit loads as it says: its picture over the full
// frame, its headline and detail whole in their boxes.
TEST_F(House, TheReadmesAdvertUnitLoadsWithItsPictureAndTexts) {
    // The text is read out of the README, so an example there that no longer loads, or whose texts
    // no longer fit, fails this test.
    const std::string unit = test_support::ReadmeExample("advert-unit");
    std::string problem;
    const auto doc = platform::ParseJson(unit, problem);
    ASSERT_TRUE(doc && doc->is_object()) << problem;
    StartWith(platform::HouseAdvertsOptions{.serverUrl = "https://ads.test"});
    http.Serve("https://ads.test/units/match-start.json", FakeHttp::Text(unit));
    // The picture is served at whatever address the example names, so the README can change it
    // without a change here.
    http.Serve(doc->at("image").get<std::string>(), FakeHttp::Picture(Picture()));
    auto ad = adverts->CreateInterstitial("match-start");
    ad->Load();
    Step(5);
    ASSERT_TRUE(ad->IsLoaded()) << services.log.Lines().back();
    ad->Show();
    Step();
    auto text = [&](const char* name) {
        return adverts->overlay()->Find(name)->GetComponent<platform::TextElement>()->text;
    };
    EXPECT_EQ(text("AdHeadline"), doc->at("headline").get<std::string>()) << "the headline did not fit whole";
    std::string detail = text("AdDetail");
    // The detail is broken into lines to fit its box. Turning the breaks back into blanks lets it
    // be compared with the original, and a text cut short would still differ.
    std::replace(detail.begin(), detail.end(), '\n', ' ');
    EXPECT_EQ(detail, doc->at("detail").get<std::string>()) << "the detail did not fit whole";
    EXPECT_NE(adverts->overlay()->Find("AdScreenImage")->GetComponent<platform::TextureElement>()->texture(), nullptr);
    EXPECT_FALSE(Shown("AdShowcase")) << "a downloaded creative is its own picture";
}

// The campaign's own interstitial is a whole advert: its logo, its pictures on
// a plate and a call to action that closes it back to the game. A downloaded
// creative is its own picture alone, and the video keeps its dancers.
TEST_F(House, TheCampaignsInterstitialCarriesItsPicturesAndACallToAction) {
    // Four showcase entries should give four pictures on the overlay. The campaign is given
    // without a server address, so the load only waits out its 0.1 s.
    platform::HouseCampaign campaign{.interstitial = {{"Play!", "Tap away."}},
                                     .logo = {"logo"},
                                     .showcase = {{"Dau"}, {"Ot"}, {"Tao"}, {"Hanh"}},
                                     .action = "Play now",
                                     .actionArt = {"btn_wide"}};
    StartWith(platform::HouseAdvertsOptions{.loadSeconds = 0.1f, .campaign = campaign});
    auto ad = adverts->CreateInterstitial("unit");
    ad->Load();
    // Ten frames are 0.17 s, past the 0.1 s load.
    Step(10);
    ASSERT_TRUE(ad->IsLoaded());
    ad->Show();
    Step();
    EXPECT_TRUE(Shown("AdLogo"));
    int pictures = 0;
    // Hidden elements may carry the same name, so only those shown are counted.
    for (auto* o : adverts->overlay()->AllObjects()) pictures += o->name == "AdPicture" && o->activeInHierarchy();
    EXPECT_EQ(pictures, 4);
    ASSERT_TRUE(Shown("AdAction"));
    EXPECT_TRUE(Shown("AdScreenBadge")) << "a finished advert still says it is one";
    Press("AdAction");
    EXPECT_FALSE(adverts->CoversGame()) << "the call to action leads back to the game";

    // The same campaign is still in place, which shows that the showcase belongs to the
    // interstitial and not to every full-screen advert.
    auto& video = adverts->rewardedVideo();
    video.Load("video");
    Step(10);
    video.Show();
    Step();
    EXPECT_TRUE(adverts->CoversGame());
    EXPECT_FALSE(Shown("AdShowcase")) << "the video shows its own dancers";
}

TEST_F(House, AdvertsShowTheCampaignTheProgramGaveInTurn) {
    platform::HouseCampaign campaign{.interstitial = {{"First", "one"}, {"Second", "two"}},
                                     .interstitialArt = {"ads/interstitial"}};
    StartWith(platform::HouseAdvertsOptions{.loadSeconds = 0.1f, .campaign = campaign});
    auto headline = [&] { return adverts->overlay()->Find("AdHeadline")->GetComponent<platform::TextElement>()->text; };
    // Two entries and three shows: the third has to begin again with the first entry.
    for (const char* expected : {"First", "Second", "First"}) {
        // A new advert object each time, so the turn must be kept by the service and not by the
        // advert.
        auto ad = adverts->CreateInterstitial("unit");
        ad->Load();
        Step(10);
        ASSERT_TRUE(ad->IsLoaded());
        ad->Show();
        Step();
        EXPECT_EQ(headline(), expected);
        // The button is pressed directly, without a pointer position. The step after it lets the
        // closing finish before the next advert is created.
        adverts->overlay()->Find("AdClose")->GetComponent<platform::Button>()->Press();
        Step();
    }
}

}  // namespace
}  // namespace ads::test
