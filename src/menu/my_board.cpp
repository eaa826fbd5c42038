// Sign-in and the report of the highest completed level.
#include "menu/my_board.h"

#include <cstdint>

#include "engine/services.h"
#include "platform/leaderboard.h"
#include "state/prefs_controll.h"

void MyBoard::UpLeaderBoad() {
    platform::Services& s = services();
    platform::Leaderboard& board = *s.leaderboard;
    // The answer may come after this screen is gone: it reaches only the
    // log, which lives as long as the services.
    platform::Log& log = s.log;
    board.Authenticate([&log](bool success) {
        log.Write(success ? "You've successfully logged in" : "Login failed for some reason");
    });
    if (!board.IsAuthenticated()) return;
    board.ReportScore(static_cast<std::int64_t>(PrefsControll::GetBest()), leaderboard, [](bool) {});
}
