// The headless backend: an off-screen frame and tracked audio.
#include "backends/headless/headless_backend.h"

#include "backends/sdl/clip_info.h"
#include "backends/sdl/offscreen_frame.h"
#include "backends/sdl/sdl_backend.h"
#include "backends/sdl/sdl_renderer.h"
#include "doubles/tracked_audio.h"

namespace platform {

// Combines one OffscreenFrame, which serves drawing, display, text measuring and events, with a
// TrackedAudio fed with the clip lengths from the sound folder. Create builds the frame first and
// returns null if that fails, passing error along for the reason. The accessors dereference frame_
// and audio_ without a check, which holds because a backend leaves Create only with both set.
std::unique_ptr<HeadlessBackend> HeadlessBackend::Create(const BackendOptions& options, Log& log, std::string* error) {
    const std::string font = options.fontPath.empty() ? DefaultFontPath() : options.fontPath;
    std::unique_ptr<HeadlessBackend> b(new HeadlessBackend());
    b->frame_ =
        OffscreenFrame::Create(options.width, options.height, options.assetDir, font, error, options.interimFontPath);
    if (!b->frame_) return nullptr;
    b->audio_ = std::make_unique<TrackedAudio>(ClipLengths(options.soundDir, log));
    return b;
}

// Defined here because the header only forward-declares OffscreenFrame, and unique_ptr needs the
// full type to delete it.
HeadlessBackend::~HeadlessBackend() {
    audio_.reset();
    frame_.reset();
}

Renderer& HeadlessBackend::renderer() { return frame_->renderer(); }
Display& HeadlessBackend::display() { return *frame_; }
const TextMeasure& HeadlessBackend::textMeasure() { return frame_->sceneRenderer().textMeasure(); }
SdlRenderer& HeadlessBackend::sceneRenderer() { return frame_->sceneRenderer(); }
bool HeadlessBackend::PollEvents(Input& input) { return frame_->PollEvents(input); }
void HeadlessBackend::Present() { frame_->Present(); }

std::unique_ptr<Backend> CreateHeadlessBackend(const BackendOptions& options, Log& log, std::string* error) {
    return HeadlessBackend::Create(options, log, error);
}

}  // namespace platform
