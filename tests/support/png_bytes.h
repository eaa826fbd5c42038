// A small PNG file in memory, written with SDL_image (tests that serve images).
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace test_support {

/// A `w` x `h` PNG filled with one opaque colour.
inline std::string PngBytes(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
    char path[] = "/tmp/keoburst-png-XXXXXX";
    int fd = mkstemp(path);
    close(fd);
    IMG_SavePNG(s, path);
    SDL_FreeSurface(s);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::remove(path);
    return bytes.str();
}

}  // namespace test_support
