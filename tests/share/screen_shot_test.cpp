// The screenshot panel: capture at the end of the press frame, the panel and
// its buttons in order, share and cancel, and the capture's size.
#include "share/screen_shot.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "doubles/memory_services.h"
#include "engine/engine.h"
#include "engine/scene_builder.h"
#include "platform/display.h"
#include "share/screenshot_panel.h"
#include "sound/sound_controller.h"
#include "state/game_data.h"

namespace {

using platform::RgbImage;

/// A screen whose finished frame n is filled with the value n (mod 256), and
/// which notes what a hook sees at each capture.
class FrameDisplay final : public platform::Display {
public:
    int width() const override { return w; }
    int height() const override { return h; }
    void RequestResolution(int, int, bool) override {}
    // Counts first and calls the hook second, so a hook sees the panel as it stands at the moment
    // of capture, before any image exists.
    RgbImage Capture() override {
        ++captures;
        if (onCapture) onCapture();
        RgbImage image{w, h, {}};
        // Each byte carries the frame number, so a test can tell which frame was captured from a
        // single pixel: frame 300 gives 300 % 256 = 44. The cast comes first so that the product
        // is worked out in `std::size_t`; for 48 by 80 it is 11520 bytes.
        image.pixels.assign(static_cast<std::size_t>(w) * h * 3, static_cast<std::uint8_t>(frame % 256));
        return image;
    }
    int w = 48, h = 80;
    std::uint64_t frame = 0;
    int captures = 0;
    std::function<void()> onCapture;
};

// Drives the real panel in an engine stepped by hand at 60 frames a second. The services and
// `photos` come from the base class, so they are built before `screen` and `engine` and outlive
// them both.
class ScreenShotTest : public ::testing::Test, protected platform::MemoryServices {
protected:
    // The static game data is cleared first because it would otherwise carry a capture over from
    // an earlier test. The display and log are set up before the engine is built on `services`.
    // The last step runs one frame, so every test starts with the panel already in the frame loop.
    ScreenShotTest() {
        GameData::ResetForTests();
        services.display = &screen;
        // Kept lines are what the failed save test reads back.
        services.log.SetKeepLines(true);
        services.log.SetQuiet(true);
        engine = std::make_unique<platform::Engine>(services, nullptr);
        platform::Scene& s = engine->scene();
        SoundController::CreateObject(s);
        auto& canvas = platform::build::CanvasRoot(s, "Canvas", 0);
        button = &platform::build::ImageButton(s, canvas, "ScreenShot", {400, 20, 60, 60}, "camera");
        shot = &BuildScreenShotPanel(s, button->object());
        Step();
    }
    ~ScreenShotTest() override {
        // The engine goes first, while the services, the display and the static data it may still
        // use exist; only then is the static data cleared.
        engine.reset();
        GameData::ResetForTests();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // Must be set before the engine steps, since a capture happens inside that call and
            // reads it. After 41 steps, the next one draws frame 42.
            screen.frame = services.time.stepCount() + 1;  // the frame about to be drawn
            engine->Step(1.0f / 60);
        }
    }
    /// A press of `b` in the next frame, as a tap would give it.
    void PressInNextFrame(platform::Button& b) {
        platform::Rect r = b.ScreenRect();
        // Aims at the middle of the button's rectangle, whatever lies on top of it; the panel test
        // relies on this to tap a covered button.
        services.input.pointerPosition = {r.x + r.w / 2, r.y + r.h / 2};
        // Down and up fall in the same frame, so one step carries the whole tap.
        services.input.pointerDown = services.input.pointerUp = true;
        Step();
    }
    bool Shown(platform::Button* b) const { return b->object().activeInHierarchy(); }
    bool PanelShown() const { return shot->panelScreenshot->activeInHierarchy(); }
    // One byte stands for the whole picture, as the fake display fills it with a single value. A
    // capture must exist before this is called.
    std::uint8_t CapturedValue() const { return GameData::ScreenShot->pixels.at(0); }
    bool ClickPlaying() { return SoundController::Intance->GetClip(CLIP::CLICK)->isPlaying(); }

    /// The display `services` leads to.
    FrameDisplay screen;
    std::unique_ptr<platform::Engine> engine;
    platform::Button* button = nullptr;
    ScreenShot* shot = nullptr;
};

