// A short side-to-side shake of a screen element: "no" without words.
#pragma once

#include "engine/scene.h"

/// Shakes its object about where it stands: a few swings that die away over
/// kSeconds of scaled time, then the object is back exactly where it was.
class Shake : public platform::Component {
public:
    static constexpr float kSeconds = 0.4f;
    static constexpr float kReach = 8;  ///< reference pixels of the first swing

    /// Starts the shake (again from the start when one runs).
    void Play();
    void Update() override;
    bool playing() const { return left_ > 0; }

private:
    float left_ = 0;
    float restX_ = 0;
};
