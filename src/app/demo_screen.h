// A small screen that exercises the engine: pictures, texts, a button, a routine.
#pragma once

#include "platform/scene.h"

namespace app {
void BuildDemoScreen(platform::Scene& scene);
}
