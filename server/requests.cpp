// Reading the API's request bodies.
#include "requests.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "platform/json.h"

namespace server {

using platform::Json;

namespace {

// Every refusal made through here is a 400 with an empty hint.
RequestError Bad(std::string code, std::string message) { return {400, std::move(code), std::move(message), {}}; }

/// The body as a JSON object whose fields are all among `keys` (a misspelt
/// field is refused, not ignored); an empty body reads as {}.
std::variant<Json, RequestError> Object(std::string_view body, std::initializer_list<const char*> keys) {
    std::string why;
    auto json = platform::ParseJson(body.empty() ? std::string_view("{}") : body, why);
    // `why` is set into the middle of a sentence, so the parser's text has to read on from "The
    // body".
    if (!json) return Bad("bad_json", "The body " + why + ".");
    if (!json->is_object()) return Bad("bad_json", "The body must be a JSON object.");
    for (const auto& item : json->items()) {
        if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return item.key() == k; }))
            return Bad("unknown_field",
                       "The body has a field " + platform::ShownJson(item.key(), 40) + " this request does not take.");
    }
    return std::move(*json);
}

/// Decodes one UTF-8 character at `i` (the JSON reader has checked the encoding).
char32_t Decode(const std::string& s, std::size_t& i) {
    // Leaves `i` on the next character's first byte, which is what moves CleanNickname's loop
    // along.
    const auto c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    // The mask keeps the lead byte's payload bits: 0xE2 has two bytes to follow, so 0x3F >> 2 =
    // 0x0F leaves 2. With 0x82 and 0xAC after it, that becomes 0x82 and then 0x20AC, the euro
    // sign.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra && i < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return cp;
}

// Tabs and line breaks are not among these, so they are not trimmed: a name that starts with a tab
// is refused by IsControlOrFormat.
bool IsSpace(char32_t c) {
    return c == ' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

/// Control characters (C0, DEL, C1), format characters (Unicode's Cf: soft
/// hyphen, zero-width and direction marks, the byte-order mark, tags) and
/// the line and paragraph separators: invisible or layout-changing in a list
/// of names.
bool IsControlOrFormat(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x600 && c <= 0x605) || c == 0x61C ||
           c == 0x6DD || c == 0x70F || c == 0x890 || c == 0x891 || c == 0x8E2 || c == 0x180E ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
           (c >= 0x2066 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) || c == 0x110BD ||
           c == 0x110CD || (c >= 0x13430 && c <= 0x1343F) || (c >= 0x1BCA0 && c <= 0x1BCA3) ||
           (c >= 0x1D173 && c <= 0x1D17A) || c == 0xE0001 || (c >= 0xE0020 && c <= 0xE007F);
}

const char* kNicknameRule = "A nickname is 1 to 20 characters after trimming, with no control or format characters.";

}  // namespace

// Works on code points but returns a piece of the original bytes; `starts` holds the byte offset
// of each character to get back from one to the other.
std::optional<std::string> CleanNickname(const std::string& raw) {
    std::vector<char32_t> chars;
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < raw.size();) {
        starts.push_back(i);
        chars.push_back(Decode(raw, i));
    }
    // One offset past the last character, so that starts[last] exists when nothing is trimmed at
    // the end.
    starts.push_back(raw.size());
    std::size_t first = 0, last = chars.size();
    while (first < last && IsSpace(chars[first])) ++first;
    while (last > first && IsSpace(chars[last - 1])) --last;
    // A name of nothing but spaces is trimmed to length 0 and ends here. The limit counts code
    // points, not bytes: 20 euro signs take 60 bytes and pass.
    if (last - first < 1 || last - first > 20) return std::nullopt;
    for (std::size_t i = first; i < last; ++i)
        if (IsControlOrFormat(chars[i])) return std::nullopt;
    // For " Zoë " the offsets are 0, 1, 2, 3, 5, 6, with first 1 and last 4: 4 bytes from offset
    // 1, as the ë takes two.
    return raw.substr(starts[first], starts[last] - starts[first]);
}

Parsed<PlayerBody> ParsePlayerBody(std::string_view body, bool nicknameRequired) {
    auto object = Object(body, {"nickname"});
    if (auto* e = std::get_if<RequestError>(&object)) return *e;
    const Json& json = std::get<Json>(object);
    PlayerBody out;
    // A missing field and a null one differ: {} may pass with no nickname, but {"nickname": null}
    // goes on to the string check and is refused.
    if (!json.contains("nickname")) {
        if (nicknameRequired) return Bad("bad_nickname", kNicknameRule);
        return out;
    }
    const Json& n = json["nickname"];
    if (!n.is_string()) return Bad("bad_nickname", kNicknameRule);
    out.nickname = CleanNickname(n.get<std::string>());
    if (!out.nickname) return Bad("bad_nickname", kNicknameRule);
    return out;
}

Parsed<TicketBody> ParseTicketBody(std::string_view body) {
    auto object = Object(body, {"level"});
    if (auto* e = std::get_if<RequestError>(&object)) return *e;
    const Json& json = std::get<Json>(object);
    // `contains` has to come first, since reading a missing key from a const object is not
    // allowed. A number written as 3.0 is not an integer here and is refused; 1000000 still passes
    // and 1000001 does not.
    if (!json.contains("level") || !json["level"].is_number_integer() ||
        (json["level"].is_number_unsigned() && json["level"].get<std::uint64_t>() > 1000000))
        return Bad("bad_level", "\"level\" must be a whole number.");
    return TicketBody{json["level"].get<std::int64_t>()};
}

Parsed<ResultBody> ParseResultBody(std::string_view body) {
    auto object = Object(body, {"ticket", "record", "claimed_score"});
    if (auto* e = std::get_if<RequestError>(&object)) return *e;
    const Json& json = std::get<Json>(object);
    // The type is tested before the text is taken out, as get would throw on another type. Up to
    // 64 bytes pass.
    if (!json.contains("ticket") || !json["ticket"].is_string() || json["ticket"].get<std::string>().empty() ||
        json["ticket"].get<std::string>().size() > 64)
        return Bad("bad_ticket", "\"ticket\" must be the ticket's id as POST /v1/tickets gave it.");
    // Just the type is checked, so an empty record passes this step.
    if (!json.contains("record") || !json["record"].is_string())
        return Bad("bad_record", "\"record\" must be the match record's text.");
    // A value above INT64_MAX, such as 9223372036854775808, is refused because it would not fit
    // the signed field it is read into below.
    if (!json.contains("claimed_score") || !json["claimed_score"].is_number_integer() ||
        (json["claimed_score"].is_number_unsigned() &&
         json["claimed_score"].get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)))
        return Bad("bad_claimed_score", "\"claimed_score\" must be a whole number.");
    return ResultBody{json["ticket"], json["record"], json["claimed_score"].get<std::int64_t>()};
}

}  // namespace server
