// The match record: one match's boosters, seed and input by frame, as text;
// what the game sends with a result and what a replay plays.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace replay {

/// The text form, one item a line; `#` starts a comment, blank lines are
/// ignored, a line may end in "\r\n". The header first, each key once, in
/// this order:
///   record 1              format version
///   level N               the level played (1 and up)
///   seed S                the ticket's seed (0 to 2^32-1): the board's random source
///   x2 0|1                double score bought
///   extra_seconds N       extra time bought (0 for none)
///   levels_digest HEX     SHA-256 of the level set the ticket was issued on (64 hex digits)
/// and, when the rules card opened by itself at the start (the player's first
/// match; the countdown waits under it until a tap closes it):
///   rules_card 1
/// then the input, frames in increasing order (one pointer line and one back
/// key, one hide and one clock line at most a frame):
///   F tap X Y             a press and release at X, Y of the 480x800 reference
///                         frame (origin top left) in one frame step; a finger
///                         may be beyond the frame's edges (a screen taller or
///                         wider than the frame shows its backdrop there)
///   F down X Y            the finger comes down at X, Y (the board takes a tap here)
///   F up X Y              ... and lifts at X, Y (a button presses here)
///   F back                the back key
///   F hide                the window minimised or the page hidden (a running match pauses)
///   F clock S             in this frame step the local clock reads S (seconds,
///                         its exact reading; never less than in the step before)
/// and last `end F`, the frame at which the results panel judged.
///
/// The match clock counts the local clock's seconds, so a record carries the
/// clock as input: a clock line at the board screen's first frame, and
/// another wherever the clock moved by more than the game stepped (a
/// full-screen advert held the game while the clock ran on).
///
/// F counts frame steps from the board screen's first (0): the step after the
/// board screen was loaded, the one in which the match start begins. Only
/// steps the game took part in count (Engine::gameSteps(): a frame a
/// full-screen advert held is not one), so the board alone, replayed without
/// adverts, steps the same frames.
struct MatchRecord {
    struct Input {
        enum class Kind { Tap, Back, Down, Up, Clock, Hide };
        std::int32_t frame = 0;
        Kind kind = Kind::Tap;
        float x = 0, y = 0;  ///< reference pixels (Tap, Down, Up)
        double clock = 0;    ///< the clock's reading (Clock)
        friend bool operator==(const Input&, const Input&) = default;
    };

    std::int32_t level = 0;
    std::uint32_t seed = 0;
    bool x2 = false;
    std::int32_t extraSeconds = 0;
    std::string levelsDigest;  ///< lower-case hex
    bool rulesCard = false;
    std::vector<Input> inputs;
    std::int32_t end = 0;

    friend bool operator==(const MatchRecord&, const MatchRecord&) = default;
};

/// The format version this reader reads and the writer writes.
inline constexpr int kRecordVersion = 1;
/// Limits of a record: its text, its frames (20 minutes: a ticket lives 15,
/// and a paused match may outlast its clock), its input lines.
inline constexpr std::size_t kMaxRecordBytes = 1 << 20;
inline constexpr std::int32_t kMaxRecordFrames = 20 * 60 * 60;
inline constexpr std::size_t kMaxRecordInputs = 30000;
/// A coordinate is at most this far from the frame's origin, either way.
inline constexpr float kMaxCoordinate = 10000;
/// A clock reading is below this (some 31 years of play in one run).
inline constexpr double kMaxClockReading = 1e9;

/// Reads a record. On failure returns nothing and stores in `error` one
/// sentence naming the line and what is wrong, e.g.
///   line 9: frame 120 comes after frame 130; input must be in frame order
std::optional<MatchRecord> ReadMatchRecord(std::string_view text, std::string* error);

/// The record's text; ReadMatchRecord reads it back to an equal record
/// (coordinates are written with enough digits to come back exactly).
std::string WriteMatchRecord(const MatchRecord& record);

}  // namespace replay
