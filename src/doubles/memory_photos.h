// Pictures kept in memory: the stand-in for the player's photo album.
#pragma once

#include <string>
#include <vector>

#include "platform/photos.h"

namespace platform {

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
