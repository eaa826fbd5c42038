// Kept pictures as PNG files in a folder of the user's pictures.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/photos.h"

namespace platform::desktop {

/// Writes each kept picture as a new PNG file "Keo Burst <date> <time>.png"
/// in `folder` (created when first needed), adding " (2)", " (3)"... when a
/// picture of the same second is there already. Files are written through
/// WriteNewFile (platform/files.h): only under a free name, never through a
/// link, and a write that fails leaves no file behind. When the folder is
/// first used, hidden temporaries of its pictures older than a minute (left
/// by a game killed while it wrote one, on a file system without unnamed
/// files) are removed. It waits for the lookup, the encoder and the disk:
/// the game runs it on BackgroundPhotos' worker thread.
class FolderPhotos {
public:
    /// PNG bytes of an image, or nothing when it cannot be encoded.
    using Encoder = std::function<std::optional<std::string>(const RgbImage&)>;
    /// Where pictures go: `folder` on disk (empty: nowhere) and `shownFolder`
    /// as the player knows it ("Pictures/Keo Burst").
    struct Place {
        std::filesystem::path folder;
        std::string shownFolder;
    };
    /// `locate` is asked once, when the first picture is kept: finding the
    /// desktop's pictures folder runs a program, which a start need not wait
    /// for. `localTime` gives the time pictures are named after.
    FolderPhotos(std::function<Place()> locate, Encoder encode, std::function<std::tm()> localTime);
    /// Pictures go to `folder`, shown to the player as `shownFolder`.
    FolderPhotos(std::filesystem::path folder, std::string shownFolder, Encoder encode,
                 std::function<std::tm()> localTime);

    using Kept = Photos::Kept;
    Kept Keep(const RgbImage& image);

private:
    std::function<Place()> locate_;
    std::optional<Place> place_;
    Encoder encode_;
    std::function<std::tm()> localTime_;
};

}  // namespace platform::desktop
