// Reads "New" into the number grid; the tokenizer is a pure function.
#include "menu/read_txt.h"

#include <algorithm>
#include <charconv>

#include "engine/services.h"

namespace number_grid {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\n' || c == '[' || c == ']'; }

bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

/// A token as a log line shows it: control characters escaped, long ones cut.
std::string Printable(std::string_view token) {
    constexpr std::size_t kShown = 40;
    std::string out;
    for (char c : token.substr(0, kShown)) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (static_cast<unsigned char>(c) < 0x20)
            out += '?';
        else
            out += c;
    }
    if (token.size() > kShown) out += "...";
    return out;
}

}  // namespace

TokenFault ParseToken(std::string_view token, std::int32_t& value) {
    std::size_t begin = 0, end = token.size();
    while (begin < end && IsWhiteSpace(token[begin])) ++begin;
    while (end > begin && IsWhiteSpace(token[end - 1])) --end;
    std::string_view number = token.substr(begin, end - begin);
    bool negative = false;
    if (!number.empty() && (number[0] == '+' || number[0] == '-')) {
        negative = number[0] == '-';
        number.remove_prefix(1);
    }
    if (number.empty()) return TokenFault::kNotANumber;
    for (char c : number)
        if (c < '0' || c > '9') return TokenFault::kNotANumber;
    // The magnitude in 64 bits holds any 32-bit value; a longer run of
    // digits is out of range however it would wrap.
    std::uint64_t magnitude = 0;
    auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), magnitude);
    constexpr std::uint64_t kMaxMagnitude = std::uint64_t{1} << 31;  // |INT32_MIN|
    if (ec != std::errc() || ptr != number.data() + number.size() || magnitude > kMaxMagnitude ||
        (!negative && magnitude == kMaxMagnitude)) {
        return TokenFault::kOutOfRange;
    }
    const auto signedValue = static_cast<std::int64_t>(magnitude);
    value = static_cast<std::int32_t>(negative ? -signedValue : signedValue);
    return TokenFault::kNone;
}

Reading ReadNumbers(std::string_view text) {
    Reading reading;
    std::size_t start = 0;  // first character of the pending token
    bool pending = false;
    int line = 1, tokenLine = 1;
    auto take = [&](std::size_t end) {
        pending = false;
        const std::string_view token = text.substr(start, end - start);
        // A carriage return or tab standing alone (a CR LF line ending after
        // a ']') is white space between numbers, not a malformed number.
        if (std::all_of(token.begin(), token.end(), IsWhiteSpace)) return true;
        std::int32_t value = 0;
        const TokenFault fault = ParseToken(token, value);
        if (fault == TokenFault::kNone) {
            reading.values.push_back(value);
            return true;
        }
        reading.error = "line " + std::to_string(tokenLine) + ": \"" + Printable(token) + "\" " +
                        (fault == TokenFault::kOutOfRange ? "does not fit in 32 bits" : "is not a whole number");
        return false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!IsSeparator(c)) {
            if (!pending) {
                pending = true;
                start = i;
                tokenLine = line;
            }
        } else if (pending && !take(i)) {
            return reading;
        }
        if (c == '\n') ++line;
    }
    // A number the text ends on, with no separator after it, is still a number.
    if (pending) take(text.size());
    return reading;
}

}  // namespace number_grid

void ReadTXT::Start() {
    platform::Services& s = services();
    asset = s.texts.Load("New");
    if (!asset) {
        s.log.Write("text resource \"New\" (" + s.texts.PathOf("New.txt") +
                    ") could not be read; the number grid stays all 0");
        return;
    }
    textasset = *asset;
    const number_grid::Reading reading = number_grid::ReadNumbers(textasset);
    for (std::int32_t value : reading.values) loadlist(value);
    if (!reading.error.empty()) {
        s.log.Write("text resource \"New\" " + reading.error + "; reading stopped after " +
                    std::to_string(reading.values.size()) + " number(s)");
    }
}

void ReadTXT::loadlist(std::int32_t val) {
    list[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = val;
    services().log.Write(std::to_string(val));
    if (x == kSize - 1 && y == kSize - 1) return;
    if (++y == kSize) {
        y = 0;
        ++x;
    }
}
