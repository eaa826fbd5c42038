// Shared backend helpers: the default font and PNG output.
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>

#include "platform/sdl/sdl_util.h"

namespace platform {

// Names the default font file and writes RGB images as PNG files, removing the temporary file when
// a step fails.
std::string DefaultFontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"; }

bool SavePng(const RgbImage& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * image.height * 3) {
        return false;
    }
    // The surface borrows the image's pixels without copying them, so `image` must outlive it.
    // Rows are packed at 3 bytes a pixel, which is why the size was checked first: SDL would read
    // past a shorter buffer.
    SdlPtr<SDL_Surface> surface(SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(image.pixels.data()), image.width, image.height, 24, image.width * 3,
        SDL_PIXELFORMAT_RGB24));
    if (!surface) return false;
    const std::string tmp = path + ".tmp";
    if (IMG_SavePNG(surface.get(), tmp.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace platform
