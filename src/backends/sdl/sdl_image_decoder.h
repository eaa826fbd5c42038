// Pictures decoded from memory with SDL_image (downloaded images).
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "platform/image_decoder.h"

namespace platform {

/// Reads PNG, JPEG, GIF and BMP files. The size in a file's header is read
/// before anything is decoded, and pictures larger than kMaxSide pixels on
/// a side are refused, so a small file cannot ask for gigabytes of pixels.
class SdlImageDecoder final : public ImageDecoder {
public:
    std::shared_ptr<const RgbImage> Decode(std::string_view bytes, std::string& error) const override;

    static constexpr int kMaxSide = 4096;
};

/// Width and height from the header of a PNG, GIF, BMP or JPEG file, or
/// nothing when the bytes start no such file.
std::optional<std::pair<int, int>> PictureFileSize(std::string_view bytes);

}  // namespace platform
