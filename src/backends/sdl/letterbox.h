// Where the reference frame sits in an output of any size.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/math.h"

namespace platform {

/// The reference frame scaled uniformly into an output and centred, with
/// bars on the sides or top and bottom. All fields are output pixels.
struct Letterbox {
    static constexpr float kReferenceWidth = kReferenceFrame.width;
    static constexpr float kReferenceHeight = kReferenceFrame.height;

    int x = 0;  ///< left edge of the frame
    int y = 0;  ///< top edge of the frame
    int w = kReferenceFrame.width;
    int h = kReferenceFrame.height;
    float scale = 1;  ///< output pixels per reference pixel

    /// The frame inside an output of `outW` x `outH` pixels.
    static Letterbox Fit(int outW, int outH) {
        Letterbox box;
        if (outW <= 0 || outH <= 0) return box;
        box.scale = std::min(outW / kReferenceWidth, outH / kReferenceHeight);
        box.w = std::clamp(static_cast<int>(std::lround(kReferenceWidth * box.scale)), 1, outW);
        box.h = std::clamp(static_cast<int>(std::lround(kReferenceHeight * box.scale)), 1, outH);
        box.x = (outW - box.w) / 2;
        box.y = (outH - box.h) / 2;
        return box;
    }

    /// An output pixel to a reference pixel (origin top left); points in the
    /// bars map outside the reference frame.
    Vec2 ToReference(Vec2 out) const {
        return {(out.x - x) * (kReferenceWidth / w), (out.y - y) * (kReferenceHeight / h)};
    }
};

}  // namespace platform
