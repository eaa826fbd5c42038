// The leaderboard control: signs the player in and reports the highest completed level.
#pragma once

#include <string>

#include "engine/scene.h"

/// Bound to a leaderboard button by the screen.
class MyBoard : public platform::Component {
public:
    /// The identifier a build has before its settings name the board.
    static constexpr const char* kPlaceholder = "LEADERBOARD_ID";

    /// The board reported to; the screen sets it from the settings.
    std::string leaderboard = kPlaceholder;

    /// Asks the leaderboard service to sign the local player in (its answer
    /// only writes a log line) and, if the player is signed in already,
    /// reports PrefsControll::GetBest() as the score on `leaderboard`. A
    /// player not yet signed in is reported by a later press.
    void UpLeaderBoad();
};
