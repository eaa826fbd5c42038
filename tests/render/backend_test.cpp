// Backend start-up: errors as one clear sentence, display sizes, tracked audio.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "backends/sdl/sdl_backend.h"
#include "engine/audio_source.h"
#include "render_fixture.h"
#include "test_wav.h"

namespace render_test {
namespace {

// Starts the headless and the window backend with good and bad options: a failed start must give
// no backend and an error text that tells the user what to do, a good one a display and audio that
// behave as asked. Some tests run on the fixture's headless backend and engine. The window tests
// create their own backend, and the drawing test lends its display and audio to the shared
// services_ while its engine lives. Environment variables belong to the whole process, so a test
// that changes them puts them back or clears them before it goes on.
TEST_F(RenderTest, MissingFontIsAClearStartUpError) {
    BackendOptions options;
    options.fontPath = (dir_ / "NoSuchFont.ttf").string();
    // Both ways of starting have to report the missing font alike, down to the name of the package
    // that brings it.
    for (bool headless : {true, false}) {
        std::string error;
        auto backend = headless ? CreateHeadlessBackend(options, services_.log, &error)
                                : CreateSdlBackend(options, services_.log, &error);
        EXPECT_FALSE(backend);
        EXPECT_NE(error.find("font not found"), std::string::npos) << error;
        EXPECT_NE(error.find("fonts-dejavu-core"), std::string::npos) << error;
    }
}

TEST_F(RenderTest, BadFrameSizeIsAClearStartUpError) {
    BackendOptions options;
    // Only the width is bad; one side of 0 is enough to refuse the start, and the message must
    // name the option that sets it.
    options.width = 0;
    std::string error;
    EXPECT_FALSE(CreateHeadlessBackend(options, services_.log, &error));
    EXPECT_NE(error.find("--size"), std::string::npos) << error;
}

TEST_F(RenderTest, WindowWithoutADisplayIsAClearStartUpError) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Copied before unsetenv, after which the pointers from getenv may no longer be valid. From
    // here on display and wayland only tell whether the variable was set, since an empty value is
    // not the same as none.
    std::string savedDisplay = display ? display : "", savedWayland = wayland ? wayland : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::string error;
    auto backend = CreateSdlBackend(BackendOptions{}, services_.log, &error);
    // Restored before the skip and the checks below, because GTEST_SKIP leaves the test at once
    // and later tests need the display.
    if (display) setenv("DISPLAY", savedDisplay.c_str(), 1);
    if (wayland) setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
    if (backend) GTEST_SKIP() << "SDL found a display without DISPLAY (" << backend->rendererName() << ")";
    EXPECT_NE(error.find("no display found"), std::string::npos) << error;
    EXPECT_NE(error.find("--headless"), std::string::npos) << error;
}

TEST_F(RenderTest, HeadlessDisplayHasTheRequestedSizeAndKeepsIt) {
    Open(300, 500);
    EXPECT_TRUE(backend_->headless());
    EXPECT_EQ(services_.display->width(), 300);
    EXPECT_EQ(services_.display->height(), 500);
    // A headless display ignores the request: it stays 300x500, and so do the captures.
    services_.display->RequestResolution(1024, 768, true);
    EXPECT_EQ(services_.display->width(), 300);
    RgbImage shot = Frame();
    EXPECT_EQ(shot.width, 300);
    EXPECT_EQ(shot.height, 500);
    // Three bytes a pixel and no padding between rows: 450000 bytes.
    EXPECT_EQ(shot.pixels.size(), 300u * 500u * 3u);
}

TEST_F(RenderTest, CaptureInAnEndOfFrameRoutineSeesTheFinishedFrame) {
    Open();
    AddCamera(4);
    AddImage(AddCanvas(), {0, 0}, {100, 100}, {0, 1, 0, 1});
    struct Shooter : Component {
        RgbImage shot;
        // A coroutine: it stops at WaitEndOfFrame and goes on once the frame is drawn, so Capture
        // sees this frame and not the one before. The object is passed as a parameter because a
        // static function has no this.
        static Routine Take(Shooter* self) {
            co_await WaitEndOfFrame();
            self->shot = self->services().display->Capture();
        }
        void Start() override { StartRoutine(Take(this)); }
    };
    auto& shooter = scene().CreateObject("Shooter").AddComponent<Shooter>();
    // One step has to do it all: start the component, draw the frame and resume the routine.
    engine_->Step(1.0f / 60);
    // Asserted, not expected: if the routine never got to its capture, there are no pixels to look
    // at below.
    ASSERT_EQ(shooter.shot.width, kReferenceFrame.width);
    EXPECT_TRUE(HasColor(shooter.shot, 240, 400, {0, 255, 0}, 0));
}

TEST_F(RenderTest, HeadlessAudioTracksPlayAndEndsClipsAfterTheirLength) {
    WriteTestWav(dir_ / "sounds" / "Click.wav", 0.25f);
    Open();
    EXPECT_FALSE(services_.audio->audible());
    auto& click = scene().CreateObject("Click").AddComponent<AudioSource>();
    click.clip.name = "Click";
    click.Play();
    EXPECT_TRUE(click.isPlaying());
    // Time moves only with the steps: 14 of them make 0.233 s. Two more make 0.267 s, past the end
    // of the clip without resting on whether 15/60 equals 0.25 exactly.
    for (int i = 0; i < 14; ++i) engine_->Step(1.0f / 60);
    EXPECT_TRUE(click.isPlaying()) << "0.233 s of 0.25 s";
    for (int i = 0; i < 2; ++i) engine_->Step(1.0f / 60);
    EXPECT_FALSE(click.isPlaying());

    click.Play();
    click.SetLoop(true);  // the game switches looping on after Play
    // One second is four lengths of the clip, so without looping it would have ended.
    for (int i = 0; i < 60; ++i) engine_->Step(1.0f / 60);
    EXPECT_TRUE(click.isPlaying());
}

TEST(DrawingChoiceTest, CpuRasterisersAreToldFromGpus) {
    // The AMD row names LLVM too, so that word alone must not mark a CPU renderer. An empty name
    // counts as a GPU.
    const std::pair<const char*, bool> cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa DRI swrast", true},
        {"Software Rasterizer", true},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"", false},
    };
    for (const auto& [name, cpu] : cases) EXPECT_EQ(IsSoftwareRasteriser(name), cpu) << name;
}

