// Settings file parsing: decoded into a temporary, checked, then returned.
#include "app/config.h"

#include <functional>
#include <map>
#include <type_traits>

#include "platform/files.h"
#include "platform/json.h"
#include "platform/url_opener.h"

namespace app {

namespace {

using platform::Json;

// Applied by LoadConfig when it reads the file; ParseConfig does not check the length of its text.
constexpr std::size_t kMaxConfigBytes = platform::kMiB;

/// An http:// or https:// address the URL opener would open (no control
/// character or line separator), or empty for none.
bool IsAddress(const std::string& s) {
    // Empty passes, so a file may set an address to "" to say there is none.
    if (s.empty()) return true;
    return (s.rfind("https://", 0) == 0 || s.rfind("http://", 0) == 0) && platform::UrlOpener::Refusal(s).empty();
}

/// A store link prefix: an address the URL opener will open once an
/// identifier is appended.
bool IsStoreLink(const std::string& s) { return platform::UrlOpener::Refusal(s + "id").empty(); }

}  // namespace

// Works from a table that ties each key to a field of c and a check. It walks the document and not
// the table, so a key absent from the file keeps the default from Config. Warnings gathered before
// a failure stay in the caller's list.
std::optional<Config> ParseConfig(const std::string& text, std::vector<std::string>& warnings, std::string& error) {
    std::string problem;
    std::optional<Json> parsed = platform::ParseJson(text, problem);
    if (!parsed) {
        error = "the settings file " + problem;
        return std::nullopt;
    }
    const Json& doc = *parsed;
    if (!doc.is_object()) {
        error = "the settings file must hold one JSON object";
        return std::nullopt;
    }
    Config c;
    // A setting is its field and the check its JSON value must pass; the
    // value is stored only once it passed.
    using Setter = std::function<bool(const Json&)>;
    // The field is captured by reference and its type picks the conversion, so one helper serves
    // texts, flags and numbers. The check is captured by copy because the setter outlives this
    // call. A setter is valid only while c exists.
    auto setting = [](auto& field, auto accepts) {
        using Field = std::remove_reference_t<decltype(field)>;
        return Setter([&field, accepts](const Json& v) {
            if (!accepts(v)) return false;
            field = v.get<Field>();
            return true;
        });
    };
    // Accepts the empty string, unlike name below.
    auto text_ = [&](std::string& field) { return setting(field, [](const Json& v) { return v.is_string(); }); };
    auto address = [&](std::string& field) {
        return setting(field, [](const Json& v) { return v.is_string() && IsAddress(v.get<std::string>()); });
    };
    // is_number must come first, since converting a text to double would throw. 0 is refused, 0.5
    // and 600 pass, 600.5 is refused.
    auto seconds = [&](float& field) {
        return setting(field,
                       [](const Json& v) { return v.is_number() && v.get<double>() > 0 && v.get<double>() <= 600; });
    };
    auto name = [&](std::string& field) {
        return setting(field, [](const Json& v) { return v.is_string() && !v.get<std::string>().empty(); });
    };
    auto storeLink = [&](std::string& field) {
        return setting(field, [](const Json& v) { return v.is_string() && IsStoreLink(v.get<std::string>()); });
    };
    auto flag = [&](bool& field) { return setting(field, [](const Json& v) { return v.is_boolean(); }); };
    // Each entry pairs a setter with the words that complete "must be ..., got ..." in the error,
    // so the words have to match the check. A new setting needs an entry here, or its key is
    // reported as unknown. The map holds references into c and must not leave this function.
    const std::map<std::string, std::pair<Setter, const char*>> keys = {
        {"app_id", {text_(c.appId), "a text"}},
        {"banner_id", {text_(c.bannerId), "a text"}},
        {"interstitial_id", {text_(c.interstitialId), "a text"}},
        {"rewarded_id", {text_(c.rewardedId), "a text"}},
        {"test_ads", {flag(c.testAds), "true or false"}},
        {"server_ad_units", {flag(c.serverAdUnits), "true or false"}},
        {"remote_config_url", {address(c.remoteConfigUrl), "an http:// or https:// address"}},
        {"privacy_policy_url", {address(c.privacyPolicyUrl), "an http:// or https:// address"}},
        {"leaderboard_id", {name(c.leaderboardId), "a text that is not empty"}},
        {"leaderboard_url", {address(c.leaderboardUrl), "an http:// or https:// address"}},
        {"video_channel_url", {address(c.videoChannelUrl), "an http:// or https:// address"}},
        {"test_levels", {flag(c.testLevels), "true or false"}},
        {"move_hint", {flag(c.moveHint), "true or false"}},
        {"store_app_id", {text_(c.storeAppId), "a text"}},
        {"app_version", {text_(c.appVersion), "a text"}},
        {"store_link", {storeLink(c.storeLink), "an http://, https:// or appstream:// address prefix"}},
        {"advert_server_url", {address(c.advertServerUrl), "an http:// or https:// address"}},
        {"advert_load_seconds", {seconds(c.advertLoadSeconds), "a number of seconds above 0, at most 600"}},
        {"advert_loads_fail", {flag(c.advertLoadsFail), "true or false"}},
        {"http_connect_timeout", {seconds(c.httpConnectTimeout), "a number of seconds above 0, at most 600"}},
        {"http_timeout", {seconds(c.httpTimeout), "a number of seconds above 0, at most 600"}},
    };
    for (auto& [key, value] : doc.items()) {
        auto it = keys.find(key);
        if (it == keys.end()) {
            // An unknown key is no error, so the rest of the file still applies. The key is
            // wrapped as a JSON value because ShownJson takes one.
            warnings.push_back("unknown setting " + platform::ShownJson(Json(key)) + " ignored");
            continue;
        }
        // This call also stores the value when the check passes. The first bad value ends the
        // parse, and the settings already stored in c are discarded with it.
        if (!it->second.first(value)) {
            error = "setting \"" + key + "\" must be " + it->second.second + ", got " + platform::ShownJson(value);
            return std::nullopt;
        }
    }
    return c;
}

std::optional<Config> LoadConfig(const std::string& path, std::vector<std::string>& warnings, std::string& error) {
    std::string problem;
    auto text = platform::ReadFileLimited(path, kMaxConfigBytes, problem);
    if (!text) {
        error = "the settings file: " + problem;
        return std::nullopt;
    }
    auto config = ParseConfig(*text, warnings, error);
    // ParseConfig does not know the path, so it is put in front here. A zero time gives: path:
    // setting "http_timeout" must be a number of seconds above 0, at most 600, got 0.
    if (!config) error = path + ": " + error;
    return config;
}

}  // namespace app
