// Off-screen drawing on a software surface, input from pushed events only.
#include "platform/headless/headless_backend.h"

#include "platform/sdl/wav_info.h"
#include "platform/tracked_audio.h"

namespace platform {

// Create checks the font and frame size before it touches SDL, then builds the surface, the
// software renderer on it and the drawer on that renderer. A failure on the way returns null, and
// the destructor of the half-built object undoes what had started. PollEvents then feeds pushed
// events to the input, while Present and Capture flush SDL's queued drawing into the surface.
std::unique_ptr<HeadlessBackend> HeadlessBackend::Create(const BackendOptions& options, Log& log,
                                                         std::string* error) {
    auto fail = [&](std::string message) {
        if (error) *error = std::move(message);
        return nullptr;
    };
    const std::string font = options.fontPath.empty() ? DefaultFontPath() : options.fontPath;
    std::string fontError;
    if (!TextCache::CheckFont(font, &fontError)) return fail(fontError);
    if (options.width <= 0 || options.height <= 0 || options.width > 16384 || options.height > 16384) {
        return fail("the frame size must be between 1x1 and 16384x16384, e.g. --size 480x800");
    }

    // Left to itself SDL would pick a real display or sound card.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    std::unique_ptr<HeadlessBackend> b(new HeadlessBackend());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return fail(std::string("SDL's off-screen video driver did not start (") + SDL_GetError() +
                    "): check the SDL2 installation");
    }
    // Set only after SDL started, so the destructor never quits a subsystem that failed to start.
    b->videoStarted_ = true;

    b->surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32, SDL_PIXELFORMAT_RGB888));
    if (b->surface_) b->sdlRenderer_.reset(SDL_CreateSoftwareRenderer(b->surface_.get()));
    if (!b->sdlRenderer_) {
        return fail(std::string("the off-screen frame could not be made (") + SDL_GetError() + "): try a smaller --size");
    }
    b->drawer_ = std::make_unique<SdlRenderer>(b->sdlRenderer_.get(), options.assetDir, font);
    b->audio_ = std::make_unique<TrackedAudio>(WavClipLengths(options.soundDir, log));
    return b;
}

// Users go before what they use: drawer, renderer, surface. The explicit resets matter because
// members would otherwise be destroyed after this body, when SDL video has already quit.
HeadlessBackend::~HeadlessBackend() {
    audio_.reset();
    drawer_.reset();
    sdlRenderer_.reset();
    surface_.reset();
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool HeadlessBackend::PollEvents(Input& input) {
    input.BeginFrame();
    SdlInput::Geometry g;
    g.outputW = surface_->w;
    g.outputH = surface_->h;
    g.box = Letterbox::Fit(g.outputW, g.outputH);
    bool running = true;
    SDL_Event e;
    // A false from Handle does not end the loop; the queue is still drained.
    while (SDL_PollEvent(&e)) {
        if (!input_.Handle(e, input, g)) running = false;
    }
    return running;
}

void HeadlessBackend::Present() { SDL_RenderFlush(sdlRenderer_.get()); }

RgbImage HeadlessBackend::Capture() {
    // SDL may batch draw calls, so pixels read without this flush could lack the latest ones.
    SDL_RenderFlush(sdlRenderer_.get());
    RgbImage image;
    image.width = surface_->w;
    image.height = surface_->h;
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    // Source rows advance by the surface's pitch, while output rows are packed: 480 pixels take
    // 1440 bytes.
    if (SDL_ConvertPixels(image.width, image.height, surface_->format->format, surface_->pixels, surface_->pitch,
                          SDL_PIXELFORMAT_RGB24, image.pixels.data(), image.width * 3) != 0) {
        return RgbImage{};
    }
    return image;
}

std::unique_ptr<Backend> CreateHeadlessBackend(const BackendOptions& options, Log& log, std::string* error) {
    return HeadlessBackend::Create(options, log, error);
}

}  // namespace platform