// Each way of drawing a window (under Xvfb: OpenGL is llvmpipe, so Auto
// draws in software) shows the frame, captures it before and after it was
// presented, and keeps the frame's shape in a resized window, the screen's
// backdrop around it.
TEST_F(RenderTest, WindowDrawsCapturesBeforePresentAndResizes) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under xvfb-run to include the window)";
    using Drawing = BackendOptions::Drawing;
    // A null name leaves the renderer's name unchecked, as what Auto picks depends on the
    // machine's OpenGL.
    const std::pair<Drawing, const char*> cases[] = {
        {Drawing::Auto, nullptr}, {Drawing::Software, "software"}, {Drawing::Accelerated, "opengl"}};
    for (const auto& [drawing, name] : cases) {
        SCOPED_TRACE(name ? name : "auto");
        // SDL's dummy driver lets the backend start on a machine without a sound device. It is
        // unset right after the start, before the assertion can leave the test.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        BackendOptions options;
        options.assetDir = dir_.string();
        options.soundDir = (dir_ / "sounds").string();
        options.vsync = false;
        options.drawing = drawing;
        std::string error;
        auto backend = CreateSdlBackend(options, services_.log, &error);
        unsetenv("SDL_AUDIODRIVER");
        ASSERT_TRUE(backend) << error;
        EXPECT_FALSE(backend->headless());
        if (name) {
            EXPECT_EQ(backend->rendererName(), name);
        }
        services_.display = &backend->display();
        services_.audio = &backend->audio();
        {
            // The engine lives in a block of its own, so it is gone before the service pointers
            // are cleared and before the backend whose renderer it uses.
            Engine engine(services_, &backend->renderer());
            auto& camera = engine.scene().CreateObject("Camera").AddComponent<Camera>();
            camera.background = Color::Black();
            SceneObject& canvas = engine.scene().CreateObject("Canvas");
            canvas.AddComponent<Canvas>();
            SceneObject& backdrop = engine.scene().CreateObject("Backdrop", &canvas);
            backdrop.rectSize = {kReferenceFrame.width, kReferenceFrame.height};
            // 0.4 of 255 is 102, the green looked for beside the frame further down.
            backdrop.AddComponent<ImageElement>().color = {0, 0.4f, 0, 1};
            backdrop.AddComponent<FillsScreen>();
            SceneObject& o = engine.scene().CreateObject("Red", &canvas);
            o.rectSize = {100, 100};
            o.AddComponent<ImageElement>().color = {1, 0, 0, 1};

            EXPECT_TRUE(backend->PollEvents(services_.input));
            engine.Step(1.0f / 60);
            ASSERT_TRUE(engine.frameDrawn());
            // Captured between drawing and presenting; the capture after the still frame below
            // covers the other order.
            RgbImage shot = services_.display->Capture();
            backend->Present();
            ASSERT_EQ(shot.width, services_.display->width());
            ASSERT_EQ(shot.height, services_.display->height());
            EXPECT_TRUE(HasColor(shot, shot.width / 2, shot.height / 2, {255, 0, 0}, 0));
            // A still frame is not drawn again, yet a capture still sees it.
            engine.Step(1.0f / 60);
            EXPECT_FALSE(engine.frameDrawn());
            shot = services_.display->Capture();
            EXPECT_TRUE(HasColor(shot, shot.width / 2, shot.height / 2, {255, 0, 0}, 0)) << "captured after present";

            // This only asks; the window takes its new size when the events arrive. The loop
            // handles them for up to 200 waits of 0.01 s, about 2 s, and stops as soon as the
            // width is 600.
            services_.display->RequestResolution(600, 800, false);
            for (int i = 0; i < 200 && services_.display->width() != 600; ++i) {
                backend->WaitForEvents(services_.input, 0.01);
            }
            EXPECT_EQ(services_.display->width(), 600);
            engine.Step(1.0f / 60);
            EXPECT_TRUE(engine.frameDrawn()) << "a resized window is drawn again";
            shot = services_.display->Capture();
            backend->Present();
            ASSERT_EQ(shot.width, 600);
            EXPECT_TRUE(HasColor(shot, 300, 400, {255, 0, 0}, 0));
            EXPECT_TRUE(HasColor(shot, 10, 400, {0, 102, 0}, 1)) << "beside the frame, the backdrop goes on";
            EXPECT_TRUE(HasColor(shot, 10, 10, {0, 102, 0}, 1));

            // The game asking for fullscreen leaves a window opened as a window alone.
            services_.display->RequestResolution(kReferenceFrame.width, kReferenceFrame.height, true);
            // Gives a resize that should not come some time to arrive before the width is checked.
            backend->WaitForEvents(services_.input, 0.05);
            EXPECT_EQ(services_.display->width(), 600);
        }
        // The backend ends with this pass of the loop, and services_ must not keep pointers to its
        // display and audio.
        services_.display = nullptr;
        services_.audio = nullptr;
    }
    // Looked up after the loop, as the lines come from different passes: this one from a pass that
    // drew in software, the next from the fullscreen request.
    EXPECT_TRUE(std::any_of(logLines().begin(), logLines().end(), [](const std::string& l) {
        return l.find("drawing with the software renderer into the window") != std::string::npos;
    })) << "the way of drawing is logged";
    EXPECT_TRUE(std::any_of(logLines().begin(), logLines().end(), [](const std::string& l) {
        return l.find("the window stays a window") != std::string::npos;
    }));
}

