// Draws a scene onto any SDL_Renderer (a window's or a software surface's).
//
// Implemented features:
//  - the camera's view of the world letterboxed into the output (the reference frame),
//    dark bars around it, everything clipped to the frame;
//  - picture drawers (SVG rasterised at drawn size, PNG), tint with alpha,
//    rotation, flips for negative scale, drawing order then creation order;
//  - canvases behind (order < 0) and in front of the world, elements in
//    hierarchy pre-order: images (fill amount), texts (SDL_ttf, outline,
//    alignment), textures, button feedback, scroll-view clipping;
//  - the advertising service's overlay over the game;
//  - the toast as a dark pill near the bottom of the frame, over everything.
// Draw() never presents: the owner presents after the end-of-frame routines
// (captures) have run.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/sdl_pictures.h"
#include "platform/sdl/sdl_text.h"
#include "platform/sdl/sdl_util.h"

namespace platform {

class TextElement;
class ImageElement;
class TextureElement;
class PictureDrawer;
class Camera;

class SdlRenderer final : public Renderer {
public:
    /// Borrows `renderer`, which must outlive this object. Pictures are read
    /// from `<assetDir>/pictures/`; texts use the TrueType font at `fontPath`
    /// (check it first with TextCache::CheckFont).
    SdlRenderer(SDL_Renderer* renderer, const std::string& assetDir, std::string fontPath);
    ~SdlRenderer() override;

    /// Draws the finished frame into the renderer's target; does not present.
    void Draw(Scene& scene, Services& services) override;
    bool NeedsRedraw() const override { return redraw_; }
    /// The next frame is drawn even if the scene looks the same (the window
    /// was resized or uncovered).
    void Invalidate() { redraw_ = true; }
    /// Draws the scene of the last Draw() again (its engine must still run).
    void DrawAgain() {
        if (lastScene_) Draw(*lastScene_, *lastServices_);
    }
    /// Frames drawn so far.
    std::uint64_t framesDrawn() const { return frame_; }
    /// SVG rasters are kept in (and read from) `store` between runs.
    void KeepRastersIn(std::unique_ptr<RasterStore> store) { pictures_.KeepRastersIn(std::move(store)); }

    /// Where the reference frame sat in the output in the last frame drawn.
    const Letterbox& letterbox() const { return box_; }
    /// Colour of the bars around the frame.
    static constexpr SDL_Color kBarColor{10, 9, 14, 255};

    /// Work counters (tests and benchmarks).
    std::uint64_t picturesRasterised() const override { return pictures_.rasterCount(); }
    std::uint64_t picturesRasterisedAgain() const override { return pictures_.rasterRepeatCount(); }
    std::uint64_t pictureRasterCount() const { return pictures_.rasterCount(); }
    std::uint64_t pictureRasterReadCount() const { return pictures_.rasterReadCount(); }
    std::uint64_t textRenderCount() const { return texts_.renderCount(); }
    std::size_t textBlockCount() const { return texts_.blockCount(); }

private:
    struct Look;
    /// Draws the picture drawers of `objects` (shown, not under a canvas).
    void DrawWorld(const std::vector<const SceneObject*>& objects, const Camera& camera, Log& log);
    void DrawCanvasTree(SceneObject& object, const Look& look, SDL_Rect clip, Log& log);
    void DrawImage(const ImageElement& image, SDL_FRect rect, float rotation, const Look& look, Log& log);
    void DrawText(const TextElement& text, SDL_FRect rect, const Look& look);
    void DrawTexture(const TextureElement& element, SDL_FRect rect, const Look& look, Log& log);
    void DrawToast(const Toasts& toasts);
    /// Draws a picture over `dst` (output pixels): rotation in degrees
    /// counter-clockwise, `fill` the drawn fraction for `method`.
    void DrawPicture(const std::string& name, SDL_FRect dst, float rotation, SDL_RendererFlip flip, SDL_Color tint,
                     bool grey, FillMethod method, float fill, Log& log);
    void SetClip(const SDL_Rect& clip);

    SDL_Renderer* renderer_;
    PictureCache pictures_;
    TextCache texts_;
    Letterbox box_;
    struct Upload {
        std::uint64_t version = 0;
        SdlPtr<SDL_Texture> texture;
        std::uint64_t lastUsed = 0;
    };
    std::unordered_map<const TextureElement*, Upload> uploads_;
    SdlPtr<SDL_Texture> pill_;
    int pillW_ = 0;
    int pillH_ = 0;
    std::uint64_t frame_ = 0;
    Scene* lastScene_ = nullptr;
    Services* lastServices_ = nullptr;
    bool redraw_ = false;
};

}  // namespace platform
