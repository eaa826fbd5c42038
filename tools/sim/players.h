// The simulated players of the balance simulator: how each one picks the
// candy to tap on a settled board, and how long it takes between taps.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "board/rules.h"
#include "platform/random.h"

namespace sim {

enum class PlayerKind {
    Greedy,  ///< always the largest group
    Random,  ///< any legal group, each as likely
    Casual,  ///< one of the three largest groups, and now and then a slip onto any candy
};

/// "greedy", "random", "casual"; nothing for another name.
std::optional<PlayerKind> ParsePlayer(std::string_view name);
std::string_view PlayerName(PlayerKind kind);

/// A group of three or more on a board: its cells in the order the board's
/// search reaches them (the first is where the search began) and its kind.
struct Group {
    std::vector<board::rules::Cell> cells;
    int kind = 0;
    int size() const { return static_cast<int>(cells.size()); }
};

/// Every group of three or more of `grid`, each once, in the order its first
/// cell comes in a scan from the bottom row up, left to right.
std::vector<Group> LegalGroups(const board::rules::KindGrid& grid);

/// The groups a player would consider, best first: groups of a kind in
/// `wanted` (the kinds a collection mission still needs) before the others,
/// then larger before smaller, then scan order. `wanted` is empty for a score
/// mission, which ranks by size alone.
std::vector<Group> RankGroups(const board::rules::KindGrid& grid, const std::vector<int>& wanted);

/// How often a casual player's tap lands on an arbitrary candy instead of the
/// group it meant (a refused tap when that candy's group is too small).
inline constexpr float kCasualSlipRate = 0.12f;
/// Seconds between one tap and the next: drawn from this range, and never
/// before the falls of the last removal have settled.
inline constexpr float kFastestTapSeconds = 0.4f;
inline constexpr float kSlowestTapSeconds = 1.2f;

/// The cell a player taps on a settled board, or nothing when the board has
/// no candy. Draws from `random` only as the player kind needs.
std::optional<board::rules::Cell> ChooseTap(PlayerKind kind, const board::rules::KindGrid& grid,
                                            const std::vector<int>& wanted, platform::Random& random);

/// Seconds the player waits after a tap before the next one (human pace).
float NextTapDelay(platform::Random& random);

}  // namespace sim
