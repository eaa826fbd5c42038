// Pointer and key events mapped into reference pixels.
#include "backends/sdl/sdl_input.h"

namespace platform {

// Applies one SDL event to the frame's Input and returns false only for a quit event or the
// window's close. Mouse and touch positions both pass through the letterbox, from different units.
// Presses, releases, keys and `hidden` are only ever set here, never cleared, while pointerHeld
// follows press and release. Between events the object remembers when focus came and which finger
// drives the pointer.
bool SdlInput::Handle(const SDL_Event& e, Input& input, const Geometry& g) {
    // Window coordinates become output pixels first: at 2 pixels per point, x = 100 is output
    // pixel 200 before the letterbox maps it.
    auto fromWindow = [&](float x, float y) {
        return g.box.ToReference({x * g.pixelsPerPointX, y * g.pixelsPerPointY});
    };
    // Touch positions come as fractions of the window, so 0.5 on an output 480 wide is pixel 240.
    auto fromTouch = [&](float fx, float fy) { return g.box.ToReference({fx * g.outputW, fy * g.outputH}); };
    switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focusAt_ = e.window.timestamp;
            // Minimised, or (in the browser) the page's tab hidden.
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN)
                input.hidden = true;
            return e.window.event != SDL_WINDOWEVENT_CLOSE;
        case SDL_KEYDOWN:
            // On focus SDL reports the keys the keyboard holds as presses
            // (X11 does so for a window that has just been mapped): only a
            // key pressed after that is the player's back key.
            if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) &&
                SDL_TICKS_PASSED(e.key.timestamp, focusAt_ + kFocusSettleMs)) {
                // With focus gained at 1000 ms, Escape at 1100 is dropped and at 1150 it counts.
                input.backPressed = true;
            }
            // Repeats count here, so holding Backspace goes on erasing, while Enter below needs a
            // fresh press.
            if (input.wantsText && e.key.keysym.sym == SDLK_BACKSPACE) input.erasePressed = true;
            if (input.wantsText && !e.key.repeat &&
                (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER))
                input.enterPressed = true;
            return true;
        case SDL_TEXTINPUT:
            // The limit is in bytes and tested before appending, so an event's text is taken whole
            // or not at all, and the last one may pass 256.
            if (input.wantsText && input.text.size() < 256) input.text += e.text.text;
            return true;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
            input.pointerPosition = fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            input.pointerDown = true;
            input.pointerHeld = true;
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
            input.pointerPosition = fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            input.pointerUp = true;
            input.pointerHeld = false;
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            input.pointerPosition = fromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            return true;
        case SDL_MOUSEWHEEL: {
            // Falls back to whole notches when the precise value is zero.
            const float notches = e.wheel.preciseY != 0 ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
            // A flipped wheel reports the opposite sign, so it is negated; events within one Input
            // add up.
            input.wheel += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -notches : notches;
            return true;
        }
        case SDL_FINGERDOWN:
            if (fingerDown_) return true;  // a second finger does not move the pointer
            fingerDown_ = true;
            finger_ = e.tfinger.fingerId;
            input.pointerPosition = fromTouch(e.tfinger.x, e.tfinger.y);
            input.pointerDown = true;
            input.pointerHeld = true;
            return true;
        case SDL_FINGERMOTION:
            if (fingerDown_ && e.tfinger.fingerId == finger_)
                input.pointerPosition = fromTouch(e.tfinger.x, e.tfinger.y);
            return true;
        case SDL_FINGERUP:
            // Lifting any other finger leaves the pointer held.
            if (!fingerDown_ || e.tfinger.fingerId != finger_) return true;
            // From here the next finger to touch down can take the pointer; one already resting on
            // the screen cannot, since its motion alone is ignored.
            fingerDown_ = false;
            input.pointerPosition = fromTouch(e.tfinger.x, e.tfinger.y);
            input.pointerUp = true;
            input.pointerHeld = false;
            return true;
        default:
            return true;
    }
}

}  // namespace platform
