// Settings read from the --config file: advert identifiers, addresses,
// the leaderboard identifier, the video channel and test switches.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

struct Config {
    std::string appId;     ///< application identifier for the advertising service
    std::string bannerId;  ///< advert unit identifiers
    std::string interstitialId;
    std::string rewardedId;
    bool testAds = false;         ///< use the advertising service's test units
    bool serverAdUnits = false;   ///< fetch the remote configuration record
    std::string remoteConfigUrl;  ///< address of the remote configuration record
    std::string privacyPolicyUrl;
    /// This application's identifier in the store (its store page).
    std::string storeAppId = "io.keoburst.KeoBurst";
    /// The version the game reports; empty: the build's own.
    std::string appVersion;
    /// Prefix of a store page; the application identifier is appended.
    std::string storeLink = "appstream://";
    /// Where house adverts fetch their creatives; empty: the built-in ones.
    std::string advertServerUrl;
    /// Seconds a house advert takes to load, and whether loads fail.
    float advertLoadSeconds = 1;
    bool advertLoadsFail = false;
    std::string leaderboardId = "highest_level";  ///< the board the main menu reports to
    /// The global leaderboard's server; empty: the board on this device only.
    std::string leaderboardUrl;
    std::string videoChannelUrl;  ///< opened by the main menu's video button; empty: no button
    bool testLevels = false;      ///< level buttons keep the state the scene gives them
    bool moveHint = true;         ///< the largest group wiggles after 5 s without a tap
    /// Time-outs of every HTTP request, in seconds.
    float httpConnectTimeout = 10;
    float httpTimeout = 10;
};

/// Reads a settings file. Unknown keys are added to `warnings` and ignored;
/// a malformed file or a value of the wrong kind gives nothing and `error`.
std::optional<Config> LoadConfig(const std::string& path, std::vector<std::string>& warnings, std::string& error);
/// The same, from text (tests).
std::optional<Config> ParseConfig(const std::string& text, std::vector<std::string>& warnings, std::string& error);

}  // namespace app
