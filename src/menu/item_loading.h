// One piece of the loading indicator: circles a point below it and drops fading copies.
#pragma once

#include "engine/drawing.h"
#include "engine/resources.h"
#include "engine/scene.h"

/// Sits on a world object with a PictureDrawer. Turns 5 degrees clockwise
/// per frame step (not scaled by the frame time) about a point 0.2 world units
/// below where it started, and every 0.1 seconds of scaled time (plus one
/// frame step) drops a top-level copy of itself that fades out with Bong.
class ItemLoading : public platform::Component {
public:
    void Start() override;
    void Update() override;

    /// Centre of the circle, in world units (tests).
    platform::Vec3 centre() const { return target; }

private:
    float timer = 0;           ///< seconds of scaled time until the next copy
    platform::Picture sprite;  ///< the piece's own picture, given to each copy
    platform::Vec3 target;     ///< centre of the circle, world units
    platform::PictureDrawer* drawer_ = nullptr;
};
