// Reading and writing the match record's text.
#include "replay/match_record.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace replay {

namespace {

/// The words of a line, split at spaces and tabs.
std::vector<std::string_view> Words(std::string_view line) {
    // The words are views into the caller's text, not copies, so they must not outlive it.
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Trailing blanks leave `start` at the end of the line and add no word; a blank line
        // therefore gives an empty list, which ReadMatchRecord skips.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

/// A decimal whole number from `min` to `max`, the whole word (no sign, no
/// leading zeros but a lone 0).
bool ToWhole(std::string_view word, std::int64_t min, std::int64_t max, std::int64_t& out) {
    // Twelve digits stay far below the 64-bit limit, so the conversion cannot overflow. Each
    // number has one spelling: "7" passes, "07" does not.
    if (word.empty() || word.size() > 12 || (word.size() > 1 && word[0] == '0')) return false;
    for (char c : word)
        if (c < '0' || c > '9') return false;
    auto r = std::from_chars(word.data(), word.data() + word.size(), out);
    // `out` may already hold the parsed number when the range test fails, so callers use it only
    // after true.
    return r.ec == std::errc{} && r.ptr == word.data() + word.size() && out >= min && out <= max;
}

/// A plain decimal of at most `maxSize` characters: digits with at most one
/// point, and an exponent after them as the writer's "%.9g" and "%.17g" give
/// tiny values (1.5e-05). It is read with strtof or strtod, not from_chars,
/// since the browser's C++ library has no from_chars for floating point; the
/// text is checked first, so no locale, sign, "nan", "inf" or hex form enters.
bool IsDecimal(std::string_view word, std::size_t maxSize) {
    if (word.empty() || word.size() > maxSize) return false;
    std::size_t i = 0;
    // Counts digits on both sides of the point, so "5." and ".5" pass while a lone "." fails.
    int digits = 0;
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) ++digits;
    if (i < word.size() && word[i] == '.')
        for (++i; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) ++digits;
    if (digits == 0) return false;
    if (i < word.size() && word[i] == 'e') {
        ++i;
        if (i < word.size() && (word[i] == '-' || word[i] == '+')) ++i;
        const std::size_t start = i;
        for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
        }
        // An exponent needs one to three digits: "1e" and "1e+" are refused, and three are enough
        // for the smallest double.
        if (i == start || i - start > 3) return false;
    }
    // Anything left over refuses the word: "1.2.3" stops at its second point.
    return i == word.size();
}

/// A coordinate within kMaxCoordinate of the frame's origin, either way.
bool ToCoordinate(std::string_view word, float& out) {
    // IsDecimal accepts no sign, so a single minus is taken off first and put back after the
    // conversion. "--5" still fails, because its second minus reaches IsDecimal.
    const bool negative = !word.empty() && word[0] == '-';
    if (negative) word.remove_prefix(1);
    if (!IsDecimal(word, 24)) return false;
    // strtof needs a terminated string, which a view into the middle of a line is not, hence the
    // copy.
    out = std::strtof(std::string(word).c_str(), nullptr);
    if (negative) out = -out;
    // A well-formed word can still be too large for a float, such as 1e999, which converts to
    // infinity; it is refused here.
    return std::isfinite(out) && std::fabs(out) <= kMaxCoordinate;
}

/// A clock reading from 0 below kMaxClockReading.
bool ToReading(std::string_view word, double& out) {
    if (!IsDecimal(word, 40)) return false;
    out = std::strtod(std::string(word).c_str(), nullptr);
    return std::isfinite(out) && out >= 0 && out < kMaxClockReading;
}

// Checks only the form: exactly 64 characters, with upper-case hex refused, so a digest has one
// spelling.
bool IsDigest(std::string_view word) {
    if (word.size() != 64) return false;
    for (char c : word)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// 0.1f becomes "0.100000001". The longest result, with sign and exponent, is about 15 characters,
// which fits both the buffer and the 24 characters ToCoordinate allows.
std::string Coordinate(float v) {
    char buffer[32];
    // Nine significant digits bring every float back exactly.
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(v));
    return buffer;
}

// The longest reading, with its exponent, is about 24 characters, within the buffer and the 40
// that ToReading allows.
std::string Reading(double v) {
    char buffer[40];
    // Seventeen significant digits bring every double back exactly.
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

// The order is part of the format. ReadMatchRecord uses the index both to demand the next key and
// to pick the case that parses it, and WriteMatchRecord writes the same order by hand, so a change
// here must be made in all three places.
constexpr const char* kHeaderKeys[] = {"record", "level", "seed", "x2", "extra_seconds", "levels_digest"};
constexpr std::size_t kHeaderCount = std::size(kHeaderKeys);

}  // namespace

