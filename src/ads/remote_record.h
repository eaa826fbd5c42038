// The remote configuration record: advert identifiers and an announcement.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// The record as the server sends it: one JSON object whose keys are these
/// field names, spelled and capitalised exactly so. A missing key leaves the
/// field without a value (texts) or 0 (integers).
struct Data {
    std::optional<std::string> AppId;
    std::optional<std::string> Banner;
    std::optional<std::string> Inters;
    std::optional<std::string> Video;
    std::optional<std::string> TitlePopUp;
    std::optional<std::string> DescpPopUp;
    std::optional<std::string> BtnTxt;
    std::optional<std::string> ImagePopUp;
    std::optional<std::string> GamecurrentVersionIs;
    std::optional<std::string> DoesShowPopUp;
    std::optional<std::string> NewGameURL;
    std::int32_t CurrentBtnNumber = 0;
    std::optional<std::string> OtherURL;
    std::int32_t MaxForRandom = 0;
    std::int32_t MinForRandom = 0;
    std::int32_t LimitNumber = 0;

    friend bool operator==(const Data&, const Data&) = default;
};

/// Reads a record from the body of the server's answer, through the game's
/// JSON reader (nesting and repeated keys are checked). Keys not listed in
/// Data are ignored. Nothing is returned, and `error` says why in one
/// sentence, when the body is not one JSON object or a listed key holds the
/// wrong kind of value (a text must be a JSON string, an integer a JSON
/// integer that fits 32 bits).
std::optional<Data> ReadData(std::string_view body, std::string& error);
