// The advertising manager: remote record, setup, placements and the popup.
#include "ads/admanager2.h"

#include <utility>

#include "engine/drawing.h"
#include "engine/scene_builder.h"
#include "engine/services.h"
#include "platform/http.h"
#include "platform/random.h"
#include "platform/url_opener.h"
#include "state/prefs_controll.h"

using namespace platform;

namespace {

constexpr const char* kTemplate = "Prefabs/Admanager2";
constexpr const char* kUpdateTitle = "Update Now";
constexpr const char* kUpdateText = "A new version is available with new interesting features,download now!";

}  // namespace

std::int32_t DrawBetween(Random& random, std::int32_t first, std::int32_t second) {
    // Range is called with the smaller bound first, so a descending pair is drawn ascending and
    // mirrored. With first 10 and second 1, Range(1, 10) gives 1 to 9, the offset is 0 to 8, and
    // the result runs from 10 down to 2.
    if (first <= second) return random.Range(first, second);
    // From `first` down toward `second`: `first` included, `second` not.
    const std::int64_t offset = static_cast<std::int64_t>(random.Range(second, first)) - second;
    // The offset is held in 64 bits because bounds far apart, one very negative and one very
    // positive, would overflow a 32-bit subtraction. The result lies between the two bounds, so
    // the cast back loses nothing.
    return static_cast<std::int32_t>(first - offset);
}

// --- lifecycle -------------------------------------------------------------------------
void Admanager2::OnCreate() {
    Services& s = services();
    // The test units go in before the fetch starts, and a record that arrives later replaces them
    // along with the settings' own values.
    if (Test_Mode) {
        const TestUnits test = s.adverts->testUnits();
        BannerAdID = test.banner;
        InterstitialAdID = test.interstitial;
        RewardVideoAdID = test.rewarded;
    }
    // Nothing joins this fetch to the setup routine: setup uses whatever the fields hold when its
    // delay ends, whether or not the record has arrived.
    if (ServerAdUnits) StartRoutine(GetData(jsonURL));
    object().KeepAcrossScreens();
    if (instance != nullptr) {
        // Destroying the object ends the fetch started above with it.
        scene().Destroy(&object());
        return;
    }
    instance = this;
}

void Admanager2::Start() {
    // Written for the record of the run; nothing reads it back.
    PrefsControll::SetScore(0);
    StartRoutine(WaitForAdsSettingUp());
}

void Admanager2::OnDestroy() {
    // A duplicate that OnCreate turned away is destroyed too, and must not clear the pointer to
    // the manager that stays.
    if (instance == this) instance = nullptr;
}

// --- the remote record -------------------------------------------------------------------
Routine Admanager2::GetData(std::string url) {
    // The address is a by-value parameter because the coroutine still reads it after the wait,
    // when a caller's string might be gone.
    Services& s = services();
    auto request = s.http->GetText(url, kHttpTextLimit);
    co_await WaitFor(request);
    // On a failed request or an unreadable record the fields keep their earlier values and
    // recordRead stays false.
    if (!request->succeeded()) {
        s.log.Write("Not connected");
        s.log.Write("remote record " + url + ": " + request->error());
        co_return;
    }
    std::string error;
    auto record = ReadData(request->body(), error);
    if (!record) {
        s.log.Write("remote record " + url + " not used: " + error);
        co_return;
    }
    ApplyRecord(*record);
}

void Admanager2::ApplyRecord(const Data& r) {
    // An identifier missing from the record becomes empty; it does not fall back to the value set
    // before. The popup's texts stay optional, and are turned into empty strings only when shown.
    AppID = r.AppId.value_or("");
    BannerAdID = r.Banner.value_or("");
    InterstitialAdID = r.Inters.value_or("");
    RewardVideoAdID = r.Video.value_or("");
    myTitlePopUp = r.TitlePopUp;
    myDescpPopUp = r.DescpPopUp;
    myBtnTxt = r.BtnTxt;
    myGameCurrenVersion = r.GamecurrentVersionIs;
    myDoesShowPop = r.DoesShowPopUp;
    NewGameURL = r.NewGameURL;
    CurrentBtnNumber = r.CurrentBtnNumber;
    myOtherURL = r.OtherURL;
    myMaxForRandom = r.MaxForRandom;
    myMinForRandom = r.MinForRandom;
    myLimitNumber = r.LimitNumber;
    recordRead = true;
    // The picture comes in a routine of its own, so the texts and numbers are usable at once and a
    // slow or failed picture does not hold them back.
    if (r.ImagePopUp && !r.ImagePopUp->empty()) StartRoutine(GetImage(*r.ImagePopUp));
}

