// The headless backend: the same drawing code off screen, no display needed.
//
// Implemented features: SDL's dummy video and audio drivers, chosen
// explicitly; SDL's software renderer on a surface of the requested size
// (480x800 by default); pointer and keys only from events the program pushes
// (never SDL's polled mouse state); tracked silent audio whose clips stop
// after their WAV length; captures read from the surface.
#pragma once

#include <memory>
#include <string>

#include "engine/backend.h"
#include "platform/log.h"

namespace platform {

class OffscreenFrame;
class SdlRenderer;

class HeadlessBackend final : public Backend {
public:
    /// See CreateHeadlessBackend.
    static std::unique_ptr<HeadlessBackend> Create(const BackendOptions& options, Log& log, std::string* error);
    ~HeadlessBackend() override;

    Renderer& renderer() override;
    Display& display() override;
    AudioDevice& audio() override { return *audio_; }
    const TextMeasure& textMeasure() override;
    bool PollEvents(Input& input) override;
    void Present() override;
    /// Headless frames follow one another as fast as they can.
    bool WaitForEvents(Input& input, double) override { return PollEvents(input); }
    bool headless() const override { return true; }
    std::string rendererName() const override { return "software"; }

    /// The scene renderer, for its work counters.
    SdlRenderer& sceneRenderer();

private:
    HeadlessBackend() = default;
    std::unique_ptr<OffscreenFrame> frame_;
    std::unique_ptr<AudioDevice> audio_;
};

/// Off-screen drawing with SDL's software renderer on a surface of
/// options.width x options.height, SDL's dummy video and audio drivers, no
/// display needed; tracked audio whose clips end after their WAV length. On
/// failure returns null and sets `error` (if given) to one sentence saying
/// what is wrong and what to do.
std::unique_ptr<Backend> CreateHeadlessBackend(const BackendOptions& options, Log& log, std::string* error);

}  // namespace platform
