// The advertising manager's singleton and its placements.
#include "ads/admanager2.h"

void Admanager2::OnCreate() {
    if (instance != nullptr) {
        scene().Destroy(&object());
        return;
    }
    instance = this;
    object().KeepAcrossScreens();
}

void Admanager2::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void Admanager2::ShowBanneAd() { ++bannerRequests; }
void Admanager2::ShowInterstitialAd() { ++interstitialRequests; }
void Admanager2::ShowRewardedVideoAd() { ++rewardedRequests; }

platform::SceneObject& Admanager2::CreateObject(platform::Scene& scene) {
    auto& o = scene.CreateObject("Admanager2");
    o.AddComponent<Admanager2>();
    return o;
}
