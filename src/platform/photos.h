// The player's own pictures: where a shared screen capture is kept on the device.
#pragma once

#include <string>
#include <utility>
#include <vector>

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

/// Keeps pictures in memory, for tests; can be told to fail.
class MemoryPhotos final : public Photos {
public:
    Kept Keep(const RgbImage& image) override {
        Kept result;
        if (failing) {
            result.error = "the album is full";
            return result;
        }
        kept.push_back(image);
        result.ok = true;
        result.folder = "Album";
        result.name = "picture " + std::to_string(kept.size()) + ".png";
        result.path = "/album/" + result.name;
        return result;
    }
    bool failing = false;
    std::vector<RgbImage> kept;
};

}  // namespace platform
