// The windowed backend: an SDL window with a GPU renderer (or SDL's software
// renderer into the window's surface), mouse and touch, SDL audio (features
// listed at CreateSdlBackend).
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "backends/sdl/sdl_audio.h"
#include "backends/sdl/sdl_backend.h"
#include "backends/sdl/sdl_input.h"
#include "backends/sdl/sdl_renderer.h"
#include "backends/sdl/sdl_util.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

/// The phone's back gesture, caught by the page (web/pre.js): the back key.
extern "C" EMSCRIPTEN_KEEPALIVE void keoburst_back() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_AC_BACK;
    SDL_PushEvent(&e);
}

/// The page's "turn your phone" card covers the game, or has gone (web/pre.js):
/// the game hears it as its window hidden or shown again, as for a hidden
/// page (silence, a running match paused, the pause panel on the return).
extern "C" EMSCRIPTEN_KEEPALIVE void keoburst_covered(int covered) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = covered ? SDL_WINDOWEVENT_HIDDEN : SDL_WINDOWEVENT_SHOWN;
    SDL_PushEvent(&e);
}
#endif

namespace platform {

namespace {

class SdlWindowBackend final : public Backend, private Display {
public:
    /// See CreateSdlBackend.
    static std::unique_ptr<SdlWindowBackend> Create(const BackendOptions& options, Log& log, std::string* error);
    ~SdlWindowBackend() override;

    Renderer& renderer() override { return *drawer_; }
    Display& display() override { return *this; }
    AudioDevice& audio() override { return *audio_; }
    const TextMeasure& textMeasure() override { return drawer_->textMeasure(); }
    bool PollEvents(Input& input) override;
    void Present() override;
    bool WaitForEvents(Input& input, double seconds) override;
    void SleepUntilEvent(double seconds) override;
    bool headless() const override { return false; }
    std::string rendererName() const override;

private:
    // Display
    int width() const override;
    int height() const override;
    void RequestResolution(int width, int height, bool fullscreen) override;
    RgbImage Capture() override;

    /// Opens the window as asked for in `options`.
    bool OpenWindow(const BackendOptions& options);
    /// Opens the window and its renderer, drawing as `options` asks where it
    /// can; says why not in `error`.
    bool OpenWindowAndRenderer(const BackendOptions& options, Log& log, std::string& error);
    /// Reads one event into `input`; false when it asks to quit.
    bool Handle(const SDL_Event& e, Input& input);

    explicit SdlWindowBackend(Log& log) : log_(log) {}

    Log& log_;
    bool videoStarted_ = false;
    bool fullscreenAllowed_ = false;    // opened fullscreen
    bool fullscreenRefused_ = false;    // logged once
    bool software_ = false;             // SDL's software renderer draws into the window's surface
    std::uint64_t presentedFrame_ = 0;  // the renderer's frame count when last presented
    SdlPtr<SDL_Window> window_;
    SdlPtr<SDL_Renderer> sdlRenderer_;
    std::unique_ptr<SdlRenderer> drawer_;
    std::unique_ptr<AudioDevice> audio_;
    SdlInput input_;
    bool textStarted_ = false;  // SDL's text input started for a text entry
};

/// Whether the machine has a GPU driver at all (on Linux, a DRM device).
bool HasGpuDevice() {
#ifdef __linux__
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("card") || name.starts_with("renderD")) return true;
    }
    return false;
#else
    return true;
#endif
}

/// The OpenGL renderer string ("llvmpipe (LLVM 15.0.6, 256 bits)", a GPU's
/// name) of an SDL renderer that draws with OpenGL; empty for others.
std::string GlRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || !std::string_view(info.name).starts_with("opengl"))
        return {};
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : std::string();
}

