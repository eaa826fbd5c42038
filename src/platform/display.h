// The screen: its size, resolution requests and captures of finished frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

/// 24-bit RGB pixels, rows top to bottom, no padding, no alpha.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  ///< width * height * 3 bytes
};

class Display {
public:
    virtual ~Display() = default;
    /// Drawable size in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
    /// Asks for a screen resolution in pixels. A window is resized to it; a
    /// full-screen request on a desktop leaves the window as it is (the
    /// picture keeps its letterboxed reference frame, the desktop's video mode
    /// never changes). Backends that cannot resize ignore it.
    virtual void RequestResolution(int width, int height, bool fullscreen) = 0;
    /// The last finished frame, at the drawable size. Call from a routine
    /// waiting for the end of the frame.
    virtual RgbImage Capture() = 0;
};

}  // namespace platform
