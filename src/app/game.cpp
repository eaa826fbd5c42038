// Registers the game's templates and screens.
#include "app/game.h"

#include <charconv>
#include <string>

#include "app/demo_screen.h"
#include "board/board_templates.h"
#include "match/board_screen.h"
#include "match/match_recorder.h"
#include "menu/map_screen.h"

namespace app {

namespace {

/// A number as its shortest text that reads back to the same float.
std::string Exact(float v) {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

/// The match record's text: the header, one line per input, the verdict's frame.
std::string WriteRecord(const MatchRecorder::Record& r) {
    std::string out = "record 1\nlevel " + std::to_string(r.ticket.level) + "\nseed " + std::to_string(r.ticket.seed) +
                      "\nx2 " + (r.x2 ? "1" : "0") + "\nextra_seconds " + std::to_string(r.extraSeconds) +
                      "\nlevels_digest " + r.ticket.levelsDigest + "\n";
    for (const MatchRecorder::Input& in : r.inputs)
        out += std::to_string(in.frame) + (in.back ? " back\n" : " tap " + Exact(in.x) + " " + Exact(in.y) + "\n");
    return out + "end " + std::to_string(r.end) + "\n";
}

}  // namespace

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
    MatchRecorder::writer = WriteRecord;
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
