// The move hint.
#include "board/move_hint.h"

#include <cmath>
#include <numbers>

#include "board/game_controll.h"
#include "board/keo.h"
#include "engine/services.h"

void MoveHint::Stop() {
    for (platform::ObjectRef& ref : pictures_)
        if (platform::SceneObject* picture = ref.get()) picture->localRotation = 0;
    pictures_.clear();
    cells_.clear();
    phase_ = 0;
}

void MoveHint::Update() {
    GameControll* board = object().GetComponent<GameControll>();
    if (!board || !on || GameControll::isGameOver || GameControll::isPause) {
        Stop();
        return;
    }
    if (services().input.pointerDown) {
        idle_ = 0;
        Stop();
        return;
    }
    const float dt = services().time.deltaTime();
    idle_ += dt;
    if (idle_ < kIdleSeconds) return;

    // Only a board at rest shows a move: nothing wiggles while candies fall.
    const std::optional<board::rules::KindGrid> kinds = board->SettledKinds();
    if (!kinds) {
        Stop();
        return;
    }
    if (cells_.empty()) {
        cells_ = board::rules::LargestGroup(*kinds);
        for (board::rules::Cell cell : cells_) {
            Keo* keo = board->cell(cell.row, cell.column)->GetComponent<Keo>();
            pictures_.emplace_back(keo->drawer() ? &keo->drawer()->object() : nullptr);
        }
        if (cells_.empty()) return;  // no move: the board is about to be reset
    }
    phase_ += dt;
    const float t = std::fmod(phase_, kCycleSeconds);
    float angle = 0;
    if (t < kWiggleSeconds) {
        const float pi = std::numbers::pi_v<float>;
        // Turns to and fro, easing in and out of each wiggle.
        angle =
            kWiggleDegrees * std::sin(pi * t / kWiggleSeconds) * std::sin(2 * pi * kWiggleTurns * t / kWiggleSeconds);
    }
    for (platform::ObjectRef& ref : pictures_)
        if (platform::SceneObject* picture = ref.get()) picture->localRotation = angle;
}
