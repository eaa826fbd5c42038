// The player's own pictures: where a shared screen capture is kept on the device.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/display.h"

namespace platform {

/// Keeps pictures the player chose to keep. Nothing leaves the device.
/// Keeping a picture encodes it and writes it to the disk, which takes longer
/// than a frame: Keep only hands the picture over, and the answer comes in a
/// later frame step, on the main thread.
class Photos {
public:
    struct Kept {
        bool ok = false;
        std::string path;    ///< the file written
        std::string folder;  ///< the folder as a player knows it ("Pictures/Keo Burst")
        std::string name;    ///< the file's name ("Keo Burst 2026-12-24 08-30-05.png")
        std::string error;   ///< why it could not be kept (for the log)
    };
    /// Gets the answer to one Keep.
    using Done = std::function<void(const Kept&)>;

    virtual ~Photos() = default;
    /// Starts keeping `image` as a new picture (never replacing an earlier
    /// one) and returns at once; `done` runs in a later frame step, through
    /// the services' Completions, never inside this call.
    virtual void Keep(std::shared_ptr<const RgbImage> image, Done done) = 0;
    /// Hands the answers of finished pictures to the Completions; the engine
    /// calls it once per frame step (Engine::Step, step 1).
    virtual void Poll() {}
};

}  // namespace platform
