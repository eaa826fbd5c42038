// Registers the game's templates and screens.
#include "app/game.h"

#include "app/demo_screen.h"
#include "board/board_templates.h"
#include "match/board_screen.h"
#include "menu/map_screen.h"

namespace app {

GameSettings GameSettingsFrom(const Config& config) {
    GameSettings settings;
    settings.testLevels = config.testLevels;
    settings.leaderboardId = config.leaderboardId;
    settings.leaderboardUrl = config.leaderboardUrl;
    settings.videoChannelUrl = config.videoChannelUrl;
    settings.moveHint = config.moveHint;
    settings.ads = {
        .AppID = config.appId,
        .BannerAdID = config.bannerId,
        .InterstitialAdID = config.interstitialId,
        .RewardVideoAdID = config.rewardedId,
        .Test_Mode = config.testAds,
        .ServerAdUnits = config.serverAdUnits && !config.remoteConfigUrl.empty(),
        .jsonURL = config.remoteConfigUrl,
        .PrivacyPolicyURL = config.privacyPolicyUrl,
    };
    return settings;
}

void RegisterGame(platform::Services& services, const GameSettings& settings) {
    RegisterBoardTemplates(services.templates);
    RegisterAdManagerTemplate(services.templates, settings.ads);
    services.screens.Register("Demo", BuildDemoScreen);
    const BoardScreenOptions board{.moveHint = settings.moveHint, .leaderboardUrl = settings.leaderboardUrl};
    services.screens.Register("MainGame", [board](platform::Scene& scene) { BuildMainGameScreenWith(scene, board); });
    MapScreenOptions map;
    map.testModel = settings.testLevels;
    map.leaderboardId = settings.leaderboardId;
    map.leaderboardUrl = settings.leaderboardUrl;
    map.videoChannelUrl = settings.videoChannelUrl;
    services.screens.Register("Map", [map](platform::Scene& scene) { BuildMapScreenWith(scene, map); });
}

const char* DefaultScreen() { return "Map"; }

}  // namespace app
