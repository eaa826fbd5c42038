// Small components that scenes carry: a resolution request, a link button,
// a spinning decoration and a holder of one reference.
#pragma once

#include <string>

#include "engine/scene.h"

/// Before its first frame, asks the display for the reference frame's size,
/// full screen (Display::RequestResolution: a desktop window stays as the
/// player has it, showing the letterboxed reference frame).
class FixScreen : public platform::Component {
public:
    void Start() override;
};

/// A press handler that opens a video channel's page with the device's
/// browser (Services::urls), then writes the log line "is this working?". The
/// address is a setting; the opener refuses anything but a web address, and
/// the outcome is not reported.
class YtChannelBtn : public platform::Component {
public:
    std::string YoutubeLink;  ///< the channel's address

    void YoutubeBtn();
};

/// Turns its object every frame step by the rule the spinning decorations
/// have always had: read the world orientation as a quaternion (x, y, z, w)
/// and turn about the object's own axes by x, y and z + `speed` degrees. For
/// a flat decoration at angle θ that adds speed + sin(θ/2) degrees per frame
/// step: 2 at 0, 3 at 180, 1 at 540 with the default speed. The turn is per
/// frame step, whatever the frame time or time scale, so it spins on while
/// the game is paused.
class RayRotation : public platform::Component {
public:
    float speed = 2;  ///< degrees added per frame step

    void Update() override;

    /// The degrees one frame step adds to a flat decoration at `degrees`.
    static float TurnAt(float degrees, float speed);
};

/// Carries one reference set in the scene; nothing reads it.
class TestMatrix : public platform::Component {
public:
    platform::SceneObject* x = nullptr;
};
