// Every service in memory, wired into one Services: what logic-only runs
// (tests, benchmarks, the balance simulator) hand to the engine.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "doubles/fake_http.h"
#include "doubles/fixed_text_measure.h"
#include "doubles/memory_adverts.h"
#include "doubles/memory_display.h"
#include "doubles/memory_leaderboard.h"
#include "doubles/memory_online_store.h"
#include "doubles/memory_photos.h"
#include "doubles/memory_store.h"
#include "doubles/tracked_audio.h"
#include "engine/services.h"
#include "platform/time.h"
#include "platform/url_opener.h"

namespace platform {

/// How the in-memory services start.
struct MemoryServicesSettings {
    double secondsOfDay = 12 * 3600.0;  ///< the local clock at the start, 0 to 86399
    std::string player = "player";      ///< whom the leaderboard signs in as
    /// The leaderboard's report times, Unix seconds.
    std::function<std::int64_t()> reportTime = [] { return std::int64_t{0}; };
};

/// Owns one small real implementation of each service and a Services whose
/// pointers lead to them. A run that wants another backend for one service
/// points `services` at it before the engine is made (the one held here then
/// goes unused). Not copyable or movable: `services` points into it.
struct MemoryServices {
    explicit MemoryServices(MemoryServicesSettings settings = {})
        : clock(settings.secondsOfDay),
          leaderboard(services.completions, std::move(settings.player), std::move(settings.reportTime)),
          photos(services.completions) {
        services.clock = &clock;
        services.audio = &audio;
        services.store = &store;
        services.display = &display;
        services.http = &http;
        services.leaderboard = &leaderboard;
        services.online = &online;
        services.photos = &photos;
        services.urls = &urls;
        services.adverts = &adverts;
        services.text = &textMeasure;
    }
    MemoryServices(const MemoryServices&) = delete;
    MemoryServices& operator=(const MemoryServices&) = delete;

    SimulatedClock clock;
    TrackedAudio audio;
    MemoryStore store;
    MemoryDisplay display;
    FakeHttp http;
    MemoryAdverts adverts;
    RecordingUrlOpener urls;
    Services services;
    MemoryLeaderboard leaderboard;
    MemoryOnlineStore online;
    MemoryPhotos photos;
    FixedTextMeasure textMeasure;
};

}  // namespace platform
