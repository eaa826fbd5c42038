// The advertising manager: one for the run, reached through `instance`.
#pragma once

#include <cstdint>

#include "platform/scene.h"

/// Shows banners, interstitials and rewarded videos. The first manager
/// created becomes `instance` and survives screen changes; later ones remove
/// themselves. No advertising service is wired in yet, so the show
/// operations only count what was asked of them.
class Admanager2 : public platform::Component {
public:
    static inline Admanager2* instance = nullptr;

    void OnCreate() override;
    void OnDestroy() override;

    void ShowBanneAd();
    void ShowInterstitialAd();
    void ShowRewardedVideoAd();

    /// How often each placement was asked for (state dumps and tests).
    std::int32_t bannerRequests = 0;
    std::int32_t interstitialRequests = 0;
    std::int32_t rewardedRequests = 0;

    static platform::SceneObject& CreateObject(platform::Scene& scene);
};
