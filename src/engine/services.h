// The services the engine hands to every component, built once at start-up.
#pragma once

#include <memory>

#include "engine/input.h"
#include "engine/resources.h"
#include "engine/screens.h"
#include "engine/toasts.h"
#include "platform/application.h"
#include "platform/completions.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/time.h"

namespace platform {

class KeyValueStore;
class AudioDevice;
class Display;
class HttpClient;
class Leaderboard;
class OnlineStore;
class Photos;
class UrlOpener;
class Adverts;
class TextMeasure;

/// Everything a component may reach. The program (app::GameServices) or a
/// test fills it with the chosen backends; nothing else creates services.
/// The pointers are never null once the engine runs (the engine checks them
/// when it is made, so no one else tests them); the objects they point to
/// outlive the engine. Tests give it small real implementations:
/// SimulatedClock, TrackedAudio, MemoryStore, MemoryDisplay, FakeHttp,
/// MemoryLeaderboard, MemoryOnlineStore, MemoryPhotos, FixedTextMeasure (MemoryServices in
/// doubles/memory_services.h holds one of each).
///
/// A new service follows the same pattern: its interface in
/// platform/NAME.h, a small in-memory implementation in doubles/ (as
/// memory_store.h), its backend in backends/<library>/, a pointer here set
/// once in app::GameServices, and a check in the engine's constructor.
struct Services {
    FrameClock time;
    Random random;
    Input input;
    Log log;
    Toasts toasts;
    Completions completions;
    TemplateLibrary templates;
    Screens screens;
    TextAssets texts{"assets"};
    LocalClock* clock = nullptr;
    KeyValueStore* store = nullptr;
    AudioDevice* audio = nullptr;
    Display* display = nullptr;
    HttpClient* http = nullptr;
    Leaderboard* leaderboard = nullptr;
    /// The global leaderboard's player and the results waiting for its server.
    OnlineStore* online = nullptr;
    Photos* photos = nullptr;
    UrlOpener* urls = nullptr;
    Adverts* adverts = nullptr;
    const TextMeasure* text = nullptr;  ///< widths in the renderer's font
    Application app;
};

/// The services of the running engine. Components reach them through their
/// own services(); this is the same object, for the static operations the
/// game's names call for (PrefsControll's, GameData's lookups), which have
/// no component to ask. Only valid while an engine lives.
Services& services();

}  // namespace platform
