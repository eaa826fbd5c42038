// One simulated match: a level played on the real board screen by a simulated
// player, logic only (replay::LogicMatch: no renderer, tracked audio, memory
// store), at fixed 1/60 s frame steps, so falls, removal delays and the clock
// run exactly as in the game.
#pragma once

#include <cstdint>

#include "replay/logic_match.h"
#include "replay/match_record.h"
#include "sim/players.h"
#include "state/level_def.h"

namespace sim {

using replay::Boosters;

struct MatchSetup {
    LevelDef level;
    PlayerKind player = PlayerKind::Casual;
    /// Seeds the game's random source (the candies) and, apart from it, the player.
    std::uint64_t seed = 1;
    Boosters boosters{};
};

struct MatchResult {
    /// The results panel showed the level completed.
    bool won = false;
    /// The score the results panel judged: GameData::Score with the points
    /// the score ticker had not shown yet.
    std::int32_t score = 0;
    /// The collected counts of the first and second target kind.
    std::int32_t collected[2] = {0, 0};
    /// Seconds from the board's first frame to the first frame at which the
    /// mission was met (points earned, counts collected); below 0 when never.
    float secondsToTarget = -1;
    /// Taps made, and of those the ones the board refused (a group under three).
    std::int32_t taps = 0;
    std::int32_t refused = 0;
    /// Frame steps the whole run took, countdown and results panel included.
    std::int32_t frames = 0;
};

/// Plays one match from the board screen's opening to the results panel's
/// verdict. Uses the process-wide game state (GameData and the board's static
/// values), so only one match may run at a time in a process.
MatchResult PlayMatch(const MatchSetup& setup);

/// A ticketed match as the game would record it: `player` taps a settled
/// board at most every `tapEvery` frame steps (never when 0), choosing with
/// `chooser`; its record names `levelsDigest`.
struct RecordedMatch {
    replay::MatchRecord record;
    std::int32_t score = 0;
    bool completed = false;
};
RecordedMatch PlayTicket(const LevelDef& level, std::uint32_t seed, const std::string& levelsDigest, PlayerKind player,
                         std::int32_t tapEvery, platform::Random& chooser);

/// The seed of run `run` of level `level` under a base seed: the same
/// whatever else a simulation runs, and in whatever order.
std::uint64_t MatchSeed(std::uint64_t baseSeed, int level, int run);

}  // namespace sim
