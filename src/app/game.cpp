// Registers the game's templates and screens.
#include "app/game.h"

#include <string>

#include "app/demo_screen.h"
#include "board/board_templates.h"
#include "match/board_screen.h"
#include "match/match_recorder.h"
#include "menu/map_screen.h"
#include "replay/match_record.h"

namespace app {

namespace {

/// The match record's text, as the leaderboard server reads it.
std::string WriteRecord(const MatchRecorder::Record& r) {
    using In = MatchRecorder::Input::Kind;
    using Out = replay::MatchRecord::Input::Kind;
    // The level, seed and levels digest come from the match's ticket; the rest comes from the
    // recorder itself.
    replay::MatchRecord record;
    record.level = r.ticket.level;
    record.seed = r.ticket.seed;
    record.x2 = r.x2;
    record.extraSeconds = r.extraSeconds;
    record.rulesCard = r.rulesCard;
    record.levelsDigest = r.ticket.levelsDigest;
    // The end goes in as a bare number, so giving its values new numbers would change what a
    // record says.
    record.end = static_cast<std::int32_t>(r.end);
    record.inputs.reserve(r.inputs.size());
    for (const MatchRecorder::Input& in : r.inputs) {
        // Kinds are matched by name, not cast, so the two enums may number them differently.
        // Whatever is none of the five named kinds becomes Clock, so a new kind needs a branch
        // here.
        const Out kind = in.kind == In::Tap    ? Out::Tap
                         : in.kind == In::Down ? Out::Down
                         : in.kind == In::Up   ? Out::Up
                         : in.kind == In::Back ? Out::Back
                         : in.kind == In::Hide ? Out::Hide
                                               : Out::Clock;
        record.inputs.push_back({static_cast<std::int32_t>(in.frame), kind, in.x, in.y, in.clock});
    }
    return replay::WriteMatchRecord(record);
}

}  // namespace

GameSettings GameSettingsFrom(const Config& config, bool firstHelp) {
    GameSettings settings;
    settings.firstHelp = firstHelp;
    settings.testLevels = config.testLevels;
    settings.leaderboardId = config.leaderboardId;
    settings.leaderboardUrl = config.leaderboardUrl;
    settings.videoChannelUrl = config.videoChannelUrl;
    settings.moveHint = config.moveHint;
    // Server ad units need both the switch and an address: with serverAdUnits true and
    // remoteConfigUrl empty, the flag ends up false.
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

// The GameServices constructor calls this before Open() sets the store, clock and backends, so
// nothing here may use them.
void RegisterGame(platform::Services& services, const GameSettings& settings) {
    MatchRecorder::writer = WriteRecord;
    RegisterBoardTemplates(services.templates);
    RegisterAdManagerTemplate(services.templates, settings.ads);
    services.screens.Register("Demo", BuildDemoScreen);
    const BoardScreenOptions board{
        .moveHint = settings.moveHint, .leaderboardUrl = settings.leaderboardUrl, .firstHelp = settings.firstHelp};
    // The builder holds its own copy of the options, because settings may be a temporary, as it is
    // in the GameServices constructor, and is gone by the time the screen is built.
    services.screens.Register("MainGame", [board](platform::Scene& scene) { BuildMainGameScreenWith(scene, board); });
    MapScreenOptions map;
    map.testModel = settings.testLevels;
    map.leaderboardId = settings.leaderboardId;
    map.leaderboardUrl = settings.leaderboardUrl;
    map.videoChannelUrl = settings.videoChannelUrl;
    services.screens.Register("Map", [map](platform::Scene& scene) { BuildMapScreenWith(scene, map); });
}

// The name must match one registered in RegisterGame: main looks it up before opening the services
// and exits with status 2 if it is absent.
const char* DefaultScreen() { return "Map"; }

}  // namespace app