Routine Admanager2::GetImage(std::string url) {
    Services& s = services();
    auto request = s.http->GetImage(url, kHttpImageLimit);
    co_await WaitFor(request);
    // A network or HTTP failure is not logged: the popup shows what
    // ImagePopUp holds. A picture that arrived but was refused (too large,
    // not a picture) is worth one line.
    if (!request->succeeded() && request->status() >= 200 && request->status() <= 299)
        s.log.Write("The popup picture was not taken: " + request->error());
    if (!request->succeeded() || !ImagePopUp) co_return;
    ImagePopUp->SetTexture(request->image());
    // Until a picture has arrived this stays null, which ShowPopUpPanel takes as "keep the current
    // element". Afterwards it names the same element as ImagePopUp.
    myImgPopURL = ImagePopUp;
}

// --- setup ---------------------------------------------------------------------------------
Routine Admanager2::WaitForAdsSettingUp() {
    co_await WaitSeconds(kSetupDelay);
    Services& s = services();
    myIntervals = IntervalsInstertial;
    s.adverts->Start(AppID);
    // The interstitial is bound to its identifier here, once. A record read after this point does
    // not change it, while the banner and rewarded loads read their identifiers at each call.
    myInterstitialAd = s.adverts->CreateInterstitial(InterstitialAdID);
    myRewardVideo = &s.adverts->rewardedVideo();
    setupDone = true;
    LoadBannerAd();
    ShowBanneAd();
    LoadInterstitialAd();
    LoadRewardedAd();
    ShowBanneAd();

    s.log.Write(myGameCurrenVersion.value_or(""));
    // Any difference in the text counts, older or newer: "1.2" and "1.2.0" do not match. Without a
    // version from the record there is no update notice. The notice takes precedence, so the
    // announcement is not drawn in the same run.
    if (myGameCurrenVersion && *myGameCurrenVersion != s.app.version) {
        if (ImagePopUp) ImagePopUp->SetPicture(GameIcon);
        // Action 0 opens this game's own store page, replacing whatever button action the record
        // asked for.
        CurrentBtnNumber = 0;
        ShowPopUpPanel(kUpdateTitle, kUpdateText, myImgPopURL, kUpdateTitle);
    } else if (myDoesShowPop && *myDoesShowPop == "Yes") {
        // With maximum 10, minimum 1 and limit 3 the draw gives 2 to 10, and the popup shows for 2
        // and 3. A limit at or above the maximum shows it every time.
        if (Draw() <= myLimitNumber)
            ShowPopUpPanel(myTitlePopUp.value_or(""), myDescpPopUp.value_or(""), myImgPopURL, myBtnTxt.value_or(""));
    }
}

// The maximum goes first, so it can be drawn and the minimum cannot, unless the two are equal.
std::int32_t Admanager2::Draw() { return DrawBetween(services().random, myMaxForRandom, myMinForRandom); }

// --- the popup and its buttons ----------------------------------------------------------------
void Admanager2::ShowPopUpPanel(const std::string& Title, const std::string& Descption, TextureElement* Img,
                                const std::string& BtnText) {
    if (TitlePopUp) TitlePopUp->text = WrapText(Title, *TitlePopUp, 2);
    if (DescpPopUp) DescpPopUp->text = WrapText(Descption, *DescpPopUp, 4);
    if (BtnTxt) BtnTxt->text = WrapText(BtnText, *BtnTxt, 1);
    if (Img) ImagePopUp = Img;
    if (PopUpPanel) PopUpPanel->SetActive(true);
}

