// Kept pictures in the browser: each one is offered to the player as a
// download ("Keo Burst <date> <time>.png"), which the browser saves where it
// keeps downloads.
#pragma once

#include "platform/photos.h"

namespace platform {

class DownloadPhotos final : public Photos {
public:
    Kept Keep(const RgbImage& image) override;
};

}  // namespace platform
