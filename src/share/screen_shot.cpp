// Capture at the end of the frame, the panel, and the share that stays on the device.
#include "share/screen_shot.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/services.h"
#include "platform/photos.h"
#include "sound/sound_controller.h"
#include "state/game_data.h"

namespace {

// A null button is skipped, so a screen may leave out share or cancel.
void Show(platform::Button* button, bool shown) {
    if (button) button->object().SetActive(shown);
}

}  // namespace

// Each side is filled in separately: a width of 300 with a height of 0 becomes 300 by the
// display's height.
void ScreenShot::OnCreate() {
    const platform::Display& display = *services().display;
    if (width <= 0) width = display.width();
    if (height <= 0) height = display.height();
}

void ScreenShot::Start() {
    // Captures take their size from this rectangle, so changing `width` or `height` after Start
    // does not affect them.
    rect = {0, 0, static_cast<float>(width), static_cast<float>(height)};
    if (auto* own = object().GetComponent<platform::Button>()) own->AddPressHandler([this] { OnClick(); });
    // The panel's builder assigns these references after adding the component, which is why they
    // are read here and not in OnCreate.
    if (facebookShare) facebookShare->AddPressHandler([this] { ShareScreenShotToFacebook(); });
    if (cancel) cancel->AddPressHandler([this] { Cancel(); });
}

void ScreenShot::PlayClick() {
    if (SoundController::Intance) SoundController::Intance->Play(CLIP::CLICK);
}

void ScreenShot::OnClick() {
    PlayClick();
    StartRoutine(TakeScreenshot(this));
}

void ScreenShot::ShareScreenShotToFacebook() {
    PlayClick();
    // The callback holds the services by reference and not `this`, so it can still report once the
    // component is destroyed.
    platform::Services& s = services();
    // The picture is encoded and written off the frame loop; its answer comes
    // in a later frame, when this screen may be gone (the services are not).
    if (GameData::ScreenShot)
        s.photos->Keep(GameData::ScreenShot, [&s](const platform::Photos::Kept& kept) {
            // The player gets a toast either way; the detailed reason for a failure goes only to
            // the log.
            if (kept.ok) {
                s.toasts.Show("Screenshot saved to\n" + kept.folder + "/\n" + kept.name, 3.5f);
            } else {
                s.log.Error("The screenshot could not be saved: " + kept.error);
                s.toasts.Show("Could not save the screenshot", 3.5f);
            }
        });
    // The panel closes at once, without waiting for the save. With no capture held, closing it is
    // all that happens.
    callcancel();
}

void ScreenShot::Cancel() {
    PlayClick();
    callcancel();
}

void ScreenShot::callcancel() {
    // The buttons carry their own active flags, separate from the panel's, so hiding the panel
    // alone would leave them switched on for its next opening.
    Show(facebookShare, false);
    Show(cancel, false);
    if (panelScreenshot) panelScreenshot->SetActive(false);
}

platform::Routine ScreenShot::TakeScreenshot(ScreenShot* self) {
    // Waiting for the end of the frame lets drawing finish first. The panel is activated only
    // after the capture, so opening it does not put it in its own picture.
    co_await platform::WaitEndOfFrame();
    // The new capture replaces the previous one, which is released once the
    // panel no longer shows it.
    const int w = static_cast<int>(self->rect.w), h = static_cast<int>(self->rect.h);
    // The picture is immutable and shared: GameData, the panel's element and a save in progress
    // can refer to one buffer without copying it.
    auto shot = std::make_shared<const platform::RgbImage>(Fit(self->services().display->Capture(), w, h));
    GameData::ScreenShot = shot;
    if (self->panelScreenshot) self->panelScreenshot->SetActive(true);
    // The delay runs as a separate routine, so the picture below is set without waiting for the
    // buttons.
    self->StartRoutine(showButton(self));
    if (self->img) self->img->SetTexture(std::move(shot));
}

platform::Routine ScreenShot::showButton(ScreenShot* self) {
    co_await platform::WaitSeconds(1.0f);
    Show(self->facebookShare, true);
    Show(self->cancel, true);
}

platform::RgbImage ScreenShot::Fit(const platform::RgbImage& frame, int width, int height) {
    platform::RgbImage out;
    // Negative sizes become 0 and give an empty picture.
    out.width = std::max(0, width);
    out.height = std::max(0, height);
    // The cast comes first so that the product is computed in std::size_t and not in int. The zero
    // fill makes the picture black until pixels are written.
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height * 3, 0);
    // A frame without size, or with fewer than three bytes per pixel, is not read at all; the
    // caller gets a black picture of the requested size.
    const bool whole = frame.width > 0 && frame.height > 0 &&
                       frame.pixels.size() >= static_cast<std::size_t>(frame.width) * frame.height * 3;
    if (!whole || out.pixels.empty()) return out;
    if (frame.width == out.width && frame.height == out.height) {
        // Only the bytes the size calls for are copied, so surplus bytes at the end of the frame
        // are dropped.
        out.pixels.assign(frame.pixels.begin(), frame.pixels.begin() + static_cast<std::ptrdiff_t>(out.pixels.size()));
        return out;
    }
    // Bilinear resampling, pixel centres aligned.
    const float sx = static_cast<float>(frame.width) / out.width, sy = static_cast<float>(frame.height) / out.height;
    auto at = [&](int x, int y, int c) {
        return static_cast<float>(frame.pixels[(static_cast<std::size_t>(y) * frame.width + x) * 3 + c]);
    };
    for (int y = 0; y < out.height; ++y) {
        // Shrinking 4 rows to 2 gives sy = 2, so row 0 samples at 0.5 * 2 - 0.5 = 0.5, halfway
        // between source rows 0 and 1. Enlarging 2 to 4 gives -0.25 for row 0, which the clamp
        // moves to 0.
        const float fy = std::clamp((y + 0.5f) * sy - 0.5f, 0.0f, static_cast<float>(frame.height - 1));
        // On the last row the lower neighbour is the row itself, which keeps the read inside the
        // frame.
        const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, frame.height - 1);
        const float ty = fy - y0;
        for (int x = 0; x < out.width; ++x) {
            const float fx = std::clamp((x + 0.5f) * sx - 0.5f, 0.0f, static_cast<float>(frame.width - 1));
            const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, frame.width - 1);
            const float tx = fx - x0;
            for (int c = 0; c < 3; ++c) {
                // Blending runs along x on both rows first, then between the rows by `ty`. Weights
                // lie between 0 and 1, so the rounded result fits a byte.
                const float top = at(x0, y0, c) + (at(x1, y0, c) - at(x0, y0, c)) * tx;
                const float bottom = at(x0, y1, c) + (at(x1, y1, c) - at(x0, y1, c)) * tx;
                out.pixels[(static_cast<std::size_t>(y) * out.width + x) * 3 + c] =
                    static_cast<std::uint8_t>(std::lround(top + (bottom - top) * ty));
            }
        }
    }
    return out;
}