/// Shrinks a wanted window size to fit the display's usable area, keeping
/// its aspect.
void FitToDisplay(int& w, int& h) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    const float f = std::min({1.0f, usable.w / static_cast<float>(w), usable.h / static_cast<float>(h)});
    w = std::max(1, static_cast<int>(std::floor(w * f)));
    h = std::max(1, static_cast<int>(std::floor(h * f)));
}

/// Starts SDL's video; says why it could not, or nothing.
std::string StartVideo() {
    // The game reads no typed text, so its input method needs no compose
    // table: without one named, libX11 would parse the locale's (thousands of
    // lines, some 8 ms of every start) when SDL opens the input method. Only
    // for SDL's start: programs the game opens (the browser) inherit the
    // player's own setting.
    const bool composeNamed = std::getenv("XCOMPOSEFILE") != nullptr;
    if (!composeNamed) setenv("XCOMPOSEFILE", "/dev/null", 0);
    bool videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // Without a display SDL falls back on drivers that draw nowhere; a window
    // nobody can see is only wanted when asked for by name.
    auto drawsNowhere = [] {
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        return driver == "offscreen" || driver == "dummy";
    };
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (videoStarted && drawsNowhere() && !asked) {
        // SDL's own pick, started again in one process on a busy machine,
        // now and then passes over a display that is there (seen under Xvfb
        // with every core busy: one start in two), while the same display
        // named outright starts at once. So the drivers that draw on a
        // screen are named once before giving up.
        std::string real;
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
            const std::string name = SDL_GetVideoDriver(i);
            if (name != "offscreen" && name != "dummy") real += (real.empty() ? "" : ",") + name;
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, real.c_str());
        videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    if (!composeNamed) unsetenv("XCOMPOSEFILE");
    if (!videoStarted)
        return std::string("no display found (") + SDL_GetError() + "): run with --headless, or set DISPLAY";
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (drawsNowhere() && (!asked || driver != asked)) {
        return "no display found (SDL could only start its " + driver +
               " video driver): run with --headless, or set DISPLAY";
    }
    return {};
}

}  // namespace

std::unique_ptr<SdlWindowBackend> SdlWindowBackend::Create(const BackendOptions& options, Log& log,
                                                           std::string* error) {
    auto fail = [&](std::string message) {
        if (error) *error = std::move(message);
        return nullptr;
    };
    const std::string font = options.fontPath.empty() ? DefaultFontPath() : options.fontPath;
    std::string fontError;
    // A font still on its way is checked when it comes; its stand-in now.
    if (!TextCache::CheckFont(TextCache::FirstFont(font, options.interimFontPath), &fontError)) return fail(fontError);
    if (options.width <= 0 || options.height <= 0) return fail("the window size must be positive, e.g. --size 480x800");

    // A headless backend earlier in this process may have chosen the dummy
    // drivers; go back to SDL's own choice (or the environment's).
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    std::unique_ptr<SdlWindowBackend> b(new SdlWindowBackend(log));
    b->fullscreenAllowed_ = options.fullscreen;
    if (std::string why = StartVideo(); !why.empty()) return fail(why);
    b->videoStarted_ = true;
    if (std::string why; !b->OpenWindowAndRenderer(options, log, why)) return fail(why);
    b->drawer_ = std::make_unique<SdlRenderer>(b->sdlRenderer_.get(), options.assetDir, font, options.interimFontPath);
    // The window's surface keeps its pixels between presents (a GPU's back
    // buffer does not), so a frame draws and shows only what changed.
    b->drawer_->SetKeepsPixels(b->software_);
    if (!options.rasterDir.empty()) {
        const SDL_version* image = IMG_Linked_Version();
        b->drawer_->KeepRastersIn(std::make_unique<RasterStore>(
            options.rasterDir, "SDL_image " + std::to_string(image->major) + "." + std::to_string(image->minor) + "." +
                                   std::to_string(image->patch)));
    }
    b->audio_ = CreateMixerAudio(options.soundDir, log, options.lateSounds);
    return b;
}

