// Kept pictures in the browser: each one is offered to the player as a
// download ("Keo Burst <date> <time>.png"), which the browser saves where it
// keeps downloads.
#pragma once

#include <deque>
#include <memory>
#include <utility>

#include "platform/completions.h"
#include "platform/photos.h"

namespace platform {

/// A page has no threads to spare: the picture is encoded in the frame step
/// after the press (Poll), so the press's own frame, which closes the panel,
/// is not held up; that later frame carries the encoding. One picture a frame.
class DownloadPhotos final : public Photos {
public:
    explicit DownloadPhotos(Completions& completions) : completions_(completions) {}
    void Keep(std::shared_ptr<const RgbImage> image, Done done) override {
        waiting_.emplace_back(std::move(image), std::move(done));
    }
    void Poll() override;

private:
    Kept Download(const RgbImage& image);

    Completions& completions_;
    std::deque<std::pair<std::shared_ptr<const RgbImage>, Done>> waiting_;
};

}  // namespace platform
