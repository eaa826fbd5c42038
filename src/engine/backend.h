// The backends the game runs on, chosen once at start-up: a window, or
// headless off-screen drawing. app::GameServices creates one and hands its
// renderer, display and audio to the engine's services:
//
//   std::string error;
//   auto backend = options.headless ? platform::CreateHeadlessBackend(options, log, &error)
//                                   : platform::CreateSdlBackend(options, log, &error);
//   if (!backend) { std::fprintf(stderr, "%s\n", error.c_str()); return 1; }
//   services.display = &backend->display();
//   services.audio = &backend->audio();
//   services.text = &backend->textMeasure();
//   platform::Engine engine(services, &backend->renderer());
//   while (backend->PollEvents(services.input) && !engine.quitRequested()) {
//       engine.Step(dt);       // draws; captures run at the end of the frame
//       backend->Present();
//   }
//
// This header names no library. Each backend lives in its own folder and
// library, and only its .cpp files include the library's headers:
// CreateSdlBackend in backends/sdl/sdl_backend.h (kb_backend_sdl),
// CreateHeadlessBackend in backends/headless/headless_backend.h
// (kb_backend_headless, which draws with the SDL backend's software renderer).
#pragma once

#include <string>

#include "engine/audio_source.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "platform/display.h"
#include "platform/math.h"
#include "platform/text_measure.h"

namespace platform {

struct BackendOptions {
    bool headless = false;
    /// Off-screen frame size (headless) in pixels, or window size in window
    /// coordinates (pixels, except on high-DPI displays, where the frame is
    /// drawn at the finer pixel size). The window is shrunk, keeping its
    /// aspect, when the display is smaller.
    int width = kReferenceFrame.width;
    int height = kReferenceFrame.height;
    bool fullscreen = false;  ///< window only: fullscreen at the desktop's size
    bool vsync = true;        ///< window only: present at the display's rate
    /// Window only: how frames are drawn. Auto draws with the GPU when there
    /// is one, and with the software renderer straight into the window when
    /// OpenGL would only be a software rasteriser (llvmpipe, softpipe,
    /// swrast) or is missing: that is faster, smaller and starts sooner.
    enum class Drawing { Auto, Software, Accelerated };
    Drawing drawing = Drawing::Auto;
    /// Pictures are read from `<assetDir>/pictures/<name>.svg` or `.png`.
    std::string assetDir = "assets";
    /// Clips are read from `<soundDir>/<name>.wav`.
    std::string soundDir = "assets/sounds";
    /// Clips may still be arriving after the start (the browser downloads the
    /// music after the first frame): a missing one is looked for again.
    bool lateSounds = false;
    /// Window only: SVG rasters are kept in this folder between runs, so
    /// later starts read them instead of rasterising; empty: not kept.
    std::string rasterDir;
    /// The game's TrueType font; empty: the backend's default font.
    std::string fontPath;
    /// A font that stands in until the file of the game's font
    /// arrives (the browser downloads the whole fonts after the first frame
    /// and draws the first screens with a cut of them); empty: none.
    std::string interimFontPath;
    std::string title = "Keo Burst";
};

/// One running backend. Owns its library objects; the references it hands
/// out stay valid for its whole life, so it must outlive the engine.
class Backend {
public:
    virtual ~Backend() = default;

    /// Draws a scene into the back buffer (does not present).
    virtual Renderer& renderer() = 0;
    /// Pixel size, resolution requests, captures of the drawn frame.
    virtual Display& display() = 0;
    /// Mixer audio, or tracked silent audio (headless, no audio device).
    virtual AudioDevice& audio() = 0;
    /// Widths of texts in the font the renderer draws with.
    virtual const TextMeasure& textMeasure() = 0;

    /// Reads the pending events (mouse, touch, Escape and the Android back
    /// key) into `input`, with positions in reference pixels (origin top left
    /// of the reference frame). The engine clears the edge flags at the end
    /// of each frame, so this only adds to them. Returns false once the
    /// window was closed (or the program was asked to quit).
    virtual bool PollEvents(Input& input) = 0;

    /// Shows the drawn frame. Call after Engine::Step, so that end-of-frame
    /// captures see the frame before it is presented. No-op when headless.
    virtual void Present() = 0;

    /// Like PollEvents, but when no event is pending it first sleeps until
    /// one arrives (a press, a key, the window uncovered) or `seconds` have
    /// passed, so that input is read the moment it comes. Headless backends
    /// do not wait.
    virtual bool WaitForEvents(Input& input, double seconds) = 0;

    /// Sleeps until an event is pending or `seconds` have passed, reading
    /// none (they stay queued for the next read). Headless backends do not
    /// sleep.
    virtual void SleepUntilEvent(double /*seconds*/) {}

    virtual bool headless() const = 0;
    /// The render driver in use ("opengl", "software", ...), for logs.
    virtual std::string rendererName() const = 0;
};

}  // namespace platform
