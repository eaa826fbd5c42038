// Pictures decoded from memory with SDL_image (downloaded images).
#pragma once

#include "platform/image_decoder.h"

namespace platform {

/// Reads PNG, JPEG and BMP files, each through SDL_image's loader of that
/// format alone, and GIF files through DecodeGif (SDL_image 2.6's GIF
/// reader writes past its own tables on hostile LZW data). The sizes a file's headers ask for (every GIF frame's
/// included) are read before anything is decoded, and pictures larger than
/// kMaxPictureSide pixels on a side are refused, so a small file cannot ask
/// for gigabytes of pixels. Decode() may run on any thread.
class SdlImageDecoder final : public ImageDecoder {
public:
    /// Starts SDL_image's PNG and JPEG readers here, on the thread that
    /// makes the decoder, so decodes on other threads never start them.
    SdlImageDecoder();
    std::shared_ptr<const RgbImage> Decode(std::string_view bytes, std::string& error) const override;
};

}  // namespace platform
