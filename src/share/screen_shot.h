// The capture button: takes the finished frame, shows it on a panel, offers share and cancel.
#pragma once

#include <cstdint>

#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "platform/display.h"
#include "platform/math.h"

/// Sits on a capture button. A press captures the frame as drawn into
/// GameData::ScreenShot and shows it on `panelScreenshot`; one second of
/// scaled time later the share and cancel buttons appear. Both close the
/// panel and keep the capture. Share hands the picture to the player's own
/// pictures (Services::photos), which encode and write it off the frame loop,
/// and names it in a toast when it is there; nothing leaves the device. Every reference is set when the screen is built
/// (same screen, not owned); the panel and both buttons start hidden.
class ScreenShot : public platform::Component {
public:
    platform::SceneObject* panelScreenshot = nullptr;  ///< the panel showing the capture
    platform::TextureElement* img = nullptr;           ///< the capture on the panel
    platform::Button* facebookShare = nullptr;         ///< share
    platform::Button* cancel = nullptr;                ///< cancel
    /// The capture area in screen pixels: (0, 0, width, height).
    platform::Rect rect;
    /// Size of a capture in pixels; 0 takes the screen's size when the
    /// component is created.
    std::int32_t width = 0;
    std::int32_t height = 0;

    void OnCreate() override;
    void Start() override;

    // Press handlers; Start registers them.
    void OnClick();
    void ShareScreenShotToFacebook();
    void Cancel();
    /// Hides share, then cancel, then the panel.
    void callcancel();

    /// The finished `frame` as a capture of `width` x `height`: the frame
    /// itself when the sizes agree; after the screen changed size, the whole
    /// frame resampled to the capture's size, so nothing is cut off.
    static platform::RgbImage Fit(const platform::RgbImage& frame, int width, int height);

private:
    void PlayClick();
    static platform::Routine TakeScreenshot(ScreenShot* self);
    static platform::Routine showButton(ScreenShot* self);
};
