// The in-memory leaderboard table (kept by the backends that store one).
#include "platform/leaderboard.h"

#include <algorithm>

namespace platform {

void LeaderboardTable::Record(std::string_view board, const std::string& player, std::int64_t score, std::int64_t at) {
    auto b = boards_.find(board);
    if (b == boards_.end()) b = boards_.emplace(std::string(board), decltype(b->second){}).first;
    auto [it, added] = b->second.try_emplace(player, LeaderboardEntry{player, score, at});
    if (added) return;
    it->second.score = std::max(it->second.score, score);
    it->second.reportedAt = at;
}

void LeaderboardTable::Put(std::string board, LeaderboardEntry entry) {
    std::string player = entry.player;
    boards_[std::move(board)][std::move(player)] = std::move(entry);
}

std::vector<LeaderboardEntry> LeaderboardTable::Entries(std::string_view board) const {
    std::vector<LeaderboardEntry> out;
    auto found = boards_.find(board);
    if (found == boards_.end()) return out;
    for (const auto& [player, entry] : found->second) out.push_back(entry);
    std::stable_sort(out.begin(), out.end(),
                     [](const LeaderboardEntry& a, const LeaderboardEntry& b) { return a.reportedAt > b.reportedAt; });
    return out;
}

const LeaderboardEntry* LeaderboardTable::Find(std::string_view board, std::string_view player) const {
    auto b = boards_.find(board);
    if (b == boards_.end()) return nullptr;
    auto e = b->second.find(player);
    return e == b->second.end() ? nullptr : &e->second;
}

}  // namespace platform
