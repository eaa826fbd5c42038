// A headless backend, an engine and a temporary asset folder for drawing tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "backends/headless/headless_backend.h"
#include "backends/sdl/sdl_renderer.h"
#include "doubles/memory_services.h"
#include "engine/drawing.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "support/temp_folder.h"

namespace render_test {

using namespace platform;

struct Rgb {
    int r, g, b;
};

inline Rgb PixelAt(const RgbImage& image, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 3;
    return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]};
}

/// Passes when the pixel is within `tolerance` of the expected colour in
/// every channel.
inline ::testing::AssertionResult HasColor(const RgbImage& image, int x, int y, Rgb want, int tolerance = 3) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
        return ::testing::AssertionFailure()
               << "(" << x << ", " << y << ") lies outside the " << image.width << "x" << image.height << " image";
    }
    Rgb got = PixelAt(image, x, y);
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << got.r << ", " << got.g << ", "
                                         << got.b << "), expected (" << want.r << ", " << want.g << ", " << want.b
                                         << ") +-" << tolerance;
}

/// Whether the pixels x0..x1 of row y (inclusive) show `inside` out to both
/// ends, and the pixel just past each end shows `outside`: a shape's edges
/// land on those pixels exactly.
inline ::testing::AssertionResult HasSpan(const RgbImage& image, int x0, int x1, int y, Rgb inside, Rgb outside) {
    for (auto [x, want] : {std::pair{x0, inside}, {x1, inside}, {x0 - 1, outside}, {x1 + 1, outside}})
        if (auto r = HasColor(image, x, y, want, 0); !r) return r;
    return ::testing::AssertionSuccess();
}

/// Whether the rectangle x0..x1, y0..y1 (inclusive) shows `inside` at its
/// four corners and `outside` just past the middle of each edge.
inline ::testing::AssertionResult HasBox(const RgbImage& image, int x0, int y0, int x1, int y1, Rgb inside,
                                         Rgb outside) {
    const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    for (auto [x, y, want] : {std::tuple{x0, y0, inside},
                              {x1, y0, inside},
                              {x0, y1, inside},
                              {x1, y1, inside},
                              {x0 - 1, my, outside},
                              {x1 + 1, my, outside},
                              {mx, y0 - 1, outside},
                              {mx, y1 + 1, outside}})
        if (auto r = HasColor(image, x, y, want, 0); !r) return r;
    return ::testing::AssertionSuccess();
}

/// An SVG of one solid rectangle covering the whole picture.
inline std::string SolidSvg(const std::string& fill) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\" width=\"10\" height=\"10\">"
           "<rect width=\"10\" height=\"10\" fill=\"" +
           fill + "\"/></svg>";
}

/// An SVG split in two halves: `first` on the left (or top), `second` on the
/// right (or bottom).
inline std::string SplitSvg(const std::string& first, const std::string& second, bool vertical) {
    std::string a = vertical ? "width=\"10\" height=\"5\"" : "width=\"5\" height=\"10\"";
    std::string b = vertical ? "y=\"5\" width=\"10\" height=\"5\"" : "x=\"5\" width=\"5\" height=\"10\"";
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\" width=\"10\" height=\"10\">"
           "<rect " +
           a + " fill=\"" + first + "\"/><rect " + b + " fill=\"" + second + "\"/></svg>";
}

class RenderTest : public ::testing::Test {
protected:
    static constexpr Rgb kBlack{0, 0, 0};

    void SetUp() override {
        std::filesystem::create_directories(dir_ / "pictures");
        std::filesystem::create_directories(dir_ / "sounds");
        services_.log.SetKeepLines(true);
        services_.log.SetQuiet(true);
    }

    void TearDown() override {
        engine_.reset();
        backend_.reset();
    }

    /// Starts the headless backend and the engine at the given output size.
    void Open(int width = kReferenceFrame.width, int height = kReferenceFrame.height) {
        BackendOptions options;
        options.headless = true;
        options.width = width;
        options.height = height;
        options.assetDir = dir_.string();
        options.soundDir = (dir_ / "sounds").string();
        options.fontPath = fontPath_;
        options.interimFontPath = interimFontPath_;
        std::string error;
        auto backend = CreateHeadlessBackend(options, services_.log, &error);
        ASSERT_TRUE(backend) << error;
        backend_.reset(static_cast<HeadlessBackend*>(backend.release()));
        services_.display = &backend_->display();
        services_.text = &backend_->textMeasure();
        services_.audio = &backend_->audio();
        engine_ = std::make_unique<Engine>(services_, &backend_->renderer());
    }

    void WritePicture(const std::string& name, const std::string& svg) {
        std::ofstream(dir_ / "pictures" / (name + ".svg")) << svg;
    }

    Scene& scene() { return engine_->scene(); }

    /// A camera at the origin: `halfHeight` world units above and below.
    Camera& AddCamera(float halfHeight = 4, Color background = Color::Black()) {
        auto& camera = scene().CreateObject("Camera").AddComponent<Camera>();
        camera.orthographicSize = halfHeight;
        camera.background = background;
        return camera;
    }

    SceneObject& AddCanvas(int order = 0) {
        SceneObject& o = scene().CreateObject("Canvas");
        o.AddComponent<Canvas>().order = order;
        return o;
    }

    /// An image element at `centre` (canvas pixels, y up) of `size` reference pixels.
    ImageElement& AddImage(SceneObject& parent, Vec2 centre, Vec2 size, Color color, std::string picture = {}) {
        SceneObject& o = scene().CreateObject("Image", &parent);
        o.localPosition = {centre.x, centre.y, 0};
        o.rectSize = size;
        auto& image = o.AddComponent<ImageElement>();
        image.color = color;
        image.picture.name = std::move(picture);
        return image;
    }

    /// A world picture drawer at `position` of `size` world units.
    PictureDrawer& AddSprite(std::string picture, Vec2 position, Vec2 size = {1, 1}, int order = 0) {
        SceneObject& o = scene().CreateObject(picture);
        o.localPosition = {position.x, position.y, 0};
        auto& drawer = o.AddComponent<PictureDrawer>();
        drawer.picture.name = std::move(picture);
        drawer.size = size;
        drawer.drawingOrder = order;
        return drawer;
    }

    /// Steps one frame at 1/60 s (which draws it) and captures it.
    RgbImage Frame() {
        engine_->Step(1.0f / 60);
        return services_.display->Capture();
    }

    SdlRenderer& renderer() { return backend_->sceneRenderer(); }
    const std::deque<std::string>& logLines() const { return services_.log.Lines(); }

    /// The backend's fonts (Open); empty: its default, no stand-in.
    std::string fontPath_;
    std::string interimFontPath_;
    test_support::TempFolder temp_{"kb-render-test"};
    const std::filesystem::path dir_ = temp_.Path();
    // The backend brings the display and the audio (Open); the rest stays in memory.
    MemoryServices memory_;
    Services& services_ = memory_.services;
    std::unique_ptr<HeadlessBackend> backend_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace render_test
