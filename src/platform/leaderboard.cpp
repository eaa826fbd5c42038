// The in-memory leaderboard table (kept by the backends that store one).
#include "platform/leaderboard.h"

#include <algorithm>
#include <iterator>

namespace platform {

// Each board holds its entries twice: a map by player owns them, and a set in report order points
// at the map's keys. Record and Put both write through Set, which updates the two together and
// advances the revision. Entries walks the set and looks each player up in the map.
void LeaderboardTable::Set(std::string_view board, const std::string& player, std::int64_t score, std::int64_t at) {
    auto b = boards_.find(board);
    if (b == boards_.end()) b = boards_.emplace(std::string(board), Board{}).first;
    Board& entries = b->second;
    auto [it, added] = entries.byPlayer.try_emplace(player, LeaderboardEntry{player, score, at});
    if (!added) {
        // Erased under the old time, before the entry changes; afterwards the set could not find
        // it and would list the player twice.
        entries.byTime.erase(Place{it->second.reportedAt, &it->first});
        it->second.score = score;
        it->second.reportedAt = at;
    }
    entries.byTime.insert(Place{at, &it->first});
    ++revision_;
}

void LeaderboardTable::Record(std::string_view board, const std::string& player, std::int64_t score, std::int64_t at) {
    const LeaderboardEntry* known = Find(board, player);
    // With 50 stored, a report of 30 keeps 50 but still takes the new time.
    Set(board, player, known ? std::max(known->score, score) : score, at);
}

void LeaderboardTable::Put(std::string_view board, LeaderboardEntry entry) {
    Set(board, entry.player, entry.score, entry.reportedAt);
}

std::vector<LeaderboardEntry> LeaderboardTable::Entries(std::string_view board, std::size_t first,
                                                        std::size_t count) const {
    std::vector<LeaderboardEntry> out;
    auto found = boards_.find(board);
    if (found == boards_.end()) return out;
    const Board& entries = found->second;
    // Also keeps the subtraction below from wrapping: 10 entries from 8 leave 2.
    if (first >= entries.byTime.size()) return out;
    out.reserve(std::min(count, entries.byTime.size() - first));
    auto place = std::next(entries.byTime.begin(), static_cast<std::ptrdiff_t>(first));
    for (; place != entries.byTime.end() && out.size() < count; ++place)
        out.push_back(entries.byPlayer.find(*place->player)->second);
    return out;
}

const LeaderboardEntry* LeaderboardTable::Find(std::string_view board, std::string_view player) const {
    auto b = boards_.find(board);
    if (b == boards_.end()) return nullptr;
    auto e = b->second.byPlayer.find(player);
    // Points into the table, so a later Set for this player changes what the caller sees.
    return e == b->second.byPlayer.end() ? nullptr : &e->second;
}

}  // namespace platform
