// A small PNG file in memory, written by the window backend's PNG encoder
// (tests that serve images).
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "backends/sdl/sdl_backend.h"
#include "platform/display.h"

namespace test_support {

/// A `w` x `h` PNG filled with one opaque colour.
inline std::string PngBytes(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    platform::RgbImage image{w, h, {}};
    for (std::size_t i = 0; i < static_cast<std::size_t>(w * h); ++i)
        image.pixels.insert(image.pixels.end(), {r, g, b});
    std::string error;
    auto png = platform::EncodePng(image, &error);
    if (!png) throw std::runtime_error("cannot encode a test PNG: " + error);
    return *png;
}

}  // namespace test_support
