// The game's composition: its templates and screens, registered at start-up.
#pragma once

#include "platform/services.h"

namespace app {

/// Registers every template and screen of the game with the services.
void RegisterGame(platform::Services& services);

/// The screen the game opens on when --scene is not given.
const char* DefaultScreen(const platform::Services& services);

}  // namespace app