// Goes through the text once, line by line, in three stages: the fixed header keys, then the
// optional rules card and the input, then the "end" line. The first problem stops the reading, and
// a record is returned only when all header keys and the "end" line were found.
std::optional<MatchRecord> ReadMatchRecord(std::string_view text, std::string* error) {
    auto fail = [&](std::size_t line, const std::string& what) -> std::optional<MatchRecord> {
        if (error) *error = (line ? "line " + std::to_string(line) + ": " : std::string()) + what;
        return std::nullopt;
    };
    // Tested before any parsing, so the work done on oversized text stays small.
    if (text.size() > kMaxRecordBytes)
        return fail(0, "the record is " + std::to_string(text.size()) + " bytes; at most " +
                           std::to_string(kMaxRecordBytes) + " are read");

    MatchRecord record;
    std::size_t header = 0;  // header keys read so far
    bool ended = false;
    // -1 means no input has been read yet: it makes an input at frame 0 count as a new frame, and
    // it lets the rules card test tell whether input has begun.
    std::int32_t lastFrame = -1;
    bool lastWasPointer = false, lastWasBack = false, lastWasClock = false, lastWasHide = false;
    std::size_t lineNumber = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t next = text.find('\n', pos);
        // The last line may lack its newline; `pos` then lands one past the size and the loop
        // ends.
        if (next == std::string_view::npos) next = text.size();
        std::string_view line = text.substr(pos, next - pos);
        pos = next + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The comment is cut before the control character test, so that test covers only the part
        // that is parsed.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        for (char c : line)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
                return fail(lineNumber, "the line holds a control character");
        const auto words = Words(line);
        if (words.empty()) continue;
        // This comes after the blank line test, so comments and blank lines may still follow
        // "end".
        if (ended) return fail(lineNumber, "nothing may follow the \"end\" line");

        // While header keys are missing, each non-blank line must be exactly the next one. A
        // repeated, swapped or early line, "rules_card" included, fails here.
        if (header < kHeaderCount) {
            const std::string_view key = kHeaderKeys[header];
            if (words[0] != key)
                return fail(lineNumber, "expected the header line \"" + std::string(key) + "\", got \"" +
                                            std::string(words[0]) + "\"");
            if (words.size() != 2) return fail(lineNumber, "\"" + std::string(key) + "\" takes one value");
            std::int64_t n = 0;
            const std::string_view value = words[1];
            switch (header) {
                case 0:
                    // The version is judged first, so a record in another format is reported as
                    // such and not as a faulty later line.
                    if (!ToWhole(value, 0, 1000, n) || n != kRecordVersion)
                        return fail(lineNumber, "this is record format " + std::string(value) + "; only format " +
                                                    std::to_string(kRecordVersion) + " is read");
                    break;
                case 1:
                    if (!ToWhole(value, 1, 100000, n))
                        return fail(lineNumber, "\"level\" must be a level number from 1");
                    record.level = static_cast<std::int32_t>(n);
                    break;
                case 2:
                    // Parsed as 64 bits, so the full unsigned 32-bit range can be checked before
                    // the cast narrows it.
                    if (!ToWhole(value, 0, 0xFFFFFFFFll, n))
                        return fail(lineNumber, "\"seed\" must be a whole number from 0 to 4294967295");
                    record.seed = static_cast<std::uint32_t>(n);
                    break;
                case 3:
                    if (value != "0" && value != "1") return fail(lineNumber, "\"x2\" must be 0 or 1");
                    record.x2 = value == "1";
                    break;
                case 4:
                    if (!ToWhole(value, 0, 3600, n))
                        return fail(lineNumber, "\"extra_seconds\" must be a whole number of seconds from 0 to 3600");
                    record.extraSeconds = static_cast<std::int32_t>(n);
                    break;
                default:
                    if (!IsDigest(value))
                        return fail(lineNumber, "\"levels_digest\" must be 64 lower-case hex digits (SHA-256)");
                    record.levelsDigest = std::string(value);
                    break;
            }
            ++header;
            continue;
        }

        if (words[0] == "rules_card") {
            // Once an input has been read `lastFrame` is 0 or more, so the line is refused after
            // input as well as when repeated.
            if (lastFrame >= 0 || record.rulesCard)
                return fail(lineNumber, "\"rules_card\" belongs to the header, once, before the input");
            if (words.size() != 2 || words[1] != "1") return fail(lineNumber, "\"rules_card\" takes 1");
            record.rulesCard = true;
            continue;
        }
        std::int64_t frame = 0;
        if (words[0] == "end") {
            if (words.size() != 2 || !ToWhole(words[1], 0, kMaxRecordFrames, frame))
                return fail(lineNumber,
                            "\"end\" takes the frame of the verdict, 0 to " + std::to_string(kMaxRecordFrames));
            // The verdict may fall in the same frame as the last input: with input at 130, "end
            // 130" passes and "end 129" does not.
            if (frame < lastFrame)
                return fail(lineNumber, "the match ends at frame " + std::to_string(frame) +
                                            " but has input at frame " + std::to_string(lastFrame));
            record.end = static_cast<std::int32_t>(frame);
            ended = true;
            continue;
        }
        if (!ToWhole(words[0], 0, kMaxRecordFrames, frame))
            return fail(lineNumber, "an input line starts with its frame, 0 to " + std::to_string(kMaxRecordFrames) +
                                        ", got \"" + std::string(words[0]) + "\"");
        if (words.size() < 2)
            return fail(lineNumber, "the frame is not followed by its input (tap, down, up, back, hide or clock)");
        const bool sameFrame = frame == lastFrame;
        if (frame < lastFrame)
            return fail(lineNumber, "frame " + std::to_string(frame) + " comes after frame " +
                                        std::to_string(lastFrame) + "; input must be in frame order");
        // The flags describe one frame only, so they are cleared as soon as the frame number moves
        // on.
        if (!sameFrame) lastWasPointer = lastWasBack = lastWasClock = lastWasHide = false;
        MatchRecord::Input input;
        input.frame = static_cast<std::int32_t>(frame);
        using Kind = MatchRecord::Input::Kind;
        const std::string_view what = words[1];
        // The three pointer kinds share one flag: "5 tap" with "5 back" is fine, "5 down" with "5
        // up" is refused. A press and release within one frame has to be written as a tap.
        if (what == "tap" || what == "down" || what == "up") {
            if (words.size() != 4 || !ToCoordinate(words[2], input.x) || !ToCoordinate(words[3], input.y))
                return fail(lineNumber, "\"" + std::string(what) + "\" takes X and Y from -10000 to 10000");
            if (lastWasPointer) return fail(lineNumber, "two pointer inputs in frame " + std::to_string(frame));
            input.kind = what == "tap" ? Kind::Tap : what == "down" ? Kind::Down : Kind::Up;
            lastWasPointer = true;
        } else if (what == "back") {
            if (words.size() != 2) return fail(lineNumber, "\"back\" takes no value");
            if (lastWasBack) return fail(lineNumber, "two back keys in frame " + std::to_string(frame));
            input.kind = Kind::Back;
            lastWasBack = true;
        } else if (what == "hide") {
            if (words.size() != 2) return fail(lineNumber, "\"hide\" takes no value");
            if (lastWasHide) return fail(lineNumber, "two hides in frame " + std::to_string(frame));
            input.kind = Kind::Hide;
            lastWasHide = true;
        } else if (what == "clock") {
            if (words.size() != 3 || !ToReading(words[2], input.clock))
                return fail(lineNumber, "\"clock\" takes the clock's reading in seconds, from 0 below 1e9");
            if (lastWasClock) return fail(lineNumber, "two clock lines in frame " + std::to_string(frame));
            input.kind = Kind::Clock;
            lastWasClock = true;
        } else {
            return fail(lineNumber, "unknown input \"" + std::string(what) +
                                        "\"; expected \"tap\", \"down\", \"up\", \"back\", \"hide\" or \"clock\"");
        }
        if (record.inputs.size() >= kMaxRecordInputs)
            return fail(lineNumber, "more than " + std::to_string(kMaxRecordInputs) + " input lines");
        record.inputs.push_back(input);
        // Set only once the line is accepted; the frame order, "end" and rules card tests all rely
        // on it.
        lastFrame = input.frame;
    }
    // Empty text also ends up here, with "record" named as the missing line.
    if (header < kHeaderCount)
        return fail(0, "the record ends before its header line \"" + std::string(kHeaderKeys[header]) + "\"");
    // Text cut off between two lines would otherwise pass as a shorter match.
    if (!ended) return fail(0, "the record has no \"end\" line");
    return record;
}