bool SdlWindowBackend::OpenWindowAndRenderer(const BackendOptions& options, Log& log, std::string& error) {
    // Scaled pictures (size steps, captures shown smaller) filter smoothly.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    using Drawing = BackendOptions::Drawing;
    Drawing drawing = options.drawing;
    std::string why;  // why the software renderer draws
    if (drawing == Drawing::Auto && !HasGpuDevice()) {
        drawing = Drawing::Software;
        why = "no GPU";
    }
    std::string gl;
    if (drawing != Drawing::Software) {
        if (!OpenWindow(options)) {
            error = std::string("the window could not be opened (") + SDL_GetError() + "): run with --headless";
            return false;
        }
        const Uint32 rflags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        sdlRenderer_.reset(SDL_CreateRenderer(window_.get(), -1, rflags));
        if (!sdlRenderer_) {
            why = std::string("no accelerated renderer: ") + SDL_GetError();
            drawing = Drawing::Software;
        } else if (gl = GlRendererName(sdlRenderer_.get()); drawing == Drawing::Auto && IsSoftwareRasteriser(gl)) {
            // OpenGL on the CPU is slower than SDL's own software renderer
            // and costs threads and memory: start again without it.
            why = "OpenGL is only " + gl;
            drawing = Drawing::Software;
            sdlRenderer_.reset();
            window_.reset();
        }
    }
    if (drawing == Drawing::Software) {
        // Left on, SDL would back the window's surface with an OpenGL texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!window_ && !OpenWindow(options)) {
            error = std::string("the window could not be opened (") + SDL_GetError() + "): run with --headless";
            return false;
        }
        sdlRenderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
    }
    if (!sdlRenderer_) {
        error = std::string("no renderer for the window (") + SDL_GetError() + "): run with --headless";
        return false;
    }
    if (drawing == Drawing::Software) {
        log.Write("drawing with the software renderer into the window" + (why.empty() ? "" : " (" + why + ")"));
    } else {
        log.Write("drawing with " + rendererName() + (gl.empty() ? "" : " on " + gl));
    }
    software_ = drawing == Drawing::Software;
    return true;
}

bool SdlWindowBackend::OpenWindow(const BackendOptions& options) {
    int w = options.width, h = options.height;
    FitToDisplay(w, h);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags));
    if (!window_) return false;
    SDL_SetWindowMinimumSize(window_.get(), 120, 200);
    return true;
}

SdlWindowBackend::~SdlWindowBackend() {
    audio_.reset();
    drawer_.reset();
    sdlRenderer_.reset();
    window_.reset();
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindowBackend::Handle(const SDL_Event& e, Input& input) {
    if (e.type == SDL_WINDOWEVENT &&
        (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
         e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED)) {
        drawer_->Invalidate();  // the window's pixels are gone or resized: draw it again
    }
    // Out of sight, out of hearing: a minimised window (a hidden page) is
    // silent until it shows again.
    if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN)
            audio_->SetPaused(true);
        else if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
            audio_->SetPaused(false);
    }
    SdlInput::Geometry g;
    int winW = 0, winH = 0;
    SDL_GetWindowSize(window_.get(), &winW, &winH);
    SDL_GetRendererOutputSize(sdlRenderer_.get(), &g.outputW, &g.outputH);
    g.box = Letterbox::Fit(g.outputW, g.outputH);
    if (winW > 0 && winH > 0) {
        g.pixelsPerPointX = static_cast<float>(g.outputW) / winW;
        g.pixelsPerPointY = static_cast<float>(g.outputH) / winH;
    }
    return input_.Handle(e, input, g);
}

bool SdlWindowBackend::PollEvents(Input& input) {
    // A text entry of the game's has the focus: SDL's text input (a phone's
    // keyboard, the desktop's input method) is started for it and stopped
    // after it; otherwise SDL's own setting stands (typed text reaches the
    // game only while it wants it).
    if (input.wantsText != textStarted_) {
        textStarted_ = input.wantsText;
        if (textStarted_)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
    bool running = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) running = Handle(e, input) && running;
    return running;
}

