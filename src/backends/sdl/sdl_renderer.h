// Draws a scene onto any SDL_Renderer (a window's or a software surface's).
//
// Implemented features:
//  - the camera's view of the world letterboxed into the output (the reference frame),
//    everything clipped to the frame but the elements marked FillsScreen (a screen's
//    background, a veil), which also cover the output around it;
//  - picture drawers (SVG rasterised at drawn size, PNG), tint with alpha,
//    rotation, flips for negative scale, drawing order then creation order;
//  - canvases behind (order < 0) and in front of the world, elements in
//    hierarchy pre-order: images (fill amount), texts (SDL_ttf, outline,
//    alignment), textures, button feedback, scroll-view clipping;
//  - the advertising service's overlay over the game;
//  - the toast as a dark pill near the bottom of the frame, over everything;
//  - on targets that keep their pixels (software surfaces), only the areas
//    whose drawing changed since the last frame are drawn again.
// Draw() never presents: the owner presents after the end-of-frame routines
// (captures) have run.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "backends/sdl/letterbox.h"
#include "backends/sdl/sdl_pictures.h"
#include "backends/sdl/sdl_text.h"
#include "backends/sdl/sdl_util.h"
#include "engine/engine.h"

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
    /// (check it first with TextCache::CheckFont), or at `interimFontPath`
    /// until that file arrives (see TextCache).
    SdlRenderer(SDL_Renderer* renderer, const std::string& assetDir, std::string fontPath,
                std::string interimFontPath = {});
    ~SdlRenderer() override;

    /// Draws the finished frame into the renderer's target; does not present.
    void Draw(Scene& scene, Services& services) override;
    bool NeedsRedraw() const override { return redraw_ || texts_.FontArrived(); }
    /// The next frame is drawn, and drawn whole, even if the scene looks the
    /// same (the window was resized or uncovered).
    void Invalidate() {
        redraw_ = true;
        drawWhole_ = true;
    }
    /// Whether the target keeps its pixels from one frame to the next (a
    /// software surface does; a GPU's back buffer does not after a present).
    /// When it does, a frame is recorded first and only the areas where it
    /// differs from the last frame are drawn; the pixels are exactly those
    /// of a whole frame. Off by default: every frame is drawn whole.
    void SetKeepsPixels(bool keeps) {
        keepsPixels_ = keeps;
        drawWhole_ = true;
    }
    /// What was drawn since the last call (output pixels): `whole`, or the
    /// listed areas (none when nothing changed). The owner presents those.
    struct DrawnAreas {
        bool whole = false;
        std::vector<SDL_Rect> rects;
    };
    DrawnAreas TakeDrawnAreas();
    /// The areas the last Draw() drew (the whole output when it drew all).
    const std::vector<SDL_Rect>& lastAreas() const { return lastAreas_; }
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
    /// Colour of the output around the frame where nothing covers it.
    static constexpr SDL_Color kBarColor{10, 9, 14, 255};

    /// Work counters (tests and benchmarks).
    std::uint64_t picturesRasterised() const override { return pictures_.rasterCount(); }
    std::uint64_t picturesRasterisedAgain() const override { return pictures_.rasterRepeatCount(); }
    std::uint64_t pictureRasterCount() const { return pictures_.rasterCount(); }
    std::uint64_t pictureRasterReadCount() const { return pictures_.rasterReadCount(); }
    /// Widths of texts in the fonts this renderer draws with.
    const TextMeasure& textMeasure() const { return texts_; }
    std::uint64_t textRenderCount() const { return texts_.renderCount(); }
    std::size_t textBlockCount() const { return texts_.blockCount(); }
    /// Turned copies drawn from a turn shared with another copy.
    std::uint64_t sharedTurnCount() const { return sharedTurns_; }

