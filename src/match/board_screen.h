// The board screen "MainGame": its objects and their layout.
#pragma once

#include "platform/scene.h"

/// Builds the board screen's objects (called by the engine when the screen loads).
void BuildMainGameScreen(platform::Scene& scene);
