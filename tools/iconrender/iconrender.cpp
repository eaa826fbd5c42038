// keoburst-iconrender: renders a square SVG to a PNG of SIZE x SIZE pixels
// with SDL_image's rasteriser (the one the game draws its pictures with).
//
// Usage: keoburst-iconrender IN.svg OUT.png SIZE
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: keoburst-iconrender IN.svg OUT.png SIZE\n");
        return 2;
    }
    const int size = std::atoi(argv[3]);
    if (size < 1 || size > 4096) {
        std::fprintf(stderr, "iconrender: SIZE must be 1 to 4096 pixels, got %s\n", argv[3]);
        return 2;
    }
    if (SDL_Init(0) != 0) {
        std::fprintf(stderr, "iconrender: SDL_Init failed: %s\n", SDL_GetError());
        return 1;
    }
    int rc = 1;
    SDL_RWops* rw = SDL_RWFromFile(argv[1], "rb");
    SDL_Surface* icon = rw ? IMG_LoadSizedSVG_RW(rw, size, size) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!icon) {
        std::fprintf(stderr, "iconrender: cannot rasterise %s: %s\n", argv[1], SDL_GetError());
    } else if (icon->w != size || icon->h != size) {
        std::fprintf(stderr, "iconrender: %s is not square (%dx%d at size %d)\n", argv[1], icon->w, icon->h, size);
    } else if (IMG_SavePNG(icon, argv[2]) != 0) {
        std::fprintf(stderr, "iconrender: cannot write %s: %s\n", argv[2], IMG_GetError());
    } else {
        rc = 0;
    }
    if (icon) SDL_FreeSurface(icon);
    SDL_Quit();
    return rc;
}
