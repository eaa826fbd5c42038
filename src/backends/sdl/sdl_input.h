// SDL events to the frame's pointer and keys, through the letterbox.
#pragma once

#include <SDL.h>

#include "backends/sdl/letterbox.h"
#include "engine/input.h"
#include "platform/math.h"

namespace platform {

/// Maps mouse, touch and key events into Input. Positions land in reference
/// pixels (origin top left of the 480x800 frame); a touch drives the pointer
/// with its first finger only, and the mouse events SDL makes up from touches
/// are ignored, so one touch is one press. A window minimised or hidden (a
/// page's tab hidden) sets `hidden`.
class SdlInput {
public:
    /// How window coordinates relate to the output.
    struct Geometry {
        Letterbox box;              ///< the frame in output pixels
        float pixelsPerPointX = 1;  ///< output pixels per window coordinate
        float pixelsPerPointY = 1;
        int outputW = kReferenceFrame.width;  ///< output pixels, for normalised touch positions
        int outputH = kReferenceFrame.height;
    };

    /// Applies one event to `input`. Returns false when the event asks the
    /// program to quit (the window's close button).
    bool Handle(const SDL_Event& event, Input& input, const Geometry& geometry);

    /// A back-key press this soon after the window got the keyboard (or
    /// after the input began) is the keyboard's state handed over with the
    /// focus, which SDL replays as presses, not a key the player pressed.
    static constexpr Uint32 kFocusSettleMs = 150;

private:
    Uint32 focusAt_ = SDL_GetTicks();
    SDL_FingerID finger_ = 0;
    bool fingerDown_ = false;
};

}  // namespace platform
