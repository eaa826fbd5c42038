// SDL's software renderer drawing on an off-screen surface, behind a header
// that names no SDL type: the headless backend draws with it, so headless
// frames are drawn by exactly the code that draws the window's.
#pragma once

#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/input.h"
#include "platform/display.h"

namespace platform {

class SdlRenderer;

/// An off-screen frame: SDL's dummy video driver (no display needed), a
/// surface of a fixed size, SDL's software renderer on it, pointer and keys
/// only from events the program pushes (never SDL's polled mouse state), and
/// captures read from the surface.
class OffscreenFrame final : public Display {
public:
    /// Starts the frame at `width` x `height` pixels; pictures come from
    /// `<assetDir>/pictures/`, texts use the TrueType font at `fontPath`
    /// (or at `interimFontPath` until that file arrives, see TextCache). On
    /// failure returns null and sets `error` (if given) to one sentence
    /// saying what is wrong and what to do.
    static std::unique_ptr<OffscreenFrame> Create(int width, int height, const std::string& assetDir,
                                                  const std::string& fontPath, std::string* error,
                                                  const std::string& interimFontPath = {});
    ~OffscreenFrame() override;
    OffscreenFrame(const OffscreenFrame&) = delete;
    OffscreenFrame& operator=(const OffscreenFrame&) = delete;

    /// Draws scenes onto the surface.
    Renderer& renderer();
    /// The same renderer, for its work counters (tests and benchmarks).
    SdlRenderer& sceneRenderer();
    /// Reads the pushed events into `input`; false once a quit was pushed.
    bool PollEvents(Input& input);
    /// Finishes the queued drawing onto the surface.
    void Present();

    // Display: the off-screen frame keeps its size.
    int width() const override;
    int height() const override;
    void RequestResolution(int, int, bool) override {}
    RgbImage Capture() override;

private:
    struct Parts;
    explicit OffscreenFrame(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

}  // namespace platform
