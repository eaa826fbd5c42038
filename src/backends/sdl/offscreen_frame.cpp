// Off-screen drawing on a software surface, input from pushed events only.
#include "backends/sdl/offscreen_frame.h"

#include <SDL.h>

#include "backends/sdl/letterbox.h"
#include "backends/sdl/sdl_input.h"
#include "backends/sdl/sdl_renderer.h"
#include "backends/sdl/sdl_util.h"

namespace platform {

// Draws frames into memory through SDL's software renderer and feeds input from SDL's event queue.
// Create checks its arguments, starts the dummy video driver, then builds the surface, the SDL
// renderer on it and the SdlRenderer that draws with that; Parts owns all of them. Afterwards the
// caller polls events, draws through renderer() and finishes with Present or Capture, both of
// which flush the queued drawing first.
struct OffscreenFrame::Parts {
    // Each object uses the next one, so they go in this order: drawer, SDL renderer, surface. Left
    // to the automatic member destruction, they would be freed only after this body had already
    // shut the video subsystem down.
    ~Parts() {
        drawer.reset();
        sdlRenderer.reset();
        surface.reset();
        if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool videoStarted = false;
    SdlPtr<SDL_Surface> surface;
    SdlPtr<SDL_Renderer> sdlRenderer;
    std::unique_ptr<SdlRenderer> drawer;
    SdlInput input;
};

std::unique_ptr<OffscreenFrame> OffscreenFrame::Create(int width, int height, const std::string& assetDir,
                                                       const std::string& fontPath, std::string* error,
                                                       const std::string& interimFontPath) {
    auto fail = [&](std::string message) {
        if (error) *error = std::move(message);
        return nullptr;
    };
    std::string fontError;
    // The font and the size are checked before SDL is touched, so these failures leave nothing to
    // undo.
    if (!TextCache::CheckFont(TextCache::FirstFont(fontPath, interimFontPath), &fontError)) return fail(fontError);
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        return fail("the frame size must be between 1x1 and 16384x16384, e.g. --size 480x800");
    }

    // Left to itself SDL would pick a real display or sound card.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    // SDL reads the video hint when the subsystem starts, so it must be set before
    // SDL_InitSubSystem.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    // From here on an early return destroys Parts, which releases whatever was made so far.
    auto parts = std::make_unique<Parts>();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return fail(std::string("SDL's off-screen video driver did not start (") + SDL_GetError() +
                    "): check the SDL2 installation");
    }
    // Set only after a successful start, so that the destructor quits the subsystem exactly when
    // this object started it.
    parts->videoStarted = true;

    parts->surface.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888));
    // Without a surface the renderer stays null too, so the one check below covers both failures.
    if (parts->surface) parts->sdlRenderer.reset(SDL_CreateSoftwareRenderer(parts->surface.get()));
    if (!parts->sdlRenderer) {
        return fail(std::string("the off-screen frame could not be made (") + SDL_GetError() +
                    "): try a smaller --size");
    }
    parts->drawer = std::make_unique<SdlRenderer>(parts->sdlRenderer.get(), assetDir, fontPath, interimFontPath);
    parts->drawer->SetKeepsPixels(true);  // the surface keeps the last frame
    return std::unique_ptr<OffscreenFrame>(new OffscreenFrame(std::move(parts)));
}

OffscreenFrame::OffscreenFrame(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

OffscreenFrame::~OffscreenFrame() = default;

Renderer& OffscreenFrame::renderer() { return *parts_->drawer; }
SdlRenderer& OffscreenFrame::sceneRenderer() { return *parts_->drawer; }

bool OffscreenFrame::PollEvents(Input& input) {
    SdlInput::Geometry g;
    g.outputW = parts_->surface->w;
    g.outputH = parts_->surface->h;
    g.box = Letterbox::Fit(g.outputW, g.outputH);
    bool running = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // A quit does not end the loop: the events queued behind it are still handled, and the
        // result stays false.
        if (!parts_->input.Handle(e, input, g)) running = false;
    }
    return running;
}

void OffscreenFrame::Present() { SDL_RenderFlush(parts_->sdlRenderer.get()); }

int OffscreenFrame::width() const { return parts_->surface->w; }
int OffscreenFrame::height() const { return parts_->surface->h; }

RgbImage OffscreenFrame::Capture() {
    SDL_Surface* surface = parts_->surface.get();
    // SDL batches draw calls; without the flush the surface could lack the latest ones.
    SDL_RenderFlush(parts_->sdlRenderer.get());
    RgbImage image;
    image.width = surface->w;
    image.height = surface->h;
    // The output rows are packed at 3 bytes per pixel, so 480 pixels take 1440 bytes, while the
    // surface's own rows follow its pitch.
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    if (SDL_ConvertPixels(image.width, image.height, surface->format->format, surface->pixels, surface->pitch,
                          SDL_PIXELFORMAT_RGB24, image.pixels.data(), image.width * 3) != 0) {
        // A failed conversion gives an image without size or pixels, not a half-filled one.
        return RgbImage{};
    }
    return image;
}

}  // namespace platform
