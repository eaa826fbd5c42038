// Our own advertising service: house adverts for a campaign the program
// passes in, drawn by the engine over the game.
//
// Implemented features:
//  - start with an application identifier; loads before the start fail;
//  - banners at the bottom (the standard size fills the bottom band), one
//    interstitial per handle, the single rewarded video with a 5 s countdown
//    before its close control appears;
//  - a load completes after `loadSeconds` of real time (or fails, for
//    tests); with a server address it fetches the unit's creative and its
//    picture over HTTP instead;
//  - the published test units always fill, marked "Test advert";
//  - an interstitial of the campaign's own (no downloaded picture) is a
//    whole advert: the campaign's logo over its backdrop, a plate of its
//    pictures, the texts and a call-to-action button back to the game;
//  - a shown interstitial or video covers the game until it is closed (its
//    close control, or the back key once it may close).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "platform/adverts.h"

namespace platform {

struct Services;
class HttpRequest;
class TextElement;
class ImageElement;

/// What the house adverts advertise, given by the program: the service itself
/// knows no game. Each kind shows its texts in turn over its picture.
struct HouseCampaign {
    struct Copy {
        std::string headline = {};
        std::string detail = {};  ///< empty for banners, which show the headline alone
    };
    std::vector<Copy> banner = {};
    std::vector<Copy> interstitial = {};
    std::vector<Copy> rewarded = {};
    /// The backdrop picture of each kind (names of pictures under assets/).
    Picture bannerArt = {};
    Picture interstitialArt = {};
    Picture rewardedArt = {};
    /// Pictures that hop in turn while a rewarded video plays (at most 4 shown).
    std::vector<Picture> videoDancers = {};
    /// The interstitial's own creative: a logo at the top with `title` over
    /// it, pictures on a plate under it (at most 6, in rows of 3), and the
    /// call to action's text on `actionArt` (no button when the text is
    /// empty), which closes the advert.
    Picture logo = {};
    std::string title = {};
    std::vector<Picture> showcase = {};
    std::string action = {};
    Picture actionArt = {};
};

struct HouseAdvertsOptions {
    /// Real seconds a load takes before its advert is ready.
    float loadSeconds = 1.0f;
    /// Every load fails (tests of the game's handling of empty slots).
    bool failLoads = false;
    /// When set, a load fetches `<serverUrl>/units/<unit>.json`, a JSON
    /// object {"image": address, "headline": text, "detail": text}, and
    /// then the image; any failure fails the load.
    std::string serverUrl = {};
    /// Seconds a rewarded video plays before it may be closed.
    float videoSeconds = 5.0f;
    /// What the adverts loaded on timers say and show.
    HouseCampaign campaign = {};
};

/// One advert to show: our own picture and texts, or a downloaded picture.
struct HouseCreative {
    Picture art;
    std::shared_ptr<const RgbImage> image;
    std::string headline;
    std::string detail;
    bool test = false;
};

class HouseAdverts final : public Adverts {
public:
    /// `services` must outlive the service; its HTTP client serves the
    /// server mode, its log the service's lines.
    HouseAdverts(Services& services, HouseAdvertsOptions options = {});
    ~HouseAdverts() override;

    void Start(const std::string& appId) override;
    bool started() const override { return started_; }
    const std::string& appId() const override { return appId_; }
    AdSize standardBanner() const override { return {400, kBannerBandHeight}; }
    std::shared_ptr<BannerView> CreateBanner(const std::string& unitId, AdSize size, AdPosition position) override;
    std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) override;
    RewardedVideo& rewardedVideo() override;
    TestUnits testUnits() const override;

    void Advance(float seconds) override;
    bool CoversGame() const override;
    Scene* overlay() override { return &overlay_; }

    /// Seconds left before the showing video may be closed (0 when none plays).
    float videoSecondsLeft() const;

    /// The published test units.
    static constexpr const char* kTestBanner = "house-test-banner";
    static constexpr const char* kTestInterstitial = "house-test-interstitial";
    static constexpr const char* kTestRewarded = "house-test-rewarded";

    class Slot;  // one loadable advert (shared by the three kinds)

private:
    class Banner;
    class Interstitial;
    class Video;
    friend class Slot;

    void BuildOverlay();
    void BuildShowcase();
    void Refresh();
    void Close();
    HouseCreative NextCreative(int kind, bool test);
    const Picture& ArtOf(int kind) const;

    Services& services_;
    HouseAdvertsOptions options_;
    Scene overlay_;
    UiInput ui_;
    bool started_ = false;
    std::string appId_;
    std::vector<std::weak_ptr<Banner>> banners_;
    std::vector<std::weak_ptr<Interstitial>> interstitials_;
    std::unique_ptr<Video> video_;
    /// The full-screen advert on screen, if any (an interstitial or the video).
    Slot* fullScreen_ = nullptr;
    float fullScreenTime_ = 0;
    int nextCreative_[3] = {0, 0, 0};

    // Overlay elements.
    SceneObject* bannerView_ = nullptr;
    ImageElement* bannerArt_ = nullptr;
    TextureElement* bannerImage_ = nullptr;
    TextElement* bannerHeadline_ = nullptr;
    SceneObject* bannerTest_ = nullptr;
    SceneObject* screenView_ = nullptr;
    ImageElement* screenArt_ = nullptr;
    TextureElement* screenImage_ = nullptr;
    TextElement* screenHeadline_ = nullptr;
    TextElement* screenDetail_ = nullptr;
    SceneObject* screenTest_ = nullptr;
    SceneObject* videoParts_ = nullptr;
    SceneObject* showcase_ = nullptr;  ///< the campaign's own interstitial: logo, plate, call to action
    TextElement* countdown_ = nullptr;
    ImageElement* progress_ = nullptr;
    std::vector<SceneObject*> dancers_;
    SceneObject* close_ = nullptr;
};

}  // namespace platform
