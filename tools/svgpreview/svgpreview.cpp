// keoburst-svgpreview: rasterises picture SVGs through SDL_image onto one PNG contact sheet.
//
// Usage: keoburst-svgpreview [--dark] [--cols=N] OUT.png SIZE file1.svg [file2.svg ...]
//   SIZE is either one number (a square cell of SIZE x SIZE pixels) or WxH (a W x H cell);
//   each picture is fitted into its cell keeping its aspect, exactly as the game asks
//   SDL_image for it, and centred on a checkerboard so transparency is visible.
//   --dark uses a dark checkerboard (for pale pictures), --cols=N fixes the column count.
// The files are listed on stdout in sheet order with the pixel size each was rasterised at.

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

/// Cell size of the contact sheet in pixels.
struct CellSize {
    int w = 0;
    int h = 0;
};

/// Parses "N" or "WxH" (pixels, each 1..8192); returns false on anything else.
bool parseSize(const std::string& text, CellSize& out) {
    int w = 0;
    int h = 0;
    char extra = 0;
    if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &extra) == 2) {
        // WxH form.
    } else if (std::sscanf(text.c_str(), "%d%c", &w, &extra) == 1) {
        h = w;
    } else {
        return false;
    }
    if (w < 1 || h < 1 || w > 8192 || h > 8192) {
        return false;
    }
    out = {w, h};
    return true;
}

/// Fills a rectangle of `sheet` with a two-tone checkerboard of 8-pixel squares.
void drawChecker(SDL_Surface* sheet, const SDL_Rect& area, bool dark) {
    const Uint32 a =
        dark ? SDL_MapRGBA(sheet->format, 52, 56, 66, 255) : SDL_MapRGBA(sheet->format, 214, 218, 224, 255);
    const Uint32 b =
        dark ? SDL_MapRGBA(sheet->format, 70, 74, 86, 255) : SDL_MapRGBA(sheet->format, 238, 240, 244, 255);
    constexpr int square = 8;
    for (int y = 0; y < area.h; y += square) {
        for (int x = 0; x < area.w; x += square) {
            SDL_Rect r{area.x + x, area.y + y, std::min(square, area.w - x), std::min(square, area.h - y)};
            SDL_FillRect(sheet, &r, (((x + y) / square) % 2 == 0) ? a : b);
        }
    }
}

/// Marks a cell whose picture failed to load with a magenta cross.
void drawFailure(SDL_Surface* sheet, const SDL_Rect& area) {
    const Uint32 magenta = SDL_MapRGBA(sheet->format, 255, 0, 200, 255);
    const int n = std::min(area.w, area.h);
    for (int i = 0; i < n; ++i) {
        SDL_Rect p1{area.x + i * area.w / n, area.y + i * area.h / n, 3, 3};
        SDL_Rect p2{area.x + area.w - 1 - i * area.w / n - 2, area.y + i * area.h / n, 3, 3};
        SDL_FillRect(sheet, &p1, magenta);
        SDL_FillRect(sheet, &p2, magenta);
    }
}

/// Rasterises one SVG fitted into `cell`; returns nullptr (after logging one sentence) on failure.
/// The caller owns the returned surface.
SDL_Surface* rasterise(const std::string& path, const CellSize& cell) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (rw == nullptr) {
        std::fprintf(stderr, "svgpreview: cannot open %s: %s\n", path.c_str(), SDL_GetError());
        return nullptr;
    }
    SDL_Surface* pic = IMG_LoadSizedSVG_RW(rw, cell.w, cell.h);
    SDL_RWclose(rw);
    if (pic == nullptr) {
        std::fprintf(stderr, "svgpreview: cannot rasterise %s: %s\n", path.c_str(), IMG_GetError());
        return nullptr;
    }
    if (pic->w <= 0 || pic->h <= 0) {
        std::fprintf(stderr, "svgpreview: %s rasterised to an empty picture\n", path.c_str());
        SDL_FreeSurface(pic);
        return nullptr;
    }
    return pic;
}

int usage() {
    std::fprintf(stderr, "usage: keoburst-svgpreview [--dark] [--cols=N] OUT.png SIZE|WxH file1.svg [file2.svg ...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool dark = false;
    int cols = 0;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--dark") {
            dark = true;
        } else if (a.rfind("--cols=", 0) == 0) {
            cols = std::atoi(a.c_str() + 7);
            if (cols < 1) {
                std::fprintf(stderr, "svgpreview: --cols needs a positive number, got %s\n", a.c_str());
                return 2;
            }
        } else {
            args.push_back(a);
        }
    }
    if (args.size() < 3) {
        return usage();
    }
    const std::string outPath = args[0];
    CellSize cell;
    if (!parseSize(args[1], cell)) {
        std::fprintf(stderr, "svgpreview: SIZE must be N or WxH pixels (1..8192), got %s\n", args[1].c_str());
        return 2;
    }
    const std::vector<std::string> files(args.begin() + 2, args.end());
    const int count = static_cast<int>(files.size());
    if (cols == 0) {
        cols = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count)))));
    }
    cols = std::min(cols, count);
    const int rows = (count + cols - 1) / cols;
    constexpr int gap = 6;

    if (SDL_Init(0) != 0) {
        std::fprintf(stderr, "svgpreview: SDL_Init failed: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);

    const int sheetW = cols * (cell.w + gap) + gap;
    const int sheetH = rows * (cell.h + gap) + gap;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, sheetW, sheetH, 32, SDL_PIXELFORMAT_RGBA32);
    if (sheet == nullptr) {
        std::fprintf(stderr, "svgpreview: cannot make a %dx%d sheet: %s\n", sheetW, sheetH, SDL_GetError());
        IMG_Quit();
        SDL_Quit();
        return 1;
    }
    SDL_FillRect(sheet, nullptr,
                 dark ? SDL_MapRGBA(sheet->format, 24, 26, 32, 255) : SDL_MapRGBA(sheet->format, 255, 255, 255, 255));

    int failures = 0;
    for (int i = 0; i < count; ++i) {
        const SDL_Rect area{gap + (i % cols) * (cell.w + gap), gap + (i / cols) * (cell.h + gap), cell.w, cell.h};
        drawChecker(sheet, area, dark);
        SDL_Surface* pic = rasterise(files[static_cast<std::size_t>(i)], cell);
        if (pic == nullptr) {
            drawFailure(sheet, area);
            ++failures;
            std::printf("%3d  %-40s FAILED\n", i, files[static_cast<std::size_t>(i)].c_str());
            continue;
        }
        SDL_SetSurfaceBlendMode(pic, SDL_BLENDMODE_BLEND);
        // Centre the picture in its cell; it never exceeds the cell by more than SDL_image's rounding.
        SDL_Rect dst{area.x + (area.w - pic->w) / 2, area.y + (area.h - pic->h) / 2, pic->w, pic->h};
        SDL_BlitSurface(pic, nullptr, sheet, &dst);
        std::printf("%3d  %-40s %dx%d\n", i, files[static_cast<std::size_t>(i)].c_str(), pic->w, pic->h);
        SDL_FreeSurface(pic);
    }

    int rc = failures == 0 ? 0 : 1;
    if (IMG_SavePNG(sheet, outPath.c_str()) != 0) {
        std::fprintf(stderr, "svgpreview: cannot write %s: %s\n", outPath.c_str(), IMG_GetError());
        rc = 1;
    } else {
        std::printf("wrote %s (%dx%d), %d of %d pictures failed\n", outPath.c_str(), sheetW, sheetH, failures, count);
    }
    SDL_FreeSurface(sheet);
    IMG_Quit();
    SDL_Quit();
    return rc;
}
