// The map screen "Map": loading view, main menu, world map of level buttons, shop panel, quit
// confirmation, leaderboard panel and screenshot panel.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/scene.h"
#include "state/level_def.h"

/// Settings of one build of the map screen.
struct MapScreenOptions {
    /// MainMenu.TestModel: level buttons keep their built look and state.
    bool testModel = false;
    /// The levels to lay out; when not given, the text resource "levels"
    /// (assets/levels.json) is read and checked. A set that cannot be read
    /// is logged in one line and the world map is built without levels.
    std::optional<std::vector<LevelDef>> levels;
    /// The leaderboard the main menu's leaderboard button reports to.
    std::string leaderboardId = "highest_level";
    /// The global leaderboard's server; empty: the board on this device only.
    std::string leaderboardUrl;
    /// The video channel the main menu's video button opens; empty leaves
    /// the button out.
    std::string videoChannelUrl;
};

/// Builds the map screen's objects (the engine calls it when "Map" loads).
void BuildMapScreen(platform::Scene& scene);
/// The same with the given settings (tests and tools).
void BuildMapScreenWith(platform::Scene& scene, const MapScreenOptions& options);