TEST_F(ScreenShotTest, StartsIdleWithTheScreenSizeAndTheWholeScreenAsItsArea) {
    EXPECT_FALSE(PanelShown());
    EXPECT_FALSE(Shown(shot->facebookShare));
    EXPECT_FALSE(Shown(shot->cancel));
    EXPECT_EQ(shot->width, 48);
    EXPECT_EQ(shot->height, 80);
    EXPECT_EQ(shot->rect.x, 0);
    EXPECT_EQ(shot->rect.w, 48);
    EXPECT_EQ(shot->rect.h, 80);
    EXPECT_EQ(GameData::ScreenShot, nullptr);
}

TEST_F(ScreenShotTest, CapturesThePressFrameBeforeThePanelShowsThenButtonsAfterOneSecond) {
    // Starts as true so that the check below also fails if the hook never runs.
    bool panelInCapture = true;
    screen.onCapture = [&] { panelInCapture = PanelShown(); };
    PressInNextFrame(*button);
    // Saved now because each later step overwrites `screen.frame`.
    const std::uint64_t pressFrame = screen.frame;
    EXPECT_TRUE(ClickPlaying());
    ASSERT_NE(GameData::ScreenShot, nullptr);
    EXPECT_EQ(CapturedValue(), pressFrame % 256) << "the frame the press was drawn in";
    EXPECT_FALSE(panelInCapture) << "the panel shows only after its capture";
    EXPECT_EQ(GameData::ScreenShot->width, 48);
    EXPECT_EQ(GameData::ScreenShot->height, 80);
    EXPECT_EQ(GameData::ScreenShot->pixels.size(), 48u * 80u * 3u);
    EXPECT_TRUE(PanelShown());
    // Compares the image object itself, not its pixels: the panel shows the very capture that the
    // game data holds.
    EXPECT_EQ(shot->img->texture(), GameData::ScreenShot);
    EXPECT_FALSE(Shown(shot->facebookShare));
    EXPECT_FALSE(Shown(shot->cancel));

    Step(58);  // 59 frames since the press: just short of a second
    EXPECT_FALSE(Shown(shot->facebookShare));
    // This makes 61 frames, about 1.017 s, against 59 frames, about 0.983 s, above. Stepping past
    // frame 60 keeps the check clear of rounding in the summed float frame times.
    Step(2);
    EXPECT_TRUE(Shown(shot->facebookShare));
    EXPECT_TRUE(Shown(shot->cancel));
    EXPECT_EQ(screen.captures, 1) << "nothing is captured at any other time";
}

TEST_F(ScreenShotTest, ShareAndCancelCloseEverythingAndKeepTheCapture) {
    // Both rounds use one fixture, so the second also proves that the panel opens again after
    // being closed.
    for (bool share : {true, false}) {
        SCOPED_TRACE(share ? "share" : "cancel");
        PressInNextFrame(*button);
        Step(61);
        const auto capture = GameData::ScreenShot;
        // Silences the click of the opening press, so the sound checked below can only come from
        // share or cancel.
        SoundController::Intance->StopClip(CLIP::CLICK);
        PressInNextFrame(share ? *shot->facebookShare : *shot->cancel);
        EXPECT_TRUE(ClickPlaying());
        EXPECT_FALSE(PanelShown());
        EXPECT_FALSE(Shown(shot->facebookShare));
        EXPECT_FALSE(Shown(shot->cancel));
        EXPECT_EQ(GameData::ScreenShot, capture);
        // Two seconds, twice the buttons' delay, so a wait left running would have ended by now.
        Step(120);
        EXPECT_FALSE(PanelShown()) << "nothing comes back by itself";
    }
    EXPECT_EQ(photos.kept.size(), 1u) << "only share keeps the picture";
}

TEST_F(ScreenShotTest, ShareKeepsThePictureOnTheDeviceAndNamesItInAToast) {
    PressInNextFrame(*button);
    Step(61);
    PressInNextFrame(*shot->facebookShare);
    ASSERT_EQ(photos.kept.size(), 1u);
    EXPECT_EQ(photos.kept[0].pixels, GameData::ScreenShot->pixels);
    EXPECT_FALSE(PanelShown()) << "the panel closes at once";
    EXPECT_EQ(services.toasts.current(), "") << "the album answers in a later frame, not inside the press";
    Step();
    EXPECT_EQ(services.toasts.current(), "Screenshot saved to\nAlbum/\npicture 1.png");
}

