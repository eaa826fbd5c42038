// The board screen "MainGame": its objects and their layout.
#pragma once

#include "engine/scene.h"

/// How the board screen is built in this run.
struct BoardScreenOptions {
    /// The move hint: after a few seconds without a tap the largest group wiggles.
    bool moveHint = true;
    /// The global leaderboard's server; empty: matches count on this device only.
    std::string leaderboardUrl;
    /// The rules card before the player's first match, for the game's own
    /// screen (off for a --level trial and for runs that start as a player
    /// who has seen it). Off by default: a match played by the logic alone
    /// (the simulator) has no player to close it; a replay turns it on when
    /// its record says the card opened.
    bool firstHelp = false;
};

/// Builds the board screen's objects (called by the engine when the screen loads).
void BuildMainGameScreen(platform::Scene& scene);
void BuildMainGameScreenWith(platform::Scene& scene, const BoardScreenOptions& options);