bool SdlWindowBackend::WaitForEvents(Input& input, double seconds) {
    // Whole milliseconds, rounded up: waking early would only mean waiting again.
    const int ms = seconds <= 0 ? 0 : static_cast<int>(std::min(1000.0, std::ceil(seconds * 1000)));
    // Waiting without taking the event (null) leaves SDL's end-of-poll
    // marker queued, so the wait does not read the display once more before
    // it sleeps: a wait that times out asks the X server ten times instead
    // of fourteen, which is most of what a still screen costs. The poll then
    // takes what woke it.
    if (SDL_WaitEventTimeout(nullptr, ms) == 0) return true;
    return PollEvents(input);
}

void SdlWindowBackend::SleepUntilEvent(double seconds) {
    const int ms = seconds <= 0 ? 0 : static_cast<int>(std::min(1000.0, std::ceil(seconds * 1000)));
    SDL_WaitEventTimeout(nullptr, ms);  // leaves the event queued
}

void SdlWindowBackend::Present() {
    const SdlRenderer::DrawnAreas drawn = drawer_->TakeDrawnAreas();
    if (software_ && !drawn.whole) {
        // Only the areas drawn since the last present go to the display.
        SDL_RenderFlush(sdlRenderer_.get());
        if (!drawn.rects.empty()) {
            SDL_UpdateWindowSurfaceRects(window_.get(), drawn.rects.data(), static_cast<int>(drawn.rects.size()));
        }
    } else {
        SDL_RenderPresent(sdlRenderer_.get());
    }
    presentedFrame_ = drawer_->framesDrawn();
}

std::string SdlWindowBackend::rendererName() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(sdlRenderer_.get(), &info) != 0 || !info.name) return "unknown";
    return info.name;
}

int SdlWindowBackend::width() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdlRenderer_.get(), &w, &h);
    return w;
}

int SdlWindowBackend::height() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdlRenderer_.get(), &w, &h);
    return h;
}

void SdlWindowBackend::RequestResolution(int w, int h, bool fullscreen) {
    // On a desktop the player decides about fullscreen: a window opened in a
    // window stays one, at the size the player gave it. (Without a window
    // manager SDL would also take the desktop's size for a window that X
    // never resized, and draw the frame off to the side.)
    if (fullscreen && !fullscreenAllowed_) {
        if (!fullscreenRefused_) log_.Write("the game asked for fullscreen; the window stays a window");
        fullscreenRefused_ = true;
        return;
    }
    SDL_SetWindowFullscreen(window_.get(), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (fullscreen || w <= 0 || h <= 0) return;
    // The request is in pixels; the window is sized in window coordinates,
    // which differ on high-DPI displays.
    int winW = 0, winH = 0;
    SDL_GetWindowSize(window_.get(), &winW, &winH);
    const float ratio = winW > 0 ? static_cast<float>(width()) / winW : 1.0f;
    w = static_cast<int>(std::lround(w / ratio));
    h = static_cast<int>(std::lround(h / ratio));
    FitToDisplay(w, h);
    SDL_SetWindowSize(window_.get(), w, h);
}

RgbImage SdlWindowBackend::Capture() {
    // After a present, an OpenGL back buffer holds nothing defined: a capture
    // of a frame that was not drawn again draws it again first.
    if (drawer_->framesDrawn() == presentedFrame_) drawer_->DrawAgain();
    return ReadRendererPixels(sdlRenderer_.get());
}

bool IsSoftwareRasteriser(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (name.find(cpu) != std::string::npos) return true;
    return false;
}

std::unique_ptr<Backend> CreateSdlBackend(const BackendOptions& options, Log& log, std::string* error) {
    return SdlWindowBackend::Create(options, log, error);
}

}  // namespace platform