private:
    struct Look;
    /// One drawing call of a frame, recorded to be compared with the last
    /// frame's and replayed within the changed areas.
    struct DrawOp {
        enum class Kind : std::uint8_t { Clear, Fill, Copy, CopyF, CopyEx };
        Kind kind = Kind::Fill;
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;
        SDL_RendererFlip flip = SDL_FLIP_NONE;
        SDL_Color color{};  // the fill colour, or a copy's colour and alpha mod
        // Which pixels a copy reads: a texture's number, never its address
        // (a freed texture's address comes back for another one).
        std::uint64_t textureId = 0;
        SDL_Rect src{};
        SDL_Rect dst{};    // Clear, Fill, Copy
        SDL_FRect dstF{};  // CopyF, CopyEx
        double angle = 0;  // CopyEx, degrees clockwise
        SDL_Rect clip{};
        SDL_Texture* texture = nullptr;  // valid until the frame's end; not compared
        // Derived: every pixel it may write (within its clip), and whether
        // it writes the same pixels there under any narrower clip.
        SDL_Rect area{};
        bool exact = true;
        bool SameDrawing(const DrawOp& other) const;
    };
    void Record(DrawOp op);
    void Fill(const SDL_Rect& rect, SDL_Color color, SDL_BlendMode blend);
    void Copy(SDL_Texture* texture, std::uint64_t id, const SDL_Rect& src, const SDL_Rect& dst, SDL_Color mod,
              SDL_BlendMode blend);
    void CopyF(SDL_Texture* texture, std::uint64_t id, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color mod,
               SDL_BlendMode blend);
    /// The areas of the output to draw for this frame; the whole output
    /// when it must be drawn whole.
    std::vector<SDL_Rect> ChangedAreas(const SDL_Rect& output);
    /// Issues the recorded frame within `area` (the whole output: as is).
    void Replay(const SDL_Rect& area, bool whole);
    /// SDL's software renderer turns a picture anew for every copy. Turned
    /// copies of one picture at one size and angle (a wiggling group) share
    /// one turn per frame: it is drawn once into a texture, and each copy
    /// blits that (the pixels are those of SDL's own turned copy).
    struct Turn {
        std::uint64_t textureId;
        SDL_Rect src;
        float w, h;
        double angle;
        SDL_RendererFlip flip;
        bool operator==(const Turn& other) const;
    };
    struct Turned {
        Turn turn;
        int uses = 0;
        SdlPtr<SDL_Texture> texture;  // made at the first copy; freed at the frame's end
        SDL_Point at{};               // where the copy's rectangle lies in it
    };
    void PlanTurns(const std::vector<SDL_Rect>& areas);
    /// Copies `op` (a turned copy) from its shared turn; false when it has none.
    bool CopyTurned(const DrawOp& op);
    /// Draws the picture drawers of `objects` (shown, not under a canvas).
    void DrawWorld(const std::vector<const SceneObject*>& objects, const Camera& camera, Log& log);
    void DrawCanvasTree(const SceneObject& object, const Look& look, SDL_Rect clip, Log& log);
    /// The output around the frame (the letterbox's bars), up to four rectangles.
    std::vector<SDL_Rect> AroundFrame() const;
    /// The part of `sprite`, drawn over `dst` (output pixels), that lies in `area`.
    void CopyPart(const PictureCache::Sprite& sprite, const SDL_FRect& dst, const SDL_Rect& area, SDL_RendererFlip flip,
                  SDL_Color tint, SDL_BlendMode blend);
    /// A FillsScreen element's images over the output around the frame.
    void DrawAroundFrame(const SceneObject& object, SDL_FRect rect, const Look& look, Log& log);
    void DrawImage(const ImageElement& image, SDL_FRect rect, float rotation, const Look& look, Log& log);
    void DrawText(const TextElement& text, SDL_FRect rect, const Look& look);
    void DrawTexture(const TextureElement& element, SDL_FRect rect, const Look& look, Log& log);
    void DrawToast(const Toasts& toasts);
    /// Draws a picture over `dst` (output pixels): rotation in degrees
    /// counter-clockwise, `fill` the drawn fraction for `method`.
    void DrawPicture(const std::string& name, SDL_FRect dst, float rotation, SDL_RendererFlip flip, SDL_Color tint,
                     bool grey, FillMethod method, float fill, Log& log);
    void SetClip(const SDL_Rect& clip) { clip_ = clip; }

    SDL_Renderer* renderer_;
    PictureCache pictures_;
    TextCache texts_;
    Letterbox box_;
    int outW_ = 0;  // the output of the frame being drawn
    int outH_ = 0;
    struct Upload {
        std::uint64_t version = 0;
        SdlPtr<SDL_Texture> texture;
        std::uint64_t id = 0;
        std::uint64_t lastUsed = 0;
    };
    std::unordered_map<const TextureElement*, Upload> uploads_;
    SdlPtr<SDL_Texture> pill_;
    std::uint64_t pillId_ = 0;
    int pillW_ = 0;
    int pillH_ = 0;
    std::uint64_t frame_ = 0;
    Scene* lastScene_ = nullptr;
    Services* lastServices_ = nullptr;
    bool redraw_ = false;
    // Changed-area drawing (SetKeepsPixels).
    bool keepsPixels_ = false;
    bool drawWhole_ = true;
    int lastOutW_ = 0;
    int lastOutH_ = 0;
    SDL_Rect clip_{};  // the clip in effect while a frame is recorded
    std::vector<DrawOp> ops_;
    std::vector<DrawOp> lastOps_;
    std::vector<SDL_Rect> lastAreas_;
    DrawnAreas drawn_;
    bool softwareRenderer_ = false;  // shared turns are only made for SDL's software renderer
    std::vector<Turned> turns_;
    std::uint64_t sharedTurns_ = 0;
};

}  // namespace platform