bool Admanager2::popUpShown() const { return PopUpPanel && PopUpPanel->activeSelf(); }

// Only action 2 hides the panel. Actions 0, 1 and 3 open a page and leave the popup up, and an
// unknown number from the record does nothing.
void Admanager2::PopUpBtnClick() {
    switch (CurrentBtnNumber) {
        case 0:
            Rate_Us();
            break;
        case 1:
            OpenUrl(services().app.StorePage(NewGameURL.value_or("")));
            break;
        case 2:
            if (PopUpPanel) PopUpPanel->SetActive(false);
            break;
        case 3:
            OpenUrl(myOtherURL.value_or(""));
            break;
        default:
            break;
    }
}

void Admanager2::ClosePopUp() {
    if (PopUpPanel) PopUpPanel->SetActive(false);
}

void Admanager2::Rate_Us() {
    OpenUrl(services().app.StorePage(services().app.identifier));
    services().log.Write("Rate Us");
}

void Admanager2::PrivacyPolicyURL_Btn() { OpenUrl(PrivacyPolicyURL); }

void Admanager2::OpenUrl(const std::string& url) {
    // The opener refuses, with a log line, anything but a web or store
    // address: the record's addresses come from the network.
    services().urls->Open(url);
}

// --- placements ----------------------------------------------------------------------------------
// Before the setup routine has run there is no handle, and the placement
// requests are counted and do nothing else.
void Admanager2::LoadBannerAd() {
    Adverts& adverts = *services().adverts;
    // A new view is made on each call, with the identifier held at that moment, and replaces the
    // handle that the show, hide and destroy calls use.
    myBannerView = adverts.CreateBanner(BannerAdID, adverts.standardBanner(), AdPosition::Bottom);
    ++bannerLoads;
    myBannerView->Load();
}

void Admanager2::ShowBanneAd() {
    ++bannerRequests;
    if (myBannerView) myBannerView->Show();
}

void Admanager2::HideBannerView() {
    if (myBannerView) myBannerView->Hide();
}

void Admanager2::DestroyBannerAd() {
    if (myBannerView) myBannerView->Destroy();
}

void Admanager2::LoadInterstitialAd() {
    if (!myInterstitialAd) return;
    ++interstitialLoads;
    myInterstitialAd->Load();
}

void Admanager2::ShowInterstitialAd() {
    ++interstitialRequests;
    if (myInterstitialAd && myInterstitialAd->IsLoaded()) myInterstitialAd->Show();
    // The load follows whether or not an advert was shown, so a request that found nothing ready
    // still prepares the next one.
    LoadInterstitialAd();
}

void Admanager2::LoadRewardedAd() {
    if (!myRewardVideo) return;
    ++rewardedLoads;
    myRewardVideo->Load(RewardVideoAdID);
}

void Admanager2::ShowRewardedVideoAd() {
    ++rewardedRequests;
    if (myRewardVideo && myRewardVideo->IsLoaded()) myRewardVideo->Show();
    LoadRewardedAd();
}

void Admanager2::Watch_VideoAdBtn() {
    if (myRewardVideo && myRewardVideo->IsLoaded()) {
        ShowRewardedVideoAd();
        LoadRewardedAd();
        return;
    }
    // Nothing is ready, so a load starts for the next press and the player is told. This path does
    // not add to rewardedRequests.
    LoadRewardedAd();
    services().toasts.Show(kAdNotLoaded, kToastSeconds);
}

std::int32_t Admanager2::RandomForShowingAds() { return Draw(); }

// --- the manager's object ---------------------------------------------------------------------------
namespace {

using namespace platform::build;

constexpr Color kInk{0.36f, 0.16f, 0.42f, 1};
constexpr Color kGold{1.0f, 0.88f, 0.36f, 1};

}  // namespace

