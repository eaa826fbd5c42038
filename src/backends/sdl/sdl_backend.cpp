// Shared backend helpers: the default font and PNG output.
#include "backends/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_image.h>

#include <optional>
#include <string>

#include "backends/sdl/sdl_util.h"
#include "platform/files.h"

namespace platform {

// Turns an RgbImage into PNG bytes and, when asked, into a file. SavePng calls EncodePng, which
// wraps the pixels in an SDL surface and has SDL_image write into a string through StringWriter's
// stream; only the finished bytes go to WriteFileReplacing. Failures travel back as one sentence
// of text.
std::string DefaultFontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"; }

namespace {

/// An SDL stream that appends what is written to a string, so the PNG is
/// encoded in memory and reaches the disk through the one file writer.
SDL_RWops* StringWriter(std::string& out) {
    // The stream holds only a pointer to `out`, so the string must outlive it.
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &out;
    rw->size = [](SDL_RWops* self) -> Sint64 { return static_cast<std::string*>(self->hidden.unknown.data1)->size(); };
    rw->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
        // The encoder only asks where it is.
        auto* s = static_cast<std::string*>(self->hidden.unknown.data1);
        // Writes only append, so the current position and the end are both the string's size.
        if (offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END)) return static_cast<Sint64>(s->size());
        return SDL_SetError("the PNG buffer cannot seek");
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(self->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
        return count;
    };
    // Frees the stream alone; the string stays with the caller.
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return rw;
}

}  // namespace

std::optional<std::string> EncodePng(const RgbImage& image, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::nullopt;
    };
    // Three bytes per pixel: 480 x 800 needs at least 1,152,000 bytes. The cast widens the product
    // before it is multiplied out.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * image.height * 3) {
        return fail("the picture is empty");
    }
    // The surface borrows the image's pixels without copying them, in rows of width * 3 bytes with
    // no padding.
    SdlPtr<SDL_Surface> surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.pixels.data()),
                                                                   image.width, image.height, 24, image.width * 3,
                                                                   SDL_PIXELFORMAT_RGB24));
    if (!surface) return fail(SDL_GetError());
    std::string png;
    SDL_RWops* out = StringWriter(png);
    if (!out) return fail(SDL_GetError());
    // The 1 hands the stream over to be closed, which frees it.
    if (IMG_SavePNG_RW(surface.get(), out, 1) != 0) return fail(std::string("PNG encoding failed: ") + IMG_GetError());
    return png;
}

bool SavePng(const RgbImage& image, const std::string& path, std::string* error) {
    std::string problem;
    const std::optional<std::string> png = EncodePng(image, &problem);
    if (!png) {
        if (error) *error = "cannot write " + path + ": " + problem;
        return false;
    }
    // Reached only with a complete PNG, so an encoding failure leaves the file at `path`
    // untouched.
    if (!WriteFileReplacing(path, *png, problem)) {
        if (error) *error = problem;
        return false;
    }
    return true;
}

}  // namespace platform
