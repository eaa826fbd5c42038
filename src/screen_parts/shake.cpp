// A short side-to-side shake of a screen element.
#include "screen_parts/shake.h"

#include <cmath>
#include <numbers>

#include "engine/services.h"

void Shake::Play() {
    if (left_ <= 0) restX_ = object().localPosition.x;
    left_ = kSeconds;
}

void Shake::Update() {
    if (left_ <= 0) return;
    left_ -= services().time.deltaTime();
    if (left_ <= 0) {
        object().localPosition.x = restX_;
        return;
    }
    // Four swings, each smaller than the last.
    const float t = (kSeconds - left_) / kSeconds;
    object().localPosition.x = restX_ + kReach * (1 - t) * std::sin(t * 8 * std::numbers::pi_v<float>);
}
