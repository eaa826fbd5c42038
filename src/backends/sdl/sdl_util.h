// Small helpers shared by the SDL backends: owning pointers for SDL objects,
// paths, and reading a finished frame back.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/display.h"

namespace platform {

struct SdlDeleter {
    void operator()(SDL_Window* p) const { SDL_DestroyWindow(p); }
    void operator()(SDL_Renderer* p) const { SDL_DestroyRenderer(p); }
    void operator()(SDL_Texture* p) const { SDL_DestroyTexture(p); }
    void operator()(SDL_Surface* p) const { SDL_FreeSurface(p); }
    void operator()(TTF_Font* p) const { TTF_CloseFont(p); }
    void operator()(SDL_RWops* p) const { SDL_RWclose(p); }
};

/// Sole owner of an SDL object, destroyed with the matching SDL call.
template <class T>
using SdlPtr = std::unique_ptr<T, SdlDeleter>;

/// `dir/name`, or `name` alone when `dir` is empty.
inline std::string JoinPath(std::string_view dir, std::string_view name) {
    std::string out(dir);
    if (!out.empty() && out.back() != '/') out += '/';
    out += name;
    return out;
}

/// A number for a texture just made, never given out before in this run:
/// what a drawing reads is told apart by it rather than by the texture's
/// address, which SDL may hand out again once a texture is freed.
std::uint64_t NewTextureId();

/// The renderer's current target read back as 24-bit RGB (empty on failure).
/// Call after drawing and before presenting.
RgbImage ReadRendererPixels(SDL_Renderer* renderer);

}  // namespace platform
