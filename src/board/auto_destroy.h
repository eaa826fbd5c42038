// AutoDestroy removes a removal effect shortly after it is made; Bong fades
// out and removes a short-lived copy of the loading indicator.
#pragma once

#include "engine/drawing.h"
#include "engine/scene.h"

/// Destroys its own scene object `timeDes` seconds of scaled time after its
/// first frame (0.3 seconds when `timeDes` is exactly 0).
class AutoDestroy : public platform::Component {
public:
    /// Seconds of scaled time before the object is removed; 0 means 0.3.
    float timeDes = 0;

    void Start() override;
};

/// Fades the picture drawer of its own object out over one second of scaled
/// time (alpha down by the frame time at each frame step) and destroys the
/// object after that second.
class Bong : public platform::Component {
public:
    void Start() override;
    void Update() override;

    /// The picture drawer being faded (borrowed; null until the first frame
    /// or when the object has none).
    platform::PictureDrawer* spriteRenderer() const { return spriteRenderer_; }

private:
    platform::PictureDrawer* spriteRenderer_ = nullptr;
};
