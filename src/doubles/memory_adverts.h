// An advertising service held in memory, for tests and tools: every load
// fills at the next frame, nothing is drawn and nothing covers the game.
#pragma once

#include <memory>
#include <string>

#include "platform/adverts.h"

namespace platform {

// Hands out advert slots and completes their loads when Advance() runs, so a test can step through
// request, fill and show by itself. Make() builds banners and interstitials on demand, while the
// one rewarded video lives as long as the service. Load() only marks a slot as requested;
// Advance() turns requests into fills, which IsLoaded(), loaded() and shown() then report.
class MemoryAdverts final : public Adverts {
public:
    /// One advert slot of any kind: loads fill at the next Advance().
    struct Slot final : BannerView, InterstitialAd, RewardedVideo {
        std::string unit;
        bool requested = false, filled = false, wantShown = false, gone = false;
        int shows = 0;
        // A filled slot stays filled, so loading it again, even for another unit, requests
        // nothing.
        void Load() override { requested = !filled; }
        void Load(const std::string& u) override {
            unit = u;
            Load();
        }
        bool IsLoaded() const override { return filled; }
        void Show() override {
            wantShown = !gone;
            // Show, fill, show again leaves the count at 1, as the first Show() found the slot
            // empty.
            if (filled) ++shows;
        }
        void Hide() override { wantShown = false; }
        void Destroy() override { gone = true; }
        bool loaded() const override { return filled; }
        // A Show() before the fill is remembered: the banner turns visible at the Advance() that
        // fills it, unless hidden or destroyed meanwhile.
        bool shown() const override { return wantShown && filled && !gone; }
        bool destroyed() const override { return gone; }
        bool IsShowing() const override { return false; }
        const std::string& unitId() const override { return unit; }
    };

    void Start(const std::string& appId) override {
        started_ = true;
        appId_ = appId;
    }
    bool started() const override { return started_; }
    const std::string& appId() const override { return appId_; }
    AdSize standardBanner() const override { return {400, kBannerBandHeight}; }
    std::shared_ptr<BannerView> CreateBanner(const std::string& unit, AdSize, AdPosition) override {
        return Make(unit);
    }
    std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unit) override { return Make(unit); }
    RewardedVideo& rewardedVideo() override { return *video_; }
    TestUnits testUnits() const override { return {"test-banner", "test-interstitial", "test-rewarded"}; }
    void Advance(float) override {
        for (auto& w : slots_)
            if (auto s = w.lock(); s && s->requested) s->filled = true;
        if (video_->requested) video_->filled = true;
    }
    bool CoversGame() const override { return false; }
    Scene* overlay() override { return nullptr; }

private:
    std::shared_ptr<Slot> Make(const std::string& unit) {
        auto s = std::make_shared<Slot>();
        s->unit = unit;
        slots_.push_back(s);
        return s;
    }
    bool started_ = false;
    std::string appId_;
    // Weak, so the caller's pointer decides how long a slot lives; Advance() skips those already
    // released.
    std::vector<std::weak_ptr<Slot>> slots_;
    std::shared_ptr<Slot> video_ = std::make_shared<Slot>();
};

}  // namespace platform
