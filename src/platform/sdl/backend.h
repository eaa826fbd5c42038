// The backends the game runs on, chosen once at start-up: an SDL2 window or
// headless off-screen drawing. main() creates one and hands its renderer,
// display and audio to the engine's services.
//
//   std::string error;
//   auto backend = options.headless ? platform::CreateHeadlessBackend(options, log, &error)
//                                   : platform::CreateSdlBackend(options, log, &error);
//   if (!backend) { std::fprintf(stderr, "%s\n", error.c_str()); return 1; }
//   services.display = &backend->display();
//   services.audio = &backend->audio();
//   platform::Engine engine(services, &backend->renderer());
//   while (backend->PollEvents(services.input) && !engine.quitRequested()) {
//       engine.Step(dt);       // draws; captures run at the end of the frame
//       backend->Present();
//   }
//
// CreateSdlBackend lives in kb_platform_sdl, CreateHeadlessBackend in
// kb_platform_headless (which links kb_platform_sdl).
#pragma once

#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/display.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"

namespace platform {

struct BackendOptions {
    bool headless = false;
    /// Off-screen frame size (headless) in pixels, or window size (SDL) in
    /// window coordinates (pixels, except on high-DPI displays, where the
    /// frame is drawn at the finer pixel size). The window is shrunk, keeping
    /// its aspect, when the display is smaller.
    int width = 480;
    int height = 800;
    bool fullscreen = false;  ///< SDL only: fullscreen at the desktop's size
    bool vsync = true;        ///< SDL only: present at the display's rate
    /// SDL only: draw with SDL's software renderer instead of the GPU.
    bool softwareRenderer = false;
    /// Pictures are read from `<assetDir>/pictures/<name>.svg` or `.png`.
    std::string assetDir = "assets";
    /// Clips are read from `<soundDir>/<name>.wav`.
    std::string soundDir = "assets/sounds";
    /// The game's TrueType font; empty: DefaultFontPath().
    std::string fontPath;
    std::string title = "Keo Burst";
};

/// One running backend. Owns its SDL objects; the references it hands out
/// stay valid for its whole life, so it must outlive the engine.
class Backend {
public:
    virtual ~Backend() = default;

    /// Draws a scene into the back buffer (does not present).
    virtual Renderer& renderer() = 0;
    /// Pixel size, resolution requests, captures of the drawn frame.
    virtual Display& display() = 0;
    /// Mixer audio, or tracked silent audio (headless, no audio device).
    virtual AudioDevice& audio() = 0;

    /// Starts a frame's input: clears the edge flags of `input`, then reads
    /// the pending events (mouse, touch, Escape and the Android back key)
    /// into it, with positions in reference pixels (origin top left of the
    /// 480x800 frame). Events pushed with SDL_PushEvent count like real ones.
    /// Returns false once the window was closed (or SDL was asked to quit).
    virtual bool PollEvents(Input& input) = 0;

    /// Shows the drawn frame. Call after Engine::Step, so that end-of-frame
    /// captures see the frame before it is presented. No-op when headless.
    virtual void Present() = 0;

    virtual bool headless() const = 0;
    /// The SDL render driver in use ("opengl", "software", ...), for logs.
    virtual std::string rendererName() const = 0;
};

/// Opens the game's window with a renderer, mixer audio and the font. On
/// failure returns null and sets `error` (if given) to one sentence saying
/// what is wrong and what to do ("no display found ...: run with --headless
/// or set DISPLAY"). `log` must outlive the backend; it gets the lines about
/// fallbacks (software drawing, no sound).
std::unique_ptr<Backend> CreateSdlBackend(const BackendOptions& options, Log& log, std::string* error);

/// Off-screen drawing with SDL's software renderer on a surface of
/// options.width x options.height, SDL's dummy video and audio drivers, no
/// display needed; tracked audio whose clips end after their WAV length.
/// Defined in kb_platform_headless. Errors as for CreateSdlBackend.
std::unique_ptr<Backend> CreateHeadlessBackend(const BackendOptions& options, Log& log, std::string* error);

/// Where the game's font is expected: DejaVu Sans Bold from the
/// fonts-dejavu-core package.
std::string DefaultFontPath();

/// Writes the image as a PNG file: to `path`.tmp first, then renamed over
/// `path`, so a reader never sees half a file. False on failure.
bool SavePng(const RgbImage& image, const std::string& path);

}  // namespace platform
