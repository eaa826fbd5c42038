// Reading a finished frame back from an SDL renderer.
#include "backends/sdl/sdl_util.h"

namespace platform {

std::uint64_t NewTextureId() {
    static std::uint64_t last = 0;  // textures are made on the drawing thread only
    return ++last;
}

RgbImage ReadRendererPixels(SDL_Renderer* renderer) {
    RgbImage image;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) return image;
    image.pixels.resize(static_cast<std::size_t>(w) * h * 3);
    // Captures cover the whole output, whatever clip the last draw left.
    SDL_Rect clip;
    SDL_RenderGetClipRect(renderer, &clip);
    SDL_RenderSetClipRect(renderer, nullptr);
    int rc = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, image.pixels.data(), w * 3);
    if (clip.w > 0 && clip.h > 0) SDL_RenderSetClipRect(renderer, &clip);
    if (rc != 0) return RgbImage{};
    image.width = w;
    image.height = h;
    return image;
}

}  // namespace platform
