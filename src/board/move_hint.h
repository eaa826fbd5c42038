// The move hint: when the player has not tapped for a while in a running
// match, the candies of the largest group wiggle until the next tap.
#pragma once

#include <vector>

#include "board/rules.h"
#include "engine/scene.h"

/// Sits on the board controller's object (the board screen's "MainGame"),
/// added before the controller, so that it sees a tap in the frame the
/// controller handles it. It finds the controller itself and does nothing
/// until there is one.
///
/// The idle time counts seconds of scaled time of a running match since the
/// last tap (or since the board was built); a pause stops the count and the
/// wiggle. Once kIdleSeconds have passed, the largest group of three or more
/// of a board at rest wiggles (its candies' pictures turn a few degrees to
/// and fro; the candies themselves, and what a tap picks, stay put) until the
/// next tap, the pause, or the end of the match; while candies fall or leave
/// in a board reset nothing wiggles, and the hint comes back once they rest.
class MoveHint : public platform::Component {
public:
    /// Seconds without a tap before the hint shows.
    static constexpr float kIdleSeconds = 5.0f;
    /// One wiggle: kWiggleSeconds of turning to and fro, kWiggleTurns times,
    /// at most kWiggleDegrees either way, then a rest until the cycle of
    /// kCycleSeconds ends.
    static constexpr float kWiggleSeconds = 0.6f;
    static constexpr float kWiggleTurns = 2.0f;
    static constexpr float kWiggleDegrees = 8.0f;
    static constexpr float kCycleSeconds = 1.5f;

    /// The "move_hint" setting; off, the hint never shows.
    bool on = true;

    void Update() override;

    /// The cells of the group wiggling now, in search order; empty when none.
    const std::vector<board::rules::Cell>& cells() const { return cells_; }
    /// Seconds of the running match since the last tap.
    float idleSeconds() const { return idle_; }

private:
    void Stop();

    float idle_ = 0;
    float phase_ = 0;  // seconds since the wiggle began
    std::vector<board::rules::Cell> cells_;
    std::vector<platform::ObjectRef> pictures_;  // the wiggling candies' picture parts
};
