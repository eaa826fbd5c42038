// The board screen "MainGame": its objects and their layout.
#pragma once

#include "engine/scene.h"

/// How the board screen is built in this run.
struct BoardScreenOptions {
    /// The move hint: after a few seconds without a tap the largest group wiggles.
    bool moveHint = true;
    /// The global leaderboard's server; empty: matches count on this device only.
    std::string leaderboardUrl;
};

/// Builds the board screen's objects (called by the engine when the screen loads).
void BuildMainGameScreen(platform::Scene& scene);
void BuildMainGameScreenWith(platform::Scene& scene, const BoardScreenOptions& options);