TEST_F(ScreenShotTest, FailedSaveSaysSoAndLosesNothingElse) {
    photos.failing = true;
    PressInNextFrame(*button);
    Step(61);
    const auto capture = GameData::ScreenShot;
    PressInNextFrame(*shot->facebookShare);
    Step();
    EXPECT_EQ(services.toasts.current(), "Could not save the screenshot");
    // The reason must be in the newest log line; an earlier one does not count.
    EXPECT_NE(services.log.Lines().back().find("the album is full"), std::string::npos);
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(GameData::ScreenShot, capture);
}

TEST_F(ScreenShotTest, TwoPressesEndWithTheLastCapture) {
    shot->OnClick();
    Step();
    const auto first = GameData::ScreenShot;
    // Called directly because a tap at the button would land on the open panel.
    shot->OnClick();  // the panel is open: a second capture in flight
    Step();
    ASSERT_NE(GameData::ScreenShot, first);
    EXPECT_EQ(CapturedValue(), screen.frame % 256);
    EXPECT_EQ(shot->img->texture(), GameData::ScreenShot);
    Step(60);
    EXPECT_TRUE(Shown(shot->cancel)) << "the first press's wait shows the buttons";
}

TEST_F(ScreenShotTest, PanelKeepsPressesFromTheScreenBelow) {
    PressInNextFrame(*button);
    // The point is the middle of the button as the fixture places it: 400 + 60 / 2 and 20 + 60 /
    // 2.
    EXPECT_EQ(platform::ButtonAt(engine->scene(), {430, 50}), nullptr) << "the capture button is under the panel";
    PressInNextFrame(*button);  // a tap where the capture button is, under the panel
    Step();
    EXPECT_EQ(screen.captures, 1) << "the panel takes the press";
}

TEST(ScreenShotFit, CaptureKeepsItsSizeAndShowsTheWholeFrame) {
    auto solid = [](int w, int h, std::uint8_t v) {
        return RgbImage{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 3, v)};
    };
    // Four different greys, row by row: 0 and 90 above, 180 and 255 below. A flipped or mirrored
    // copy would therefore change the first row.
    RgbImage pattern{2, 2, {0, 0, 0, 90, 90, 90, 180, 180, 180, 255, 255, 255}};
    struct Case {
        const char* name;
        RgbImage frame;
        int w, h;
        std::vector<std::uint8_t> firstRow;  ///< the capture's first pixel row, channel by channel
    };
    // The resampled frames have one flat colour, so the expected values hold however neighbouring
    // pixels are weighted.
    const Case cases[] = {
        {"same size: the frame itself", pattern, 2, 2, {0, 0, 0, 90, 90, 90}},
        {"larger frame: resampled down", solid(8, 8, 70), 2, 2, {70, 70, 70, 70, 70, 70}},
        {"smaller frame: resampled up", solid(1, 1, 200), 3, 1, {200, 200, 200, 200, 200, 200, 200, 200, 200}},
        {"no frame: black", RgbImage{}, 2, 1, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RgbImage out = ScreenShot::Fit(c.frame, c.w, c.h);
        EXPECT_EQ(out.width, c.w);
        EXPECT_EQ(out.height, c.h);
        // Stops here on a wrong size, since the next line would otherwise read beyond the end of a
        // short buffer.
        ASSERT_EQ(out.pixels.size(), static_cast<std::size_t>(c.w) * c.h * 3);
        EXPECT_EQ(std::vector<std::uint8_t>(out.pixels.begin(), out.pixels.begin() + c.w * 3), c.firstRow);
    }
    // Halving a frame keeps its left and right halves apart.
    RgbImage halves{4, 1, {10, 10, 10, 10, 10, 10, 250, 250, 250, 250, 250, 250}};
    // Each output pixel covers two source pixels, 10 with 10 and 250 with 250. Mixing across the
    // middle would give values in between, such as 130.
    EXPECT_EQ(ScreenShot::Fit(halves, 2, 1).pixels, (std::vector<std::uint8_t>{10, 10, 10, 250, 250, 250}));
}

}  // namespace
