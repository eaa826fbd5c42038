// Pictures kept in memory: the stand-in for the player's photo album.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/completions.h"
#include "platform/photos.h"

namespace platform {

/// Keeps pictures in memory, for tests; can be told to fail. Each answer
/// arrives in the next frame step, as a real album's would.
class MemoryPhotos final : public Photos {
public:
    explicit MemoryPhotos(Completions& completions) : completions_(completions) {}

    void Keep(std::shared_ptr<const RgbImage> image, Done done) override {
        Kept result;
        if (failing) {
            result.error = "the album is full";
        } else {
            kept.push_back(*image);
            result.ok = true;
            result.folder = "Album";
            result.name = "picture " + std::to_string(kept.size()) + ".png";
            result.path = "/album/" + result.name;
        }
        completions_.Post([done = std::move(done), result] { done(result); });
    }
    bool failing = false;
    std::vector<RgbImage> kept;

private:
    Completions& completions_;
};

}  // namespace platform
