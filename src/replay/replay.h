// A result checked by playing it again: a match record replayed on the board
// alone, from the ticket's seed, to the results panel's own verdict.
#pragma once

#include <cstdint>
#include <string>

#include "replay/match_record.h"
#include "state/level_def.h"

namespace replay {

/// The extra seconds the shop's time boosters add (0: none bought).
inline constexpr std::int32_t kShopExtraSeconds[] = {0, 10, 20};
/// The fewest frame steps between two taps: 20 taps a second is beyond a
/// finger on a phone (the board itself takes a tap at most every 0.15 s
/// after a removal, but refused taps may come faster).
inline constexpr std::int32_t kMinFramesBetweenTaps = 3;

struct ReplayResult {
    /// Empty when the record replayed; otherwise why it is refused, one
    /// sentence (the match's score and verdict then mean nothing).
    std::string refusal;
    std::int32_t score = 0;
    bool completed = false;
    /// Frame steps run (the verdict's frame + 1 when it replayed).
    std::int32_t frames = 0;

    bool replayed() const { return refusal.empty(); }
};

/// Plays `record` on `level` (the level as the replaying side's level set
/// defines it) and returns the results panel's verdict. Refused, without a
/// verdict: a record of another level, boosters the shop does not sell,
/// taps closer together than kMinFramesBetweenTaps, a match not judged at
/// the record's end frame (judged earlier or later: the record is not of
/// this match, or its seed is foreign), a match left before its verdict.
/// Uses the process-wide game state, like LogicMatch.
ReplayResult Replay(const MatchRecord& record, const LevelDef& level);

}  // namespace replay
