// The advertising service: a banner at the bottom of the screen, full-screen
// interstitials and rewarded videos, each bound to a unit identifier.
//
// A load completes in the background; the game asks IsLoaded() when it wants
// to show. A shown interstitial or video covers the game: while it is up the
// engine gives the game no frame steps and no input (as a phone app gets none
// while another screen covers it), and the service itself takes the frame's
// input until its close control ends the advert.
#pragma once

#include <memory>
#include <string>

#include "platform/math.h"

namespace platform {

class Scene;

/// Banner sizes in reference pixels of the 480x800 frame.
struct AdSize {
    float width = 0;
    float height = 0;
};

enum class AdPosition { Bottom };

/// Banners appear in the band of this height at the bottom of the 480x800
/// reference frame; screens keep their cells and buttons out of it.
inline constexpr float kBannerBandHeight = 56;

class BannerView {
public:
    virtual ~BannerView() = default;
    /// Requests an advert for the banner (a plain request).
    virtual void Load() = 0;
    /// Shows the banner once an advert has loaded (at once when it has).
    virtual void Show() = 0;
    virtual void Hide() = 0;
    /// Removes the banner for good; later calls do nothing.
    virtual void Destroy() = 0;

    // --- state, for dumps ---
    virtual bool loaded() const = 0;
    /// Drawn on screen now.
    virtual bool shown() const = 0;
    virtual bool destroyed() const = 0;
    virtual const std::string& unitId() const = 0;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    /// Requests an advert (a plain request); one loaded before is kept.
    virtual void Load() = 0;
    virtual bool IsLoaded() const = 0;
    /// Shows the loaded advert over the game and uses it up; nothing when
    /// none is loaded.
    virtual void Show() = 0;
    virtual bool IsShowing() const = 0;
    virtual const std::string& unitId() const = 0;
};

/// The service's single rewarded-video object; its unit is given at each load.
class RewardedVideo {
public:
    virtual ~RewardedVideo() = default;
    virtual void Load(const std::string& unitId) = 0;
    virtual bool IsLoaded() const = 0;
    /// Plays the loaded video over the game and uses it up; nothing when
    /// none is loaded. Its close control appears when the video has run.
    virtual void Show() = 0;
    virtual bool IsShowing() const = 0;
    /// The unit of the last load.
    virtual const std::string& unitId() const = 0;
};

/// The unit identifiers the service publishes for testing: they always fill
/// and their adverts are marked as tests.
struct TestUnits {
    std::string banner;
    std::string interstitial;
    std::string rewarded;
};

class Adverts {
public:
    virtual ~Adverts() = default;

    /// Starts the service for an application; loads made before it started
    /// fail. Later calls are ignored.
    virtual void Start(const std::string& appId) = 0;
    virtual bool started() const = 0;
    virtual const std::string& appId() const = 0;

    /// The service's standard banner size.
    virtual AdSize standardBanner() const = 0;
    virtual std::shared_ptr<BannerView> CreateBanner(const std::string& unitId, AdSize size, AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) = 0;
    virtual RewardedVideo& rewardedVideo() = 0;
    virtual TestUnits testUnits() const = 0;

    // --- engine use ---------------------------------------------------------
    /// Once per frame, before the game's step, with the frame's real time:
    /// loads move on, adverts on screen animate. When a full-screen advert
    /// was up as the frame began, the frame's input is the advert's.
    virtual void Advance(float seconds) = 0;
    /// A full-screen advert is up: the game gets no frame step this frame.
    virtual bool CoversGame() const = 0;
    /// Screen elements drawn over the game (banner, full-screen advert), or
    /// null when the service draws on its own.
    virtual Scene* overlay() = 0;
};

}  // namespace platform
