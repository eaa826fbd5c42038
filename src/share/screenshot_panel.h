// The screenshot panel and its capture button, placed on a screen.
#pragma once

#include "engine/scene.h"
#include "platform/math.h"

class ScreenShot;

/// Builds the panel (a canvas of its own above everything else, hidden) and
/// puts a ScreenShot on `captureButton`'s object, which must carry a Button.
ScreenShot& BuildScreenShotPanel(platform::Scene& scene, platform::SceneObject& captureButton);