// The window starts without the locale's compose table (the game reads no
// typed text), and leaves the setting as it found it for the programs it opens.
TEST_F(RenderTest, WindowStartLeavesTheComposeSettingAsItWas) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY (run under xvfb-run to include the window)";
    // The cast gives both entries the same type, without which the list would not compile. Null
    // stands for a variable that is not set.
    for (const char* before : {static_cast<const char*>(nullptr), "/home/player/.XCompose"}) {
        SCOPED_TRACE(before ? before : "unset");
        if (before) setenv("XCOMPOSEFILE", before, 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        BackendOptions options;
        options.assetDir = dir_.string();
        options.soundDir = (dir_ / "sounds").string();
        std::string error;
        auto backend = CreateSdlBackend(options, services_.log, &error);
        unsetenv("SDL_AUDIODRIVER");
        ASSERT_TRUE(backend) << error;
        // Read while the backend is still alive: the start itself has to put the setting back, not
        // the shutdown.
        const char* after = std::getenv("XCOMPOSEFILE");
        EXPECT_EQ(after ? std::string(after) : "unset", before ? std::string(before) : "unset");
        // Cleared so that the path does not reach the tests after this one.
        unsetenv("XCOMPOSEFILE");
    }
}

}  // namespace
}  // namespace render_test
