// The in-memory leaderboard table and the memory-only leaderboard.
#include "platform/leaderboard.h"

#include <algorithm>

namespace platform {

// Keeps one entry per player on each board, behind a sign-in that decides whether a report is
// stored. ReportScore writes the table at once, but only after an Authenticate answer has set
// signedIn_; both pass their outcome to the caller through completions_. Entries returns sorted
// copies, while Find points into the table itself.
void LeaderboardTable::Record(std::string_view board, const std::string& player, std::int64_t score,
                              std::int64_t at) {
    auto b = boards_.find(board);
    if (b == boards_.end()) b = boards_.emplace(std::string(board), decltype(b->second){}).first;
    // An existing entry is left untouched here: 50 at time 1, then 30 at time 2, ends as score 50,
    // reportedAt 2.
    auto [it, added] = b->second.try_emplace(player, LeaderboardEntry{player, score, at});
    if (added) return;
    it->second.score = std::max(it->second.score, score);
    it->second.reportedAt = at;
}

void LeaderboardTable::Put(std::string board, LeaderboardEntry entry) {
    // Copied first, because the next statement moves entry away while still needing the name as
    // key.
    std::string player = entry.player;
    boards_[std::move(board)][std::move(player)] = std::move(entry);
}

std::vector<LeaderboardEntry> LeaderboardTable::Entries(std::string_view board) const {
    std::vector<LeaderboardEntry> out;
    auto found = boards_.find(board);
    if (found == boards_.end()) return out;
    for (const auto& [player, entry] : found->second) out.push_back(entry);
    // The map yields players by name, and a stable sort keeps that order among equal times.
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

void MemoryLeaderboard::Authenticate(Completion done) {
    ++authenticateCalls_;
    // Signed in only once the answer arrives, as with a real service.
    completions_.Post([this, done = std::move(done), ok = !player_.empty()] {
        signedIn_ = signedIn_ || ok;
        if (done) done(ok);
    });
}

void MemoryLeaderboard::ReportScore(std::int64_t score, std::string_view board, Completion done) {
    ++reportCalls_;
    // Read now, not in the completion: a report made before the sign-in answer runs gets false.
    const bool ok = signedIn_;
    if (ok) {
        table_.Record(board, player_, score, now_());
        last_ = score;
    }
    completions_.Post([done = std::move(done), ok] {
        if (done) done(ok);
    });
}

}  // namespace platform
