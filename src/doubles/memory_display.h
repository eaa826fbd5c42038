// A display that draws nowhere, for logic-only runs and tests.
#pragma once

#include <cstddef>

#include "platform/display.h"
#include "platform/math.h"

namespace platform {

/// A screen of a fixed size: resolution requests change nothing, and a
/// capture is a black frame of that size (nothing is drawn on it).
class MemoryDisplay final : public Display {
public:
    explicit MemoryDisplay(int width = kReferenceFrame.width, int height = kReferenceFrame.height)
        : width_(width), height_(height) {}

    int width() const override { return width_; }
    int height() const override { return height_; }
    void RequestResolution(int, int, bool) override {}
    RgbImage Capture() override {
        RgbImage black;
        black.width = width_;
        black.height = height_;
        black.pixels.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3, 0);
        return black;
    }

private:
    int width_;
    int height_;
};

}  // namespace platform
