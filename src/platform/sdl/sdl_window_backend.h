// The windowed backend: an SDL window with a GPU renderer, mouse and touch,
// SDL_mixer audio.
//
// Implemented features: resizable window titled "Keo Burst" that keeps the
// 480:800 frame letterboxed, high-DPI aware (drawn at the output's pixel
// size), vsync, software fallback; pointer from mouse and first finger; back
// key from Escape and the Android back key; captures of the drawn frame.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/sdl/backend.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_util.h"

namespace platform {

class SdlWindowBackend final : public Backend, private Display {
public:
    /// See CreateSdlBackend.
    static std::unique_ptr<SdlWindowBackend> Create(const BackendOptions& options, Log& log, std::string* error);
    ~SdlWindowBackend() override;

    Renderer& renderer() override { return *drawer_; }
    Display& display() override { return *this; }
    AudioDevice& audio() override { return *audio_; }
    bool PollEvents(Input& input) override;
    void Present() override;
    bool headless() const override { return false; }
    std::string rendererName() const override;

    SDL_Window* window() const { return window_.get(); }

private:
    SdlWindowBackend() = default;
    // Display
    int width() const override;
    int height() const override;
    void RequestResolution(int width, int height, bool fullscreen) override;
    RgbImage Capture() override;

    bool videoStarted_ = false;
    SdlPtr<SDL_Window> window_;
    SdlPtr<SDL_Renderer> sdlRenderer_;
    std::unique_ptr<SdlRenderer> drawer_;
    std::unique_ptr<AudioDevice> audio_;
    SdlInput input_;
};

}  // namespace platform
