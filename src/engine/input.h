// The pointer and keys of one frame, filled in by the backend.
#pragma once

#include <string>

#include "platform/math.h"

namespace platform {

/// Input of the current frame. Positions are in reference pixels of the
/// 480x800 frame, origin top left, y downward (as a player points).
struct Input {
    Vec2 pointerPosition;
    bool pointerDown = false;  ///< pressed in this frame
    bool pointerUp = false;    ///< released in this frame
    bool pointerHeld = false;  ///< held down at the end of this frame
    bool backPressed = false;  ///< Escape, or the Android back key, this frame
    /// The window was minimised or the page hidden this frame: the player
    /// looked away, so a running match pauses.
    bool hidden = false;
    /// The press of this frame went down on a screen element that takes the
    /// pointer (a button, or an image that blocks it): the world below it
    /// does not get that press. Set by the engine's screen-element input.
    bool pointerOnElement = false;
    /// Wheel notches turned this frame at the pointer: positive away from the
    /// player (the content under the pointer moves down, showing what is above).
    float wheel = 0;

    /// Typed text. A text entry of the game's calls WantText() in each frame
    /// step it has the focus; from the end of that frame `wantsText` holds,
    /// the backend opens the device's keyboard and its input method and fills
    /// the fields below, until a frame passes without the call.
    bool wantsText = false;
    void WantText() { wantTextNext_ = true; }
    std::string text;           ///< text typed this frame, UTF-8
    bool erasePressed = false;  ///< Backspace this frame
    bool enterPressed = false;  ///< Enter (the keyboard's done key) this frame

    /// Clears the edge flags; the engine calls it once at the end of each frame.
    void EndFrame() {
        pointerDown = false;
        pointerUp = false;
        backPressed = false;
        hidden = false;
        pointerOnElement = false;
        wheel = 0;
        text.clear();
        erasePressed = false;
        enterPressed = false;
        wantsText = wantTextNext_;
        wantTextNext_ = false;
    }

private:
    bool wantTextNext_ = false;
};

}  // namespace platform
