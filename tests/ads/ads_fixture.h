// Shared set-up of the advertising manager's tests: an engine with the fake
// HTTP client, a recording URL opener and the real house adverts (quick
// loads), and a manager built with chosen scene values.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ads/admanager2.h"
#include "backends/house_ads/house_adverts.h"
#include "doubles/memory_services.h"
#include "engine/engine.h"

namespace ads::test {

inline constexpr float kFrame = 1.0f / 60.0f;
inline const std::string kRecordUrl = "https://config.test/record.json";
inline const std::string kImageUrl = "https://config.test/popup.png";

/// A small picture to serve as the announcement image.
inline std::shared_ptr<const platform::RgbImage> Picture() {
    auto image = std::make_shared<platform::RgbImage>();
    image->width = 2;
    image->height = 1;
    image->pixels = {255, 0, 0, 0, 0, 255};
    return image;
}

class AdsTest : public ::testing::Test {
protected:
    AdsTest() {
        services.urls = &opener;
        services.log.SetKeepLines(true);
        services.log.SetQuiet(true);
        services.random.Seed(7);
        services.app = {.identifier = "io.keoburst.KeoBurst", .version = "1.0.0", .storeLink = "appstream://"};
        Admanager2::instance = nullptr;
    }
    ~AdsTest() override {
        engine.reset();
        Admanager2::instance = nullptr;
    }

    /// Scene values most tests start from: identifiers set, fetch on.
    static AdManagerSettings Scene() {
        return {.AppID = "scene-app",
                .BannerAdID = "scene-banner",
                .InterstitialAdID = "scene-inters",
                .RewardVideoAdID = "scene-video",
                .ServerAdUnits = true,
                .jsonURL = kRecordUrl,
                .PrivacyPolicyURL = "https://keoburst.test/privacy"};
    }

    /// Makes the engine (with house adverts) and one manager.
    Admanager2& Make(AdManagerSettings settings = Scene(),
                     platform::HouseAdvertsOptions options = {.loadSeconds = 0.1f}) {
        adverts = std::make_unique<platform::HouseAdverts>(services, options);
        services.adverts = adverts.get();
        engine = std::make_unique<platform::Engine>(services, nullptr);
        return AddManager(settings);
    }
    Admanager2& AddManager(const AdManagerSettings& settings) {
        platform::Scene::Batch batch(engine->scene());
        auto& o = engine->scene().CreateObject("Admanager2");
        BuildAdManager(o, settings);
        return *o.GetComponent<Admanager2>();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            engine->Step(kFrame);
        }
    }
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds * 60 + 0.5f)); }
    /// Past the setup routine's five seconds, and the loads it started.
    void PastSetup() { StepSeconds(Admanager2::kSetupDelay + 0.5f); }

    /// A tap at the centre of a shown button of the advert overlay or the scene.
    void Press(const std::string& name) {
        platform::SceneObject* o = nullptr;
        for (platform::Scene* s : {&engine->scene(), adverts->overlay()})
            for (auto* candidate : s->AllObjects())
                if (candidate->name == name && candidate->activeInHierarchy() &&
                    candidate->GetComponent<platform::Button>())
                    o = candidate;
        ASSERT_NE(o, nullptr) << "no shown button " << name;
        platform::Rect r = o->GetComponent<platform::Button>()->ScreenRect();
        services.input.pointerPosition = {r.x + r.w / 2, r.y + r.h / 2};
        services.input.pointerDown = services.input.pointerUp = true;
        Step();
    }

    int Logged(const std::string& line) const {
        int n = 0;
        for (const auto& l : services.log.Lines()) n += l == line;
        return n;
    }
    bool LoggedPart(const std::string& part) const {
        for (const auto& l : services.log.Lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    platform::MemoryServices memory{{.secondsOfDay = 10 * 3600.0}};
    platform::Services& services = memory.services;
    platform::MemoryStore& store = memory.store;
    platform::FakeHttp& http = memory.http;
    // The opener's refusals go to the test's log, where the tests read them.
    platform::RecordingUrlOpener opener{services.log};
    std::unique_ptr<platform::HouseAdverts> adverts;
    std::unique_ptr<platform::Engine> engine;
};

}  // namespace ads::test