void BuildAdManager(SceneObject& root, const AdManagerSettings& settings) {
    Scene& scene = root.scene();
    // OnCreate reads Test_Mode, ServerAdUnits and jsonURL, so the fields below must be filled
    // before it runs. CreateObject holds a batch open around this function for that reason.
    auto& m = root.AddComponent<Admanager2>();
    m.AppID = settings.AppID;
    m.BannerAdID = settings.BannerAdID;
    m.InterstitialAdID = settings.InterstitialAdID;
    m.RewardVideoAdID = settings.RewardVideoAdID;
    m.Test_Mode = settings.Test_Mode;
    m.ServerAdUnits = settings.ServerAdUnits;
    m.jsonURL = settings.jsonURL;
    m.PrivacyPolicyURL = settings.PrivacyPolicyURL;
    m.GameIcon = settings.GameIcon;

    // Above every screen's canvases; clear of the banner band at the bottom.
    auto& canvas = CanvasRoot(scene, "PopUpCanvas", 50);
    // Parenting the canvas to the manager's object keeps the popup alive across screens with it,
    // and removes it along with a duplicate.
    canvas.SetParent(&root);
    auto& panel = Element(scene, canvas, "PopUpPanel", kReferenceFrame.rect());
    auto& dim = Image(scene, panel, "PopUpDim", kReferenceFrame.rect(), "", Color::Black(0.6f));
    // Presses outside the box stop at the dimmed layer and do not reach the screen beneath.
    dim.blocksPointer = true;
    dim.object().AddComponent<FillsScreen>();
    Image(scene, panel, "PopUpBox", {36, 120, 408, 580}, "panel");
    auto& title = Text(scene, panel, "TitlePopUp", {56, 146, 368, 84}, "", 30, kGold);
    title.outline = 3;
    auto& frame = Image(scene, panel, "PopUpFrame", {132, 240, 216, 216}, "", {1, 1, 1, 0.85f});
    auto& image = frame.object().AddComponent<TextureElement>();
    image.preserveAspect = true;
    image.SetPicture(settings.GameIcon);
    frame.object().name = "ImagePopUp";
    auto& description = Text(scene, panel, "DescpPopUp", {56, 464, 368, 116}, "", 22, kInk);
    description.bold = true;
    auto& button = ImageButton(scene, panel, "PopUpBtn", {110, 592, 260, 84}, "btn_wide");
    // The caption repeats the button's rectangle, so the two must be changed together.
    auto& caption = Text(scene, button.object(), "BtnTxt", {110, 592, 260, 84}, "", 28);
    caption.outline = 2;
    auto& close = ImageButton(scene, panel, "PopUpClose", {396, 104, 60, 60}, "btn_close");

    m.PopUpPanel = &panel;
    m.TitlePopUp = &title;
    m.DescpPopUp = &description;
    m.BtnTxt = &caption;
    m.ImagePopUp = &image;
    // The capture refers to the component itself, not to this function's local name, so the
    // handlers remain valid after it returns. They sit on children of the manager's object.
    button.AddPressHandler([&m] { m.PopUpBtnClick(); });
    close.AddPressHandler([&m] { m.ClosePopUp(); });
    panel.AddComponent<Cover>().onBack = [&m] { m.ClosePopUp(); };
    // The panel starts hidden, and ShowPopUpPanel is what raises it.
    panel.SetActive(false);
}

void RegisterAdManagerTemplate(TemplateLibrary& library, AdManagerSettings settings) {
    // The library's builder owns its copy of the settings, so each manager made from the template
    // starts from the same values.
    library.Register(kTemplate,
                     [settings = std::move(settings)](SceneObject& root) { BuildAdManager(root, settings); });
}

SceneObject& Admanager2::CreateObject(Scene& scene) {
    if (const Template* t = scene.services().templates.Load(kTemplate)) return scene.Instantiate(*t, {});
    Scene::Batch batch(scene);  // the popup is built before the manager is created
    auto& o = scene.CreateObject("Admanager2");
    // Default settings leave both flags false and the identifiers empty, so this manager fetches
    // no record and takes no test units.
    BuildAdManager(o, {});
    return o;
}
