// The game's composition: its templates and screens, registered at start-up.
#pragma once

#include <string>

#include "ads/admanager2.h"
#include "app/config.h"
#include "engine/services.h"

namespace app {

/// How the screens are built in this run.
struct GameSettings {
    /// Level buttons keep the look and state the map gives them, whatever
    /// the saved progress (for trying any level).
    bool testLevels = false;
    /// The leaderboard the main menu reports to.
    std::string leaderboardId = "highest_level";
    /// The global leaderboard's server; empty: the board on this device only.
    std::string leaderboardUrl;
    /// The video channel the main menu opens; empty: no video button.
    std::string videoChannelUrl;
    /// The board screen's move hint.
    bool moveHint = true;
    /// The rules card before the player's first match.
    bool firstHelp = true;
    /// The advertising manager's scene values.
    AdManagerSettings ads;
};

/// The settings the game's screens take from the settings file; `firstHelp`
/// off starts the first match without the rules card.
GameSettings GameSettingsFrom(const Config& config, bool firstHelp = true);

/// Registers every template and screen of the game with the services.
void RegisterGame(platform::Services& services, const GameSettings& settings = {});

/// The screen the game opens on when --scene is not given.
const char* DefaultScreen();

}  // namespace app
