// Rasterised pictures kept on disk between runs, so a start does not
// rasterise again what an earlier start did.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/log.h"

namespace platform {

/// A folder of rasters, each the 32-bit pixels of one SVG document at one
/// size, named by a hash of the document (and of the rasteriser's version)
/// and the size. A raster is found only for the very document it was made
/// from: a changed picture, or a new rasteriser, simply misses.
///
/// Reading a raster takes well under a millisecond where rasterising a
/// full-screen picture takes 15 ms or more. Files are written whole (a
/// temporary file renamed into place), so a reader sees a whole raster or
/// none; a file that is short, of another size or of another document is a
/// miss and is written again. The folder is kept under `maxBytes`: when a
/// write takes it over, the rasters written longest ago go.
class RasterStore {
public:
    /// Keeps rasters in `folder` (created when the first one is written).
    /// `rasteriser` names the rasteriser and its version: rasters of another
    /// are never read.
    RasterStore(std::filesystem::path folder, std::string rasteriser, std::uint64_t maxBytes = kDefaultMaxBytes);

    /// Fills `pixels` (`h` rows of `w` 32-bit pixels, `pitch` bytes apart)
    /// with the raster of `document` at `w` x `h`; false when there is none.
    bool Read(std::string_view document, int w, int h, void* pixels, int pitch) const;
    /// Keeps the raster of `document` at `w` x `h`. A failure is logged once
    /// and otherwise ignored: the picture is simply rasterised next time.
    void Write(std::string_view document, int w, int h, const void* pixels, int pitch, Log& log);

    /// The file a raster is kept in (tests).
    std::filesystem::path PathOf(std::string_view document, int w, int h) const;

    static constexpr std::uint64_t kDefaultMaxBytes = 64ull << 20;

private:
    /// Removes the oldest rasters until the folder holds at most 3/4 of the
    /// limit (so that it is not trimmed again at every write).
    void Trim();

    std::filesystem::path folder_;
    std::string rasteriser_;
    std::uint64_t maxBytes_;
    std::uint64_t heldBytes_ = 0;  // what the folder holds, once counted
    bool counted_ = false;
    bool failureLogged_ = false;
};

}  // namespace platform
