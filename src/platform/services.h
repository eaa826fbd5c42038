// The services the engine hands to every component, built once at start-up.
#pragma once

#include <memory>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/screens.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace platform {

class KeyValueStore;
class AudioDevice;
class Display;
class HttpClient;

/// Everything a component may reach. main() (or a test) fills it with the
/// chosen backends; nothing else creates services. Pointers are never null
/// once the engine runs; the objects they point to outlive the engine.
struct Services {
    FrameClock time;
    Random random;
    Input input;
    Log log;
    Toasts toasts;
    TemplateLibrary templates;
    Screens screens;
    TextAssets texts{"assets"};
    LocalClock* clock = nullptr;
    KeyValueStore* store = nullptr;
    AudioDevice* audio = nullptr;
    Display* display = nullptr;
    HttpClient* http = nullptr;
};

}  // namespace platform