// Writes the fields in the order the reader demands and checks none of them. The text reads back
// only if the record keeps the reader's limits: ranges, digest form, frame order and one input of
// each sort per frame.
std::string WriteMatchRecord(const MatchRecord& record) {
    std::string out;
    // Only an estimate to save reallocations; longer text still fits, as the string grows.
    out.reserve(160 + record.inputs.size() * 20);
    out += "record " + std::to_string(kRecordVersion) + "\n";
    out += "level " + std::to_string(record.level) + "\n";
    out += "seed " + std::to_string(record.seed) + "\n";
    out += std::string("x2 ") + (record.x2 ? "1" : "0") + "\n";
    out += "extra_seconds " + std::to_string(record.extraSeconds) + "\n";
    out += "levels_digest " + record.levelsDigest + "\n";
    // Left out when false, because the reader accepts no value but 1.
    if (record.rulesCard) out += "rules_card 1\n";
    for (const auto& input : record.inputs) {
        out += std::to_string(input.frame);
        switch (input.kind) {
            case MatchRecord::Input::Kind::Tap:
            case MatchRecord::Input::Kind::Down:
            case MatchRecord::Input::Kind::Up: {
                // The spaces belong to the word, which follows the frame number directly: frame 12
                // gives "12 tap 240 400".
                const char* what = input.kind == MatchRecord::Input::Kind::Tap    ? " tap "
                                   : input.kind == MatchRecord::Input::Kind::Down ? " down "
                                                                                  : " up ";
                out += what + Coordinate(input.x) + " " + Coordinate(input.y) + "\n";
                break;
            }
            case MatchRecord::Input::Kind::Back:
                out += " back\n";
                break;
            case MatchRecord::Input::Kind::Hide:
                out += " hide\n";
                break;
            case MatchRecord::Input::Kind::Clock:
                out += " clock " + Reading(input.clock) + "\n";
                break;
        }
    }
    // Must stay last, since the reader refuses any item after it.
    out += "end " + std::to_string(record.end) + "\n";
    return out;
}

}  // namespace replay
