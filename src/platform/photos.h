// The player's own pictures: where a shared screen capture is kept on the device.
#pragma once

#include <string>

#include "platform/display.h"

namespace platform {

/// Keeps pictures the player chose to keep. Nothing leaves the device.
class Photos {
public:
    struct Kept {
        bool ok = false;
        std::string path;    ///< the file written
        std::string folder;  ///< the folder as a player knows it ("Pictures/Keo Burst")
        std::string name;    ///< the file's name ("Keo Burst 2026-12-24 08-30-05.png")
        std::string error;   ///< why it could not be kept (for the log)
    };
    virtual ~Photos() = default;
    /// Keeps `image` as a new picture; never replaces an earlier one.
    virtual Kept Keep(const RgbImage& image) = 0;
};

}  // namespace platform
