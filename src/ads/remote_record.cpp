// Reading the remote record: parsed whole, checked key by key, then returned.
#include "ads/remote_record.h"

#include <cstdint>
#include <limits>

#include "platform/json.h"

namespace {

using platform::Json;

// A missing key returns true with field and error untouched, so true does not mean the field was
// filled. A key holding JSON null is present but is not a string, so it fails; an empty string
// passes and leaves the field with a value.
bool ReadText(const Json& doc, const char* key, std::optional<std::string>& field, std::string& error) {
    auto it = doc.find(key);
    if (it == doc.end()) return true;
    if (!it->is_string()) {
        error = std::string("\"") + key + "\" must be a text, got " + std::string(it->type_name());
        return false;
    }
    field = it->get<std::string>();
    return true;
}

bool ReadInt(const Json& doc, const char* key, std::int32_t& field, std::string& error) {
    auto it = doc.find(key);
    if (it == doc.end()) return true;
    // An unsigned value counts as an integer here too, so this covers both branches below. 3.0 is
    // stored as a float and is refused, though its value is whole.
    const bool whole = it->is_number_integer();
    bool fits = false;
    // Large unsigned values are compared unsigned: read as signed, 18446744073709551615 would
    // become -1 and pass the range check.
    if (it->is_number_unsigned()) {
        fits = it->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    } else if (whole) {
        const auto v = it->get<std::int64_t>();
        fits = v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
    }
    if (!whole || !fits) {
        error = std::string("\"") + key + "\" must be a whole number of 32 bits, got " +
                (whole ? platform::ShownJson(*it) : std::string(it->type_name()));
        return false;
    }
    // Narrowing loses nothing after the check: 2147483647 is stored, 2147483648 was refused.
    field = static_cast<std::int32_t>(it->get<std::int64_t>());
    return true;
}

}  // namespace

std::optional<Data> ReadData(std::string_view body, std::string& error) {
    std::string problem;
    std::optional<Json> parsed = platform::ParseJson(body, problem);
    if (!parsed) {
        error = "the body " + problem;
        return std::nullopt;
    }
    const Json& doc = *parsed;
    if (!doc.is_object()) {
        error = std::string("the body must be one JSON object, got ") + doc.type_name();
        return std::nullopt;
    }
    Data d;
    // The chain stops at the first reader that fails, so error describes that key alone and the
    // order here decides which of several bad keys is reported.
    const bool ok =
        ReadText(doc, "AppId", d.AppId, error) && ReadText(doc, "Banner", d.Banner, error) &&
        ReadText(doc, "Inters", d.Inters, error) && ReadText(doc, "Video", d.Video, error) &&
        ReadText(doc, "TitlePopUp", d.TitlePopUp, error) && ReadText(doc, "DescpPopUp", d.DescpPopUp, error) &&
        ReadText(doc, "BtnTxt", d.BtnTxt, error) && ReadText(doc, "ImagePopUp", d.ImagePopUp, error) &&
        ReadText(doc, "GamecurrentVersionIs", d.GamecurrentVersionIs, error) &&
        ReadText(doc, "DoesShowPopUp", d.DoesShowPopUp, error) && ReadText(doc, "NewGameURL", d.NewGameURL, error) &&
        ReadInt(doc, "CurrentBtnNumber", d.CurrentBtnNumber, error) && ReadText(doc, "OtherURL", d.OtherURL, error) &&
        ReadInt(doc, "MaxForRandom", d.MaxForRandom, error) && ReadInt(doc, "MinForRandom", d.MinForRandom, error) &&
        ReadInt(doc, "LimitNumber", d.LimitNumber, error);
    // d may be partly filled by now; it is dropped whole.
    if (!ok) return std::nullopt;
    return d;
}
