// The map screen "Map": loading view, main menu, world map of level buttons, shop panel, quit confirmation.
#pragma once

#include <optional>
#include <vector>

#include "platform/scene.h"
#include "state/level_def.h"

/// Settings of one build of the map screen.
struct MapScreenOptions {
    /// MainMenu.TestModel: level buttons keep their built look and state.
    bool testModel = false;
    /// The levels to lay out; when not given, the text resource "levels"
    /// (assets/levels.json) is read and checked. A set that cannot be read
    /// is logged in one line and the world map is built without levels.
    std::optional<std::vector<LevelDef>> levels;
};

/// Builds the map screen's objects (the engine calls it when "Map" loads).
void BuildMapScreen(platform::Scene& scene);
/// The same with the given settings (tests and tools).
void BuildMapScreenWith(platform::Scene& scene, const MapScreenOptions& options);
