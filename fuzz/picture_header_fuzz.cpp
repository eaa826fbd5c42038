// Fuzz target: the picture header reader that stands before the decoder of
// downloaded pictures (PNG, GIF, JPEG, BMP), and the decoder behind it: a
// picture it decodes is never larger than the header said.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "backends/sdl/sdl_image_decoder.h"
#include "platform/display.h"
#include "platform/picture_header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto header = platform::ReadPictureHeader(bytes);
    if (!header) return 0;
    const std::string problem = platform::PictureSizeProblem(*header);
    if (problem.empty() != (header->width > 0 && header->height > 0 && header->width <= platform::kMaxPictureSide &&
                            header->height <= platform::kMaxPictureSide))
        std::abort();
    // Small claims only, so that each run stays fast; the reader is what
    // keeps large ones away from the decoder.
    if (!problem.empty() || std::uint64_t{header->width} * header->height > 256 * 256) return 0;
    static const platform::SdlImageDecoder decoder;
    std::string error;
    const auto image = decoder.Decode(bytes, error);
    if (!image) return 0;
    if (image->width < 1 || image->height < 1 || static_cast<std::uint32_t>(image->width) > header->width ||
        static_cast<std::uint32_t>(image->height) > header->height)
        std::abort();
    return 0;
}
