// Decoding of picture files in memory: a header check, then SDL_image's loader of that
// format (GIF: our own decoder).
#include "backends/sdl/sdl_image_decoder.h"

#include <SDL_image.h>

#include <cstdint>

#include "backends/sdl/sdl_util.h"
#include "platform/display.h"
#include "platform/gif_decoder.h"
#include "platform/picture_header.h"

namespace platform {

namespace {

/// SDL_image's loader of exactly that format: its own guess from the bytes
/// would also take formats whose sizes were never checked (ICO, TGA, TIFF...).
SDL_Surface* Load(PictureFormat format, SDL_RWops* rw) {
    switch (format) {
        case PictureFormat::Png:
            return IMG_LoadPNG_RW(rw);
        case PictureFormat::Jpeg:
            return IMG_LoadJPG_RW(rw);
        case PictureFormat::Bmp:
            return IMG_LoadBMP_RW(rw);
        case PictureFormat::Gif:
            break;  // ours: SDL_image's overruns its stack on hostile LZW data
    }
    return nullptr;
}

}  // namespace

SdlImageDecoder::SdlImageDecoder() { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); }

std::shared_ptr<const RgbImage> SdlImageDecoder::Decode(std::string_view bytes, std::string& error) const {
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        error = "the picture file is larger than 2 GB";
        return nullptr;
    }
    const auto header = ReadPictureHeader(bytes);
    if (!header) {
        error = "the body is not a PNG, JPEG, GIF or BMP picture, or its header is cut or broken";
        return nullptr;
    }
    error = PictureSizeProblem(*header);
    if (!error.empty()) return nullptr;
    if (header->format == PictureFormat::Gif) return DecodeGif(bytes, error);
    SdlPtr<SDL_RWops> rw(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())));
    SdlPtr<SDL_Surface> raw(rw ? Load(header->format, rw.get()) : nullptr);
    if (!raw) {
        error = std::string("the picture could not be decoded (") + IMG_GetError() + ")";
        return nullptr;
    }
    SdlPtr<SDL_Surface> rgba(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        error = std::string("the picture could not be converted (") + SDL_GetError() + ")";
        return nullptr;
    }
    auto image = std::make_shared<RgbImage>();
    image->width = rgba->w;
    image->height = rgba->h;
    image->pixels.resize(static_cast<std::size_t>(rgba->w) * rgba->h * 3);
    std::uint8_t* out = image->pixels.data();
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x, out += 3) {
            const std::uint8_t* p = row + x * 4;
            const unsigned a = p[3];
            for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>((p[c] * a + 255 * (255 - a) + 127) / 255);
        }
    }
    return image;
}

}  // namespace platform
