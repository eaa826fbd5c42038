// The simulated players.
#include "sim/players.h"

#include <algorithm>

namespace sim {

using board::rules::Cell;
using board::rules::KindGrid;

namespace {

// The one place that ties kinds to names; ParsePlayer and PlayerName both read it, so a new kind
// needs a row here and a case in ChooseTap.
constexpr struct {
    PlayerKind kind;
    std::string_view name;
} kPlayers[] = {{PlayerKind::Greedy, "greedy"}, {PlayerKind::Random, "random"}, {PlayerKind::Casual, "casual"}};

bool Wanted(const std::vector<int>& wanted, int kind) {
    return std::find(wanted.begin(), wanted.end(), kind) != wanted.end();
}

}  // namespace

// The match is exact and case counts: "Greedy" gives nothing.
std::optional<PlayerKind> ParsePlayer(std::string_view name) {
    for (const auto& p : kPlayers)
        if (p.name == name) return p.kind;
    return std::nullopt;
}

std::string_view PlayerName(PlayerKind kind) {
    for (const auto& p : kPlayers)
        if (p.kind == kind) return p.name;
    return "?";
}

std::vector<Group> LegalGroups(const KindGrid& grid) {
    std::vector<Group> groups;
    // One set of marks serves all the searches, so a group already found is not reported again
    // from another of its cells.
    board::rules::Marks marks(grid.cells.size(), 0);
    for (int r = 0; r < grid.rows; ++r) {
        for (int c = 0; c < grid.columns; ++c) {
            if (grid.at(r, c) == KindGrid::kEmpty) continue;
            std::vector<Cell> cells = board::rules::FindGroup(grid, {r, c}, marks);
            if (cells.size() >= 3) groups.push_back({std::move(cells), grid.at(r, c)});
        }
    }
    return groups;
}

std::vector<Group> RankGroups(const KindGrid& grid, const std::vector<int>& wanted) {
    std::vector<Group> groups = LegalGroups(grid);
    // The sort must be stable: groups equal in both tests keep their scan order, which keeps a
    // seeded run repeatable. With kind 4 wanted, a group of 3 of that kind ranks above a group of
    // 8 of another.
    std::stable_sort(groups.begin(), groups.end(), [&](const Group& a, const Group& b) {
        const bool aw = Wanted(wanted, a.kind), bw = Wanted(wanted, b.kind);
        if (aw != bw) return aw;
        return a.size() > b.size();
    });
    return groups;
}

std::optional<Cell> ChooseTap(PlayerKind kind, const KindGrid& grid, const std::vector<int>& wanted,
                              platform::Random& random) {
    std::vector<Cell> candies;
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.columns; ++c)
            if (grid.at(r, c) != KindGrid::kEmpty) candies.push_back({r, c});
    // Leaves before any draw, so the random ranges below are never empty.
    if (candies.empty()) return std::nullopt;
    auto anyCandy = [&] {
        return candies[static_cast<std::size_t>(random.Range(0, static_cast<int>(candies.size())))];
    };

    switch (kind) {
        // Draws nothing from random. Without a legal group it taps the first candy in scan order,
        // a tap that removes nothing.
        case PlayerKind::Greedy: {
            std::vector<Group> ranked = RankGroups(grid, wanted);
            return ranked.empty() ? candies.front() : ranked.front().cells.front();
        }
        case PlayerKind::Random: {
            std::vector<Group> groups = LegalGroups(grid);
            if (groups.empty()) return anyCandy();
            return groups[static_cast<std::size_t>(random.Range(0, static_cast<int>(groups.size())))].cells.front();
        }
        case PlayerKind::Casual: {
            // The slip is drawn first, on every tap, so about 12 taps in 100 ignore the ranking.
            if (random.Range(0.0f, 1.0f) < kCasualSlipRate) return anyCandy();
            std::vector<Group> ranked = RankGroups(grid, wanted);
            if (ranked.empty()) return anyCandy();
            // Fewer than three groups narrow the draw: with two, the index is 0 or 1.
            const int choices = std::min(3, static_cast<int>(ranked.size()));
            return ranked[static_cast<std::size_t>(random.Range(0, choices))].cells.front();
        }
    }
    // Reached only by a value outside the enumeration, since each case above returns.
    return std::nullopt;
}

float NextTapDelay(platform::Random& random) { return random.Range(kFastestTapSeconds, kSlowestTapSeconds); }

}  // namespace sim
