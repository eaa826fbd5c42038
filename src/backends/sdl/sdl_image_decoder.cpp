// Decoding of picture files in memory: a header check, then SDL_image.
#include "backends/sdl/sdl_image_decoder.h"

#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>

#include "backends/sdl/sdl_util.h"
#include "platform/display.h"

namespace platform {

namespace {

std::uint32_t Big16(std::string_view b, std::size_t at) {
    return (static_cast<std::uint8_t>(b[at]) << 8) | static_cast<std::uint8_t>(b[at + 1]);
}
std::uint32_t Big32(std::string_view b, std::size_t at) { return (Big16(b, at) << 16) | Big16(b, at + 2); }
std::uint32_t Little16(std::string_view b, std::size_t at) {
    return static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8);
}
std::int32_t Little32(std::string_view b, std::size_t at) {
    return static_cast<std::int32_t>(Little16(b, at) | (Little16(b, at + 2) << 16));
}

/// Width and height from a JPEG's first start-of-frame marker.
std::optional<std::pair<int, int>> JpegSize(std::string_view b) {
    std::size_t at = 2;
    while (at + 9 <= b.size()) {
        if (static_cast<std::uint8_t>(b[at]) != 0xFF) return std::nullopt;
        const std::uint8_t marker = static_cast<std::uint8_t>(b[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const bool standalone = marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
        if (standalone) {
            at += 2;
            continue;
        }
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) return std::pair<int, int>(static_cast<int>(Big16(b, at + 7)), static_cast<int>(Big16(b, at + 5)));
        at += 2 + Big16(b, at + 2);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::pair<int, int>> PictureFileSize(std::string_view b) {
    using Size = std::pair<int, int>;
    if (b.size() >= 24 && b.substr(0, 8) == "\x89PNG\r\n\x1a\n" && b.substr(12, 4) == "IHDR")
        return Size(static_cast<int>(Big32(b, 16) & 0x7fffffff), static_cast<int>(Big32(b, 20) & 0x7fffffff));
    if (b.size() >= 10 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a"))
        return Size(static_cast<int>(Little16(b, 6)), static_cast<int>(Little16(b, 8)));
    if (b.size() >= 26 && b.substr(0, 2) == "BM") {
        const std::int32_t w = Little32(b, 18), h = Little32(b, 22);  // a negative height: rows top down
        if (w < 0 || h == INT32_MIN) return std::nullopt;
        return Size(w, std::abs(h));
    }
    if (b.size() >= 4 && static_cast<std::uint8_t>(b[0]) == 0xFF && static_cast<std::uint8_t>(b[1]) == 0xD8)
        return JpegSize(b);
    return std::nullopt;
}

std::shared_ptr<const RgbImage> SdlImageDecoder::Decode(std::string_view bytes, std::string& error) const {
    const auto size = PictureFileSize(bytes);
    if (!size) {
        error = "the body is not a PNG, JPEG, GIF or BMP picture";
        return nullptr;
    }
    if (size->first <= 0 || size->second <= 0 || size->first > kMaxSide || size->second > kMaxSide) {
        error = "the picture is " + std::to_string(size->first) + "x" + std::to_string(size->second) +
                " pixels; at most " + std::to_string(kMaxSide) + " a side is taken";
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SdlPtr<SDL_Surface> raw(rw ? IMG_Load_RW(rw, 1) : nullptr);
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
