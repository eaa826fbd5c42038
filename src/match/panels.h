// The board screen's panels: results and pause.
#pragma once

#include "engine/scene.h"

/// The pause panel under `canvas`, hidden.
platform::SceneObject& BuildPausePanel(platform::Scene& scene, platform::SceneObject& canvas);
/// The results panel under `canvas`, hidden.
platform::SceneObject& BuildResultsPanel(platform::Scene& scene, platform::SceneObject& canvas);
