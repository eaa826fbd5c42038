// A small screen that exercises the engine: pictures, texts, a button, a routine.
#pragma once

#include "engine/scene.h"

namespace app {
void BuildDemoScreen(platform::Scene& scene);
}
