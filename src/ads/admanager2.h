// The advertising manager: one for the run, reached through `instance`. It
// reads the remote record, starts the advertising service five seconds after
// its first frame, places the adverts, and shows the announcement popup.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ads/remote_record.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "platform/adverts.h"
#include "platform/random.h"

/// The manager's values set in the scene (in this game: from the settings).
struct AdManagerSettings {
    std::string AppID = {};
    std::string BannerAdID = {};
    std::string InterstitialAdID = {};
    std::string RewardVideoAdID = {};
    bool Test_Mode = false;
    bool ServerAdUnits = false;
    std::string jsonURL = {};
    std::string PrivacyPolicyURL = {};
    platform::Picture GameIcon{"app_icon"};
};

/// The first manager created becomes `instance` and survives screen changes;
/// later ones remove themselves. Its popup panel is part of its own object,
/// so the panel goes wherever the manager goes.
class Admanager2 : public platform::Component {
public:
    static inline Admanager2* instance = nullptr;

    // --- fields, in the order the design gives them -------------------------
    std::int32_t RewardedHeart = 3;  ///< carried; nothing reads it
    platform::ObjectRef PopUpPanel;
    platform::TextElement* TitlePopUp = nullptr;
    platform::TextElement* DescpPopUp = nullptr;
    platform::TextElement* BtnTxt = nullptr;
    platform::TextureElement* ImagePopUp = nullptr;
    platform::Picture GameIcon;
    std::int32_t CurrentBtnNumber = 0;
    std::optional<std::string> NewGameURL;
    bool InterstialAd = true;  ///< carried; nothing reads it
    bool videoAd = true;       ///< carried; nothing reads it
    bool bannerAd = true;      ///< carried; nothing reads it
    bool Test_Mode = false;
    std::string AppID;
    std::string BannerAdID;
    std::string InterstitialAdID;
    std::int32_t IntervalsInstertial = 1;
    std::int32_t myIntervals = 0;  ///< copied by the setup routine; nothing reads it
    std::string RewardVideoAdID;
    std::int32_t IntervalsVideo = 3;  ///< carried; nothing reads it
    std::shared_ptr<platform::InterstitialAd> myInterstitialAd;
    std::shared_ptr<platform::BannerView> myBannerView;
    platform::RewardedVideo* myRewardVideo = nullptr;
    std::string PrivacyPolicyURL;
    bool ServerAdUnits = false;
    std::string jsonURL;
    std::optional<std::string> myTitlePopUp;
    std::optional<std::string> myDescpPopUp;
    std::optional<std::string> myBtnTxt;
    platform::TextureElement* myImgPopURL = nullptr;
    std::optional<std::string> myGameCurrenVersion;
    std::optional<std::string> myDoesShowPop;
    std::optional<std::string> myOtherURL;
    std::int32_t myMaxForRandom = 0;
    std::int32_t myMinForRandom = 0;
    std::int32_t myLimitNumber = 0;

    void OnCreate() override;
    void Start() override;
    void OnDestroy() override;

    // --- the announcement -----------------------------------------------------
    void ShowPopUpPanel(const std::string& Title, const std::string& Descption, platform::TextureElement* Img,
                        const std::string& BtnText);
    void PopUpBtnClick();
    /// The popup's close control: hides the panel whatever its action.
    void ClosePopUp();
    void Rate_Us();
    void PrivacyPolicyURL_Btn();
    /// Copies a record into the fields (every field but the image address)
    /// and starts fetching its image.
    void ApplyRecord(const Data& record);

    // --- placements -------------------------------------------------------------
    void LoadBannerAd();
    void ShowBanneAd();
    void HideBannerView();
    void DestroyBannerAd();
    void LoadInterstitialAd();
    void ShowInterstitialAd();
    void LoadRewardedAd();
    void ShowRewardedVideoAd();
    void Watch_VideoAdBtn();
    std::int32_t RandomForShowingAds();

    // --- what happened, for state dumps and tests ---------------------------------
    bool setupDone = false;                 ///< the setup routine has started the adverts
    bool recordRead = false;                ///< a remote record has been copied in
    std::int32_t bannerRequests = 0;        ///< ShowBanneAd calls
    std::int32_t interstitialRequests = 0;  ///< ShowInterstitialAd calls
    std::int32_t rewardedRequests = 0;      ///< ShowRewardedVideoAd calls
    std::int32_t bannerLoads = 0;           ///< loads asked of the service, per kind
    std::int32_t interstitialLoads = 0;
    std::int32_t rewardedLoads = 0;
    /// The popup panel is up.
    bool popUpShown() const;

    /// The text of the watch-video button's toast.
    static constexpr const char* kAdNotLoaded = "Ad not loaded,Try Again!";
    static constexpr float kToastSeconds = 3;
    /// Seconds of scaled time between the first frame and the setup.
    static constexpr float kSetupDelay = 5;

    /// A manager, with its popup panel, from the registered template
    /// "Prefabs/Admanager2", or with no scene values when none is registered.
    static platform::SceneObject& CreateObject(platform::Scene& scene);

private:
    platform::Routine GetData(std::string url);
    platform::Routine GetImage(std::string url);
    platform::Routine WaitForAdsSettingUp();
    /// The announcement draw: `myMaxForRandom` first, `myMinForRandom` second.
    std::int32_t Draw();
    void OpenUrl(const std::string& url);
};

/// The draw between two bounds: from `first` (included) to `second`
/// (excluded) whichever is larger, `first` itself when they are equal.
std::int32_t DrawBetween(platform::Random& random, std::int32_t first, std::int32_t second);

/// Builds a manager's object: the component with the scene values, and its
/// popup panel under a canvas of its own above the screens' canvases.
void BuildAdManager(platform::SceneObject& root, const AdManagerSettings& settings);
/// Registers "Prefabs/Admanager2", which both screens copy.
void RegisterAdManagerTemplate(platform::TemplateLibrary& library, AdManagerSettings settings);
