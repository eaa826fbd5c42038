// Decoding of picture files held in memory (downloaded images).
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform {

struct RgbImage;

/// Turns the bytes of a PNG, JPEG, GIF or BMP file into RGB pixels.
class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    /// The picture, or null with `error` set to one sentence when the bytes
    /// are not a picture this decoder reads. Transparent pixels are laid on
    /// white, since RgbImage has no alpha.
    virtual std::shared_ptr<const RgbImage> Decode(std::string_view bytes, std::string& error) const = 0;
};

}  // namespace platform
