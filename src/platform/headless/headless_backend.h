// The headless backend: the same drawing code off screen, no display needed.
//
// Implemented features: SDL's dummy video and audio drivers, chosen
// explicitly; SDL's software renderer on a surface of the requested size
// (480x800 by default); pointer and keys only from events the program pushes
// (never SDL's polled mouse state); tracked silent audio whose clips stop
// after their WAV length; captures read from the surface.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/sdl/backend.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_util.h"

namespace platform {

class HeadlessBackend final : public Backend, private Display {
public:
    /// See CreateHeadlessBackend.
    static std::unique_ptr<HeadlessBackend> Create(const BackendOptions& options, Log& log, std::string* error);
    ~HeadlessBackend() override;

    Renderer& renderer() override { return *drawer_; }
    Display& display() override { return *this; }
    AudioDevice& audio() override { return *audio_; }
    bool PollEvents(Input& input) override;
    void Present() override;
    bool headless() const override { return true; }
    std::string rendererName() const override { return "software"; }

    /// The scene renderer, for its work counters.
    SdlRenderer& sceneRenderer() { return *drawer_; }
    /// The surface drawn on (owned by the backend).
    SDL_Surface* surface() const { return surface_.get(); }

private:
    HeadlessBackend() = default;
    // Display
    int width() const override { return surface_->w; }
    int height() const override { return surface_->h; }
    /// The off-screen frame keeps its size.
    void RequestResolution(int, int, bool) override {}
    RgbImage Capture() override;

    bool videoStarted_ = false;
    SdlPtr<SDL_Surface> surface_;
    SdlPtr<SDL_Renderer> sdlRenderer_;
    std::unique_ptr<SdlRenderer> drawer_;
    std::unique_ptr<AudioDevice> audio_;
    SdlInput input_;
};

}  // namespace platform
