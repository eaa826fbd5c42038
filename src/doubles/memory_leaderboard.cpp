// The in-memory leaderboard: answers arrive in a later frame, as a service's do.
#include "doubles/memory_leaderboard.h"

namespace platform {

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
