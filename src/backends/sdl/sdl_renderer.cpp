// Scene drawing with SDL_Renderer: world pictures, canvases, toast.
#include "backends/sdl/sdl_renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/drawing.h"
#include "engine/services.h"
#include "engine/ui.h"
#include "platform/adverts.h"
#include "platform/display.h"

namespace platform {

namespace {

/// Button feedback: held buttons are darker and pushed in.
constexpr float kHeldShade = 0.78f;
constexpr float kHeldScale = 0.94f;
/// Buttons that cannot be pressed are grey and faded.
constexpr float kDisabledAlpha = 0.55f;
/// The toast: text size, padding and the height of its centre, in reference pixels.
constexpr float kToastFont = 22;
constexpr float kToastPadX = 22;
constexpr float kToastPadY = 11;
constexpr float kToastCentreY = 690;
constexpr SDL_Color kToastColor{28, 24, 34, 220};

// Clamping before the cast keeps colours and opacities outside 0 to 1 from wrapping round in a
// Uint8: 1.2 gives 255, not a small number. In between it rounds, so 0.5 gives 128.
Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

/// Rounds an output rectangle to whole pixels, edge by edge, so that
/// neighbouring rectangles meet without gaps.
SDL_Rect Snap(const SDL_FRect& r) {
    // The size is the difference of the rounded edges, not a rounded size. With x = 0.4 and w =
    // 10.2 the edges round to 0 and 11, so the width is 11, and a neighbour starting at 10.6
    // starts at 11 too.
    int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
    int x1 = static_cast<int>(std::lround(r.x + r.w)), y1 = static_cast<int>(std::lround(r.y + r.h));
    return {x0, y0, x1 - x0, y1 - y0};
}

SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out{};
    // Where the two do not meet, an all-zero rectangle is returned whatever SDL left in out, so
    // callers can rely on Empty and Same for the result.
    if (!SDL_IntersectRect(&a, &b, &out)) return {0, 0, 0, 0};
    return out;
}

bool Empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

bool Overlaps(const SDL_Rect& a, const SDL_Rect& b) {
    // Right and bottom edges are exclusive: rectangles spanning 0 to 10 and 10 to 20 only touch
    // and do not overlap. An empty rectangle overlaps nothing, even when it lies inside the other.
    return !Empty(a) && !Empty(b) && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    // Shared edges count as contained, so a rectangle contains itself. The growing loop in
    // ChangedAreas needs this to stop once an area has taken in a whole drawing.
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    // Empty rectangles are left out rather than joined, since an all-zero one would otherwise
    // stretch the result to the output's top left corner.
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Same(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
// Exact comparison, with no tolerance: a move by a fraction of a pixel counts as a change, because
// a filtered copy can come out differently for it.
bool Same(const SDL_FRect& a, const SDL_FRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
bool Same(const SDL_Color& a, const SDL_Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// One side is widened before multiplying, so the product and the sums and differences built from
// it in AddArea and ChangedAreas are worked out in long long rather than int.
long long AreaOf(const SDL_Rect& r) { return Empty(r) ? 0 : static_cast<long long>(r.w) * r.h; }

/// Whole pixels around `r` with `margin` more on every side.
SDL_Rect Around(const SDL_FRect& r, int margin) {
    // Near edges round down and far edges round up, so no partly covered pixel is lost. With x =
    // 10.2, w = 5.5 and a margin of 3 the result runs from 7 to 19.
    const int x0 = static_cast<int>(std::floor(r.x)) - margin, y0 = static_cast<int>(std::floor(r.y)) - margin;
    const int x1 = static_cast<int>(std::ceil(r.x + r.w)) + margin;
    const int y1 = static_cast<int>(std::ceil(r.y + r.h)) + margin;
    return {x0, y0, x1 - x0, y1 - y0};
}

/// Filtered copies (scaled, at fractional positions, turned) may reach a
/// pixel or two past their rectangle's edges as SDL rounds it.
constexpr int kFilterMargin = 3;
/// Changed areas closer than this are drawn as one, unless their union
/// would cover more than the two do (a diagonal pair, an L-shaped group):
/// those are drawn one by one, their overlap twice.
constexpr int kJoinDistance = 8;
/// At most this many separate areas a frame; more are joined.
constexpr std::size_t kMaxAreas = 8;
/// Changed areas covering more of the output than this draw it whole.
constexpr double kWholeShare = 0.6;

/// Adds `r` to `areas`, joining it with the areas it overlaps or nearly
/// touches where that costs nothing, and keeps at most kMaxAreas by joining
/// the pair that wastes least.
void AddArea(std::vector<SDL_Rect>& areas, SDL_Rect r) {
    if (Empty(r)) return;
    // Each join makes r larger, so it may now reach areas that were already passed over. The scan
    // therefore starts again until a full pass joins nothing.
    for (bool joined = true; joined;) {
        joined = false;
        for (auto it = areas.begin(); it != areas.end(); ++it) {
            const SDL_Rect near{it->x - kJoinDistance, it->y - kJoinDistance, it->w + 2 * kJoinDistance,
                                it->h + 2 * kJoinDistance};
            // The widened rectangle lets through areas that merely share an edge, which Overlaps
            // alone would refuse. Two 10x10 squares side by side have a union of 200, equal to
            // their sum, and are joined. With a gap of 4 between them the union is 240 against
            // 200, and they stay apart.
            if (Overlaps(near, r) && AreaOf(Union(r, *it)) <= AreaOf(r) + AreaOf(*it)) {
                r = Union(r, *it);
                areas.erase(it);
                joined = true;
                // The erase has invalidated the iterator, so this scan has to end here.
                break;
            }
        }
    }
    areas.push_back(r);
    if (areas.size() <= kMaxAreas) return;
    std::size_t bestI = 0, bestJ = 1;
    // Minus one means no pair has been measured yet. It cannot be mistaken for a real waste: the
    // joins above leave no pair whose union is smaller than the sum of its two areas.
    long long bestWaste = -1;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        for (std::size_t j = i + 1; j < areas.size(); ++j) {
            const long long waste = AreaOf(Union(areas[i], areas[j])) - AreaOf(areas[i]) - AreaOf(areas[j]);
            if (bestWaste < 0 || waste < bestWaste) {
                bestWaste = waste;
                bestI = i;
                bestJ = j;
            }
        }
    }
    const SDL_Rect joined = Union(areas[bestI], areas[bestJ]);
    // bestJ is greater than bestI, so erasing it first leaves the index bestI valid.
    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(bestJ));
    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(bestI));
    // The union may now overlap other areas, so it goes through the same joining. Two areas were
    // removed and at most one comes back, so nine become eight at most and the recursion ends.
    AddArea(areas, joined);
}

bool Outside(const SDL_FRect& r, const SDL_Rect& clip) {
    return r.x >= clip.x + clip.w || r.y >= clip.y + clip.h || r.x + r.w <= clip.x || r.y + r.h <= clip.y;
}

// The object itself is tested first, so callers that ask about ancestors pass the parent. A null
// object, the parent of a root, gives false. The canvas's enabled flag is not looked at here.
bool UnderCanvas(const SceneObject* o) {
    for (; o; o = o->parent())
        if (o->GetComponent<Canvas>()) return true;
    return false;
}

SDL_RendererFlip FlipOf(Vec3 scale) {
    // A negative scale means mirrored on that axis. The drawing size is taken from the absolute
    // scale elsewhere, so the sign survives only in this flag.
    int flip = SDL_FLIP_NONE;
    if (scale.x < 0) flip |= SDL_FLIP_HORIZONTAL;
    if (scale.y < 0) flip |= SDL_FLIP_VERTICAL;
    return static_cast<SDL_RendererFlip>(flip);
}

/// A white stadium (a rectangle with round ends) with anti-aliased edges.
SdlPtr<SDL_Surface> MakePill(int w, int h) {
    SdlPtr<SDL_Surface> s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!s) return s;
    const float r = h / 2.0f;
    // These are the x positions of the two round ends' centres: for 100x20, r is 10 and they are
    // 10 and 90. When the pill is narrower than it is high both become w / 2, which keeps the low
    // bound of the clamp below from passing the high one.
    const float left = std::min(r, w / 2.0f), right = std::max(w - r, w / 2.0f);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            // The distance is measured from the pixel's centre to the nearest point of the line
            // between the two end centres. Coverage falls from 1 to 0 across one pixel at the rim:
            // a distance of r - 0.5 is fully covered, r is half covered and r + 0.5 is clear.
            float nx = std::clamp(px, left, right);
            float d = std::hypot(px - nx, py - r);
            float cover = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
            // The colour is white even where alpha is zero, so the toast's colour can be applied
            // as a texture modulation when the pill is drawn.
            row[x] = (static_cast<Uint32>(std::lround(cover * 255)) << 24) | 0x00ffffffu;
        }
    }
    return s;
}

}  // namespace

/// How an element and its children are drawn: a scale about a point (for held
/// buttons) and colour changes, composed down the hierarchy.
struct SdlRenderer::Look {
    float offsetX = 0;  // output = offset + scale * point
    float offsetY = 0;
    float scale = 1;
    float shade = 1;  // multiplies red, green and blue
    float alpha = 1;
    bool grey = false;

    SDL_FRect Apply(const SDL_FRect& r) const {
        return {offsetX + scale * r.x, offsetY + scale * r.y, r.w * scale, r.h * scale};
    }
    /// Scales everything drawn from now on by `factor` about the output point (cx, cy).
    void ScaleAbout(float cx, float cy, float factor) {
        // Keeps the point (cx, cy) where it is and pulls the rest towards it. With no earlier
        // change, cx = 100 and factor 0.94, offsetX becomes 6: a point at 100 maps to 6 + 94 =
        // 100, and one at 50 maps to 53. The existing offset is scaled too, which is how nested
        // looks compose.
        offsetX = cx * (1 - factor) + factor * offsetX;
        offsetY = cy * (1 - factor) + factor * offsetY;
        scale *= factor;
    }
    SDL_Color Tint(const Color& c) const {
        // The shade is applied before the grey conversion, so a darkened element is also darker in
        // grey. The three weights add up to 1, which leaves white and neutral greys as they are.
        // Shade does not affect alpha.
        float r = c.r * shade, g = c.g * shade, b = c.b * shade;
        if (grey) r = g = b = 0.30f * r + 0.59f * g + 0.11f * b;
        return {ToByte(r), ToByte(g), ToByte(b), ToByte(c.a * alpha)};
    }
};

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, const std::string& assetDir, std::string fontPath,
                         std::string interimFontPath)
    : renderer_(renderer),
      pictures_(renderer, JoinPath(assetDir, "pictures")),
      texts_(renderer, std::move(fontPath), std::move(interimFontPath)) {
    // Both flags are required because sharing turned copies (PlanTurns, CopyTurned) draws into a
    // target texture. If the query fails the flag stays false and each turned copy is drawn
    // directly.
    SDL_RendererInfo info;
    softwareRenderer_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) &&
                        (info.flags & SDL_RENDERER_TARGETTEXTURE);
}

SdlRenderer::~SdlRenderer() = default;

// Walks the scene and records each drawing as a DrawOp without touching the output. It then
// compares the list with the previous frame's and replays only the drawings that reach a changed
// area. The steps depend on their order: recording fills ops_, ChangedAreas compares it with
// lastOps_, PlanTurns counts turned copies within those areas, Replay draws, and only then are the
// lists swapped and the caches allowed to free textures.
void SdlRenderer::Draw(Scene& scene, Services& services) {
    // Advanced before anything is recorded, because DrawTexture stamps its uploads with this
    // number and the sweep at the end drops those with an older stamp.
    ++frame_;
    // The whole font came: every text is drawn again with it.
    if (texts_.TakeArrivedFont()) drawWhole_ = true;
    lastScene_ = &scene;
    lastServices_ = &services;
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    box_ = Letterbox::Fit(outW, outH);
    outW_ = outW;
    outH_ = outH;
    const SDL_Rect output{0, 0, outW, outH};
    const SDL_Rect frame{box_.x, box_.y, box_.w, box_.h};

    // The frame is recorded first, then drawn where it changed (Replay).
    ops_.clear();
    Camera* camera = scene.mainCamera();
    // Without a camera the world is skipped, but the background, canvases, adverts and toast are
    // still drawn, over a default camera's background colour.
    const Color bg = camera ? camera->background : Camera{}.background;
    const SDL_Color bgColor{ToByte(bg.r), ToByte(bg.g), ToByte(bg.b), 255};
    // Record copies the current clip into each drawing, so the clip has to be set before the first
    // one.
    SetClip(output);
    const bool bars = frame.w != outW || frame.h != outH;
    // When the frame does not fill the output, the whole output is cleared to the bar colour and
    // the frame is then filled with the scene's background. Otherwise one clear in the background
    // colour does both.
    Record({.kind = DrawOp::Kind::Clear, .color = bars ? kBarColor : bgColor, .dst = output});
    if (bars) Fill(frame, bgColor, SDL_BLENDMODE_NONE);
    SetClip(frame);

    // One walk over a scene: outermost canvases, and the world's drawers.
    std::vector<std::pair<int, const SceneObject*>> canvases;
    std::vector<const SceneObject*> drawers;
    auto collect = [&](const Scene& from) {
        canvases.clear();
        drawers.clear();
        from.VisitShown([&](const SceneObject& o, std::size_t) {
            if (auto* canvas = o.GetComponent<Canvas>()) {
                // Only outermost canvases are collected: a nested one is reached through its root
                // in DrawCanvasTree, and listing it here would draw it twice.
                if (canvas->enabled && !UnderCanvas(o.parent())) canvases.emplace_back(canvas->order, &o);
            } else if (o.GetComponent<PictureDrawer>() && !UnderCanvas(o.parent())) {
                drawers.push_back(&o);
            }
        });
        // Lower orders first; ties in creation order.
        std::sort(canvases.begin(), canvases.end(), [](const auto& a, const auto& b) {
            // std::sort does not keep the order of equal elements, so the creation index decides
            // ties. Without it, equal canvases could swap places between frames, which would also
            // count as a change to redraw.
            return a.first != b.first ? a.first < b.first : a.second->creationIndex() < b.second->creationIndex();
        });
    };
    collect(scene);

    Log& log = services.log;
    const Look plain;
    // One iterator splits the sorted canvases around the world: with orders -1, 0 and 5, the first
    // is drawn behind the world's pictures and the other two in front.
    auto it = canvases.begin();
    for (; it != canvases.end() && it->first < 0; ++it) DrawCanvasTree(*it->second, plain, frame, log);
    if (camera) DrawWorld(drawers, *camera, log);
    for (; it != canvases.end(); ++it) DrawCanvasTree(*it->second, plain, frame, log);
    // Adverts lie over the game, and the toast over everything.
    if (Scene* overlay = services.adverts->overlay()) {
        // This refills the vectors that held the game's canvases and drawers and invalidates the
        // iterator above, so it has to come after the loops that use them. Only the canvases of
        // the overlay are drawn, not its world pictures.
        collect(*overlay);
        for (auto& [order, root] : canvases) DrawCanvasTree(*root, plain, frame, log);
    }
    SetClip(frame);
    DrawToast(services.toasts);

    lastAreas_ = ChangedAreas(output);
    // ChangedAreas answers with exactly the output rectangle when everything has to be drawn. An
    // empty list means nothing changed, and then nothing is replayed.
    const bool whole = lastAreas_.size() == 1 && Same(lastAreas_[0], output);
    PlanTurns(lastAreas_);
    for (const SDL_Rect& area : lastAreas_) Replay(area, whole);
    // The shared turned textures serve this one replay; clearing the list frees them.
    turns_.clear();
    // drawn_ gathers areas over several frames until TakeDrawnAreas collects them. Once a frame
    // was drawn whole, single areas add nothing and are no longer listed.
    if (whole) {
        drawn_.whole = true;
        drawn_.rects.clear();
    } else if (!drawn_.whole) {
        for (const SDL_Rect& area : lastAreas_) AddArea(drawn_.rects, area);
    }
    // The list just drawn becomes the one the next frame is compared with. Its texture pointers
    // may go stale when the caches free textures below, which is why SameDrawing compares ids and
    // not pointers.
    lastOps_.swap(ops_);
    lastOutW_ = outW;
    lastOutH_ = outH;
    drawWhole_ = false;

    // Pictures drawn from rasters of another size get their own once they
    // rest at a size, which takes more frames than a still scene would draw.
    redraw_ = pictures_.approximateCount() > 0;
    // This resets the approximate count, so the count is read first. It may also free rasters
    // whose textures the recorded drawings point to, so it has to follow Replay.
    pictures_.EndFrame();
    texts_.EndFrame();
    // An upload is kept only while its element is drawn in every frame. An element hidden for one
    // frame is uploaded again when it returns.
    std::erase_if(uploads_, [&](const auto& kv) { return kv.second.lastUsed != frame_; });
}

void SdlRenderer::DrawWorld(const std::vector<const SceneObject*>& objects, const Camera& camera, Log& log) {
    struct Item {
        const PictureDrawer* drawer;
        const SceneObject* object;
    };
    std::vector<Item> items;
    items.reserve(objects.size());
    for (const SceneObject* o : objects) {
        // Not null here: Draw lists an object among the drawers only if it has this component.
        auto* d = o->GetComponent<PictureDrawer>();
        if (!d->enabled || d->picture.empty() || d->color.a <= 0) continue;
        items.push_back({d, o});
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.drawer->drawingOrder != b.drawer->drawingOrder) return a.drawer->drawingOrder < b.drawer->drawingOrder;
        return a.object->creationIndex() < b.object->creationIndex();
    });

    const float upp = camera.UnitsPerPixel();
    // The value is a divisor below, so a camera without a positive scale draws no world pictures.
    if (upp <= 0) return;
    const Vec3 eye = camera.object().position();
    const float sx = box_.w / Letterbox::kReferenceWidth, sy = box_.h / Letterbox::kReferenceHeight;
    const Look plain;
    for (const Item& item : items) {
        Vec3 p = item.object->position();
        Vec3 s = item.object->worldScale();
        // World size divided by units per pixel gives reference pixels: a size of 2 at 0.01 units
        // per pixel is 200. The sign of the scale is dropped here and passed on through FlipOf.
        float refW = item.drawer->size.x * std::fabs(s.x) / upp;
        float refH = item.drawer->size.y * std::fabs(s.y) / upp;
        float cx = kFrameCentre.x + (p.x - eye.x) / upp;
        // World y grows upwards and screen y downwards, hence the minus. At 0.01 units per pixel,
        // an object 2 units above the camera's centre lands 200 reference pixels above the frame's
        // centre.
        float cy = kFrameCentre.y - (p.y - eye.y) / upp;
        SDL_FRect dst{box_.x + (cx - refW / 2) * sx, box_.y + (cy - refH / 2) * sy, refW * sx, refH * sy};
        DrawPicture(item.drawer->picture.name, dst, item.object->worldRotation(), FlipOf(s),
                    plain.Tint(item.drawer->color), false, FillMethod::None, 1, log);
    }
}

void SdlRenderer::DrawPicture(const std::string& name, SDL_FRect dst, float rotation, SDL_RendererFlip flip,
                              SDL_Color tint, bool grey, FillMethod fillMethod, float fill, Log& log) {
    if (tint.a == 0 || fill <= 0) return;
    fill = std::min(fill, 1.0f);
    // The rounded size is the one asked of the picture cache, so it has to be whole pixels. A
    // picture less than half a pixel wide or high rounds to zero and is not drawn.
    const int iw = static_cast<int>(std::lround(dst.w)), ih = static_cast<int>(std::lround(dst.h));
    if (iw <= 0 || ih <= 0) return;
    // fmod keeps the sign and leaves values just short of a full turn, so both ends are checked:
    // 720 gives 0, and -359.995 is taken as 0 as well. An exact zero matters because it selects
    // the unturned path, with whole pixels and plain copies.
    rotation = std::fmod(rotation, 360.0f);
    if (std::fabs(rotation) < 0.01f || std::fabs(std::fabs(rotation) - 360) < 0.01f) rotation = 0;
    const SDL_Rect& clip = clip_;
    if (rotation == 0 && Outside(dst, clip)) return;
    if (rotation != 0) {
        // Cull by the bounding circle.
        float r = std::hypot(dst.w, dst.h) / 2, cx = dst.x + dst.w / 2, cy = dst.y + dst.h / 2;
        if (Outside({cx - r, cy - r, 2 * r, 2 * r}, clip)) return;
    }

    // The culling above comes first on purpose: a picture outside the clip is neither loaded nor
    // rasterised, and does not keep its raster in use.
    const PictureCache::Sprite* sprite = pictures_.Get(name, iw, ih, grey, log);
    if (!sprite) return;
    // Opaque pictures (backgrounds) are copied, which is much faster in software.
    const bool copy = sprite->opaque && tint.a == 255 && rotation == 0;
    const SDL_BlendMode blend = copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;

    const SDL_Rect& full = sprite->source;
    SDL_Rect src = full;
    if (rotation == 0 && flip == SDL_FLIP_NONE) {
        // Position and size are rounded separately, unlike in Snap, so a moving picture keeps a
        // constant size. When the cache has a raster of exactly iw x ih, the copy is then
        // unscaled.
        SDL_Rect out{static_cast<int>(std::lround(dst.x)), static_cast<int>(std::lround(dst.y)), iw, ih};
        if (fill < 1 && fillMethod == FillMethod::Horizontal) {
            out.w = static_cast<int>(std::lround(iw * fill));
            src.w = static_cast<int>(std::lround(full.w * fill));
        } else if (fill < 1 && fillMethod == FillMethod::Vertical) {
            // A vertical fill grows from the bottom: at 100 pixels and a fill of 0.25 the height
            // is 25 and the top moves down by 75, while the source takes the lowest quarter of the
            // raster. A horizontal fill keeps the left part, so there only the widths change.
            out.h = static_cast<int>(std::lround(ih * fill));
            out.y += ih - out.h;
            src.h = static_cast<int>(std::lround(full.h * fill));
            src.y = full.y + full.h - src.h;
        }
        // Small fills can round to nothing: 0.004 of 100 pixels is 0.
        if (out.w <= 0 || out.h <= 0 || src.w <= 0 || src.h <= 0) return;
        Copy(sprite->texture, sprite->id, src, out, tint, blend);
        return;
    }
    // Turned or mirrored copies keep their fractional rectangle instead of rounding it.
    SDL_FRect out = dst;
    if (fill < 1 && fillMethod == FillMethod::Horizontal) {
        out.w = dst.w * fill;
        src.w = static_cast<int>(std::lround(full.w * fill));
    } else if (fill < 1 && fillMethod == FillMethod::Vertical) {
        out.h = dst.h * fill;
        out.y += dst.h - out.h;
        src.h = static_cast<int>(std::lround(full.h * fill));
        src.y = full.y + full.h - src.h;
    }
    if (src.w <= 0 || src.h <= 0) return;
    Record({.kind = DrawOp::Kind::CopyEx,
            .blend = blend,
            .flip = flip,
            .color = tint,
            .textureId = sprite->id,
            .src = src,
            .dstF = out,
            .angle = -rotation,  // SDL turns clockwise; the scene turns counter-clockwise.
            .texture = sprite->texture});
}

// Draws an element's own components first and then its children in order, so children lie over
// their parent and later siblings over earlier ones. The look is passed down by value, so a
// button's changes reach its subtree but not its siblings. The clip argument has to be the clip in
// force on entry, as it is set again at the end.
void SdlRenderer::DrawCanvasTree(const SceneObject& object, const Look& look, SDL_Rect clip, Log& log) {
    if (!object.activeSelf() || object.destroyed()) return;
    const Rect ref = ElementRect(object);
    const float sx = box_.w / Letterbox::kReferenceWidth, sy = box_.h / Letterbox::kReferenceHeight;
    const SDL_FRect base{box_.x + ref.x * sx, box_.y + ref.y * sy, ref.w * sx, ref.h * sy};

    Look mine = look;
    // Only the colour changes inherited from above are undone. The offset and scale stay, so such
    // an element still moves in with a held button that contains it.
    if (object.GetComponent<KeepsOwnLook>()) {
        mine.grey = false;
        mine.shade = 1;
        mine.alpha = 1;
    }
    if (auto* button = object.GetComponent<Button>(); button && button->enabled) {
        if (!button->interactable) {
            mine.grey = true;
            mine.alpha *= kDisabledAlpha;
        } else if (button->held()) {
            // The inherited look is applied first because ScaleAbout expects its centre in output
            // pixels, with the scaling of outer buttons already included.
            SDL_FRect r = look.Apply(base);
            mine.ScaleAbout(r.x + r.w / 2, r.y + r.h / 2, kHeldScale);
            mine.shade *= kHeldShade;
        }
    }
    const SDL_FRect rect = mine.Apply(base);
    const float rotation = object.worldRotation();
    // This uses the frame's clip to restore it afterwards, and comes before the element's own
    // components so the surroundings lie beneath them.
    if (object.GetComponent<FillsScreen>()) DrawAroundFrame(object, rect, mine, log);
    for (const auto& c : object.components()) {
        if (!c->enabled) continue;
        if (auto* image = dynamic_cast<const ImageElement*>(c.get())) {
            DrawImage(*image, rect, rotation, mine, log);
        } else if (auto* texture = dynamic_cast<const TextureElement*>(c.get())) {
            DrawTexture(*texture, rect, mine, log);
        } else if (auto* text = dynamic_cast<const TextElement*>(c.get())) {
            DrawText(*text, rect, mine);
        }
    }

    if (object.children().empty()) return;
    SDL_Rect childClip = clip;
    // Only the children are cut to the view; its own components above were drawn with the outer
    // clip. Intersecting with that clip keeps a nested view from showing past the one around it.
    if (auto* view = object.GetComponent<ScrollView>(); view && view->enabled) {
        childClip = Intersect(clip, Snap(rect));
        if (childClip.w <= 0 || childClip.h <= 0) return;  // nothing of the children shows
        SetClip(childClip);
    }
    for (std::size_t i = 0; i < object.children().size(); ++i) {
        DrawCanvasTree(*object.children()[i], mine, childClip, log);
    }
    // Restores the clip for the siblings drawn next, which a scroll view's narrower one would cut.
    SetClip(clip);
}

std::vector<SDL_Rect> SdlRenderer::AroundFrame() const {
    std::vector<SDL_Rect> around;
    auto add = [&](SDL_Rect r) {
        if (r.w > 0 && r.h > 0) around.push_back(r);
    };
    // The strips above and below take the full width and those at the sides only the frame's
    // height, so no two overlap and a translucent tint is not blended twice. For a 1000x600 output
    // with the frame at x = 200 and 600 wide, the two results are 0 to 200 and 800 to 1000.
    const int right = box_.x + box_.w, bottom = box_.y + box_.h;
    add({0, 0, outW_, box_.y});
    add({0, bottom, outW_, outH_ - bottom});
    add({0, box_.y, box_.x, box_.h});
    add({right, box_.y, outW_ - right, box_.h});
    return around;
}

void SdlRenderer::CopyPart(const PictureCache::Sprite& sprite, const SDL_FRect& dst, const SDL_Rect& area,
                           SDL_RendererFlip flip, SDL_Color tint, SDL_BlendMode blend) {
    // The whole picture would be scaled (and, in software, flipped) for a
    // few pixels of it: only the source pixels that land in `area` are copied.
    const float x0 = std::max(dst.x, static_cast<float>(area.x)), x1 = std::min(dst.x + dst.w, float(area.x + area.w));
    const float y0 = std::max(dst.y, static_cast<float>(area.y)), y1 = std::min(dst.y + dst.h, float(area.y + area.h));
    // Besides skipping what does not reach the area, this guards the divisions by the size below.
    if (x1 <= x0 || y1 <= y0 || dst.w <= 0 || dst.h <= 0) return;
    const SDL_Rect& full = sprite.source;
    const float sx = full.w / dst.w, sy = full.h / dst.h;  // source pixels per output pixel
    // Source columns from the picture's own left edge; a mirrored copy reads them from its right.
    const float u0 = flip & SDL_FLIP_HORIZONTAL ? dst.x + dst.w - x1 : x0 - dst.x;
    // The range is widened to whole source pixels and holds at least one. For a 100 pixel raster
    // drawn 200 wide at x = 0 and an area from 150 to 200, the columns are 75 to 100. Mirrored, u0
    // is 0 and they are 0 to 25. Both land at 150 in the output.
    int left = std::clamp(static_cast<int>(std::floor(u0 * sx)), 0, full.w - 1);
    int right = std::clamp(static_cast<int>(std::ceil((u0 + (x1 - x0)) * sx)), left + 1, full.w);
    // Rows are worked out without regard to a vertical flip, so callers may pass only a horizontal
    // one or none.
    int top = std::clamp(static_cast<int>(std::floor((y0 - dst.y) * sy)), 0, full.h - 1);
    int bottom = std::clamp(static_cast<int>(std::ceil((y1 - dst.y) * sy)), top + 1, full.h);
    const SDL_Rect src{full.x + left, full.y + top, right - left, bottom - top};
    // Where those whole source pixels land (a little past the area; the clip holds).
    const float outLeft = flip & SDL_FLIP_HORIZONTAL ? dst.x + dst.w - right / sx : dst.x + left / sx;
    const SDL_FRect part{outLeft, dst.y + top / sy, (right - left) / sx, (bottom - top) / sy};
    if (flip == SDL_FLIP_NONE) {
        CopyF(sprite.texture, sprite.id, src, part, tint, blend);
        return;
    }
    Record({.kind = DrawOp::Kind::CopyEx,
            .blend = blend,
            .flip = flip,
            .color = tint,
            .textureId = sprite.id,
            .src = src,
            .dstF = part,
            .angle = 0,
            .texture = sprite.texture});
}

void SdlRenderer::DrawAroundFrame(const SceneObject& object, SDL_FRect rect, const Look& look, Log& log) {
    const std::vector<SDL_Rect> around = AroundFrame();
    if (around.empty()) return;
    // The strips lie outside the frame's clip, so each is drawn under a clip of its own and this
    // one is put back at the end.
    const SDL_Rect inside = clip_;
    for (const auto& c : object.components()) {
        auto* image = dynamic_cast<const ImageElement*>(c.get());
        if (!image || !image->enabled) continue;
        const SDL_Color tint = look.Tint(image->color);
        if (tint.a == 0 || (image->fillMethod != FillMethod::None && image->fillAmount <= 0)) continue;
        if (image->picture.empty()) {
            for (const SDL_Rect& r : around) {
                SetClip(r);
                Fill(r, tint, tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            }
            continue;
        }
        // The raster the frame draws serves around it too (a backdrop needs
        // no sharper one, and no second raster is made).
        const int iw = static_cast<int>(std::lround(rect.w)), ih = static_cast<int>(std::lround(rect.h));
        // The same rounded size as DrawPicture asks for, so both calls find the same raster. It
        // also ensures that the width is above zero, without which the tiling loop below would not
        // end.
        if (iw <= 0 || ih <= 0) continue;
        const PictureCache::Sprite* sprite = pictures_.Get(image->picture.name, iw, ih, look.grey, log);
        if (!sprite) continue;
        const SDL_BlendMode blend = sprite->opaque && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        for (const SDL_Rect& r : around) {
            SetClip(r);
            if (box_.x > box_.y) {
                // Beside a frame on a wide screen: the picture again on each
                // side, mirrored, so the art runs on across every seam.
                const float side = r.x < box_.x ? -1.0f : 1.0f;
                // Tile k lies k widths from the frame's picture, and tiles are added until the
                // strip is covered. With the picture at x = 200, 300 wide, and a strip from 0 to
                // 200, tile 1 covers -100 to 200 and the loop stops. Odd tiles are mirrored and
                // even ones are not, so the columns meeting at each seam are the same.
                for (int k = 1; side < 0 ? rect.x - (k - 1) * rect.w > r.x : rect.x + k * rect.w < r.x + r.w; ++k) {
                    const SDL_FRect tile{rect.x + side * k * rect.w, rect.y, rect.w, rect.h};
                    CopyPart(*sprite, tile, r, k % 2 ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE, tint, blend);
                }
            } else {
                // Above and below a frame on a tall screen: scaled up to
                // cover the whole screen about the frame's centre.
                const float cover = std::max(outW_ / rect.w, outH_ / rect.h);
                // Taking the larger ratio leaves no gap on either axis. For a 600x1000 output and
                // a 600x800 picture the ratios are 1 and 1.25, so it is drawn 750x1000 and the
                // sides run off the screen.
                const float cx = box_.x + box_.w / 2.0f, cy = box_.y + box_.h / 2.0f;
                const SDL_FRect dst{cx - rect.w * cover / 2, cy - rect.h * cover / 2, rect.w * cover, rect.h * cover};
                CopyPart(*sprite, dst, r, SDL_FLIP_NONE, tint, blend);
            }
        }
    }
    SetClip(inside);
}

void SdlRenderer::DrawImage(const ImageElement& image, SDL_FRect rect, float rotation, const Look& look, Log& log) {
    const SDL_Color tint = look.Tint(image.color);
    if (tint.a == 0) return;
    // The fill amount counts only when a fill method is set. It is capped at 1 here, and zero or
    // less draws nothing.
    const float fill = image.fillMethod == FillMethod::None ? 1.0f : std::min(image.fillAmount, 1.0f);
    if (fill <= 0) return;
    if (!image.picture.empty()) {
        DrawPicture(image.picture.name, rect, rotation, FlipOf(image.object().worldScale()), tint, look.grey,
                    image.fillMethod, fill, log);
        return;
    }
    // An image without a picture is a plain block of colour. It is snapped edge by edge so that
    // adjoining blocks meet, and is drawn unturned, as the rotation reaches only pictures.
    SDL_Rect r = Snap(rect);
    if (image.fillMethod == FillMethod::Horizontal) {
        r.w = static_cast<int>(std::lround(r.w * fill));
    } else if (image.fillMethod == FillMethod::Vertical) {
        int h = static_cast<int>(std::lround(r.h * fill));
        r.y += r.h - h;
        r.h = h;
    }
    if (r.w <= 0 || r.h <= 0) return;
    Fill(r, tint, tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

void SdlRenderer::DrawText(const TextElement& element, SDL_FRect rect, const Look& look) {
    if (element.text.empty() || element.fontSize <= 0) return;
    const SDL_Color tint = look.Tint(element.color);
    if (tint.a == 0) return;
    TextCache::Style style;
    // The size follows the window's scale but not the look's. A held button's text therefore keeps
    // its style and is shrunk when copied, rather than rendered anew.
    style.pixelSize = std::clamp(static_cast<int>(std::lround(element.fontSize * box_.scale)), 1, 1000);
    style.outline = element.outline > 0 ? std::max(1, static_cast<int>(std::lround(element.outline * box_.scale))) : 0;
    style.bold = element.bold;
    style.align = element.align;
    SDL_Color mod{tint.r, tint.g, tint.b, tint.a};
    if (style.outline > 0) {
        SDL_Color edge = look.Tint(element.outlineColor);
        // Fill and outline have different colours, so one modulation cannot tint both: they go
        // into the rendered style, and only the alpha is left to the copy. Text without an outline
        // leaves the style alone and is tinted by the copy, so a colour change does not alter its
        // style.
        style.fill = {tint.r, tint.g, tint.b, 255};
        style.outlineColor = {edge.r, edge.g, edge.b, 255};
        mod = {255, 255, 255, tint.a};
    }
    const TextCache::Block* block = texts_.Get(&element, element.text, style);
    if (!block) return;

    const SDL_Rect whole{0, 0, block->w, block->h};
    const float w = block->w * look.scale, h = block->h * look.scale;
    float x = element.align == TextAlign::Left    ? rect.x
              : element.align == TextAlign::Right ? rect.x + rect.w - w
                                                  : rect.x + (rect.w - w) / 2;
    float y = rect.y + (rect.h - h) / 2;
    if (look.scale == 1) {
        // Whole pixels keep the glyphs as sharp as they were rendered.
        SDL_Rect out{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), block->w, block->h};
        Copy(block->texture, block->id, whole, out, mod, SDL_BLENDMODE_BLEND);
    } else {
        CopyF(block->texture, block->id, whole, {x, y, w, h}, mod, SDL_BLENDMODE_BLEND);
    }
}

void SdlRenderer::DrawTexture(const TextureElement& element, SDL_FRect rect, const Look& look, Log& log) {
    if (!element.picture().empty()) {
        DrawPicture(element.picture().name, rect, 0, SDL_FLIP_NONE, look.Tint(element.color), look.grey,
                    FillMethod::None, 1, log);
        return;
    }
    // Pixels are three bytes each with no padding between rows. An image whose buffer is shorter
    // than its stated size is not drawn, as the upload would read past the end.
    const auto& image = element.texture();
    if (!image || image->width <= 0 || image->height <= 0 ||
        image->pixels.size() < static_cast<std::size_t>(image->width) * image->height * 3) {
        return;
    }
    Upload& up = uploads_[&element];
    up.lastUsed = frame_;
    // Pixels are uploaded again only when the element's version changes. After a failed attempt
    // the texture is null, so it is tried again in the next frame.
    if (!up.texture || up.version != element.version()) {
        up.version = element.version();
        // The surface borrows the image's pixels without copying them, and they are only read, so
        // dropping const is harmless. The texture gets its own copy, so the surface can go at the
        // end of this block.
        SdlPtr<SDL_Surface> surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image->pixels.data()),
                                                                       image->width, image->height, 24,
                                                                       image->width * 3, SDL_PIXELFORMAT_RGB24));
        up.texture.reset(surface ? SDL_CreateTextureFromSurface(renderer_, surface.get()) : nullptr);
        // A fresh id tells the comparison with the last frame that the pixels changed, even though
        // the element is drawn in the same place.
        up.id = NewTextureId();
        if (up.texture) {
            SDL_SetTextureScaleMode(up.texture.get(), SDL_ScaleModeLinear);
            SDL_SetTextureBlendMode(up.texture.get(), SDL_BLENDMODE_BLEND);
        }
    }
    if (!up.texture) return;
    const SDL_Color tint = look.Tint(element.color);
    if (tint.a == 0) return;
    if (element.preserveAspect) {
        // The smaller ratio fits the whole image inside: 160x90 in a 100x100 rectangle is scaled
        // by 0.625 to 100x56.25 and moved down by 21.875 to sit in the middle.
        const float scale = std::min(rect.w / image->width, rect.h / image->height);
        const float w = image->width * scale, h = image->height * scale;
        rect = {rect.x + (rect.w - w) / 2, rect.y + (rect.h - h) / 2, w, h};
    }
    CopyF(up.texture.get(), up.id, {0, 0, image->width, image->height}, rect, tint, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::DrawToast(const Toasts& toasts) {
    if (toasts.current().empty()) return;
    const Uint8 alpha = ToByte(toasts.opacity());
    if (alpha == 0) return;
    TextCache::Style style;
    style.pixelSize = std::max(1, static_cast<int>(std::lround(kToastFont * box_.scale)));
    const TextCache::Block* block = texts_.Get(&toasts, toasts.current(), style);
    if (!block) return;

    const int padX = static_cast<int>(std::lround(kToastPadX * box_.scale));
    const int padY = static_cast<int>(std::lround(kToastPadY * box_.scale));
    const int pw = block->w + 2 * padX, ph = block->h + 2 * padY;
    // The pill depends on the text's size alone, so it is rebuilt when that changes or when
    // creating it failed before. Colour and fading are applied when it is copied.
    if (!pill_ || pillW_ != pw || pillH_ != ph) {
        SdlPtr<SDL_Surface> surface = MakePill(pw, ph);
        pill_.reset(surface ? SDL_CreateTextureFromSurface(renderer_, surface.get()) : nullptr);
        if (pill_) SDL_SetTextureBlendMode(pill_.get(), SDL_BLENDMODE_BLEND);
        pillId_ = NewTextureId();
        pillW_ = pw;
        pillH_ = ph;
    }
    const int cx = box_.x + box_.w / 2;
    const int cy = box_.y + static_cast<int>(std::lround(kToastCentreY * box_.scale));
    if (pill_) {
        // The toast's opacity scales the pill's own alpha: at half opacity alpha is 128, and 220 *
        // 128 / 255 gives 110. The text above it uses the full 128.
        const SDL_Color mod{kToastColor.r, kToastColor.g, kToastColor.b,
                            static_cast<Uint8>(kToastColor.a * alpha / 255)};
        Copy(pill_.get(), pillId_, {0, 0, pw, ph}, {cx - pw / 2, cy - ph / 2, pw, ph}, mod, SDL_BLENDMODE_BLEND);
    }
    Copy(block->texture, block->id, {0, 0, block->w, block->h},
         {cx - block->w / 2, cy - block->h / 2, block->w, block->h}, {255, 255, 255, alpha}, SDL_BLENDMODE_BLEND);
}

bool SdlRenderer::DrawOp::SameDrawing(const DrawOp& o) const {
    // The texture pointer is left out because a new texture may get the address of a freed one;
    // the id tells them apart. The area and the exact flag need no comparison, since Record
    // derives both from fields compared here.
    return kind == o.kind && blend == o.blend && flip == o.flip && Same(color, o.color) && textureId == o.textureId &&
           Same(src, o.src) && Same(dst, o.dst) && Same(dstF, o.dstF) && angle == o.angle && Same(clip, o.clip);
}

void SdlRenderer::Record(DrawOp op) {
    using Kind = DrawOp::Kind;
    // Each drawing carries its own clip, so Replay can skip some drawings or go through the list
    // several times without following earlier clip changes.
    op.clip = clip_;
    switch (op.kind) {
        case Kind::Clear:  // a clear ignores the clip
            op.area = op.dst;
            break;
        case Kind::Fill:
            op.area = Intersect(op.dst, op.clip);
            break;
        case Kind::Copy:
            // An unscaled blit writes the same pixels under any clip; a
            // scaled one picks its source pixels from the clipped rectangle.
            op.area = Intersect(op.dst, op.clip);
            op.exact = op.src.w == op.dst.w && op.src.h == op.dst.h;
            break;
        case Kind::CopyF:
            op.area = Intersect(Around(op.dstF, kFilterMargin), op.clip);
            op.exact = false;
            break;
        case Kind::CopyEx: {
            // The box around the rectangle turned about its centre.
            const double turn = op.angle * std::numbers::pi / 180;
            // The turned rectangle's bounding width is w * |cos| + h * |sin|, and its height the
            // same with the two swapped: 100x20 turned by 90 degrees gives 20x100 about the same
            // centre.
            const double c = std::fabs(std::cos(turn)), s = std::fabs(std::sin(turn));
            const float w = static_cast<float>(op.dstF.w * c + op.dstF.h * s);
            const float h = static_cast<float>(op.dstF.w * s + op.dstF.h * c);
            const float cx = op.dstF.x + op.dstF.w / 2, cy = op.dstF.y + op.dstF.h / 2;
            op.area = Intersect(Around({cx - w / 2, cy - h / 2, w, h}, kFilterMargin), op.clip);
            // SDL's software renderer scales and turns the picture on scratch
            // surfaces, unclipped, and blits the result unscaled: exact. (GPU
            // targets draw every frame whole.)
            op.exact = true;
            break;
        }
    }
    // Dropping hidden drawings keeps changes outside the clip from causing a redraw. The clear is
    // kept in any case, so a recorded frame is not empty, and ChangedAreas can take an empty
    // previous list to mean there is nothing to compare with.
    if (op.kind != Kind::Clear && Empty(op.area)) return;  // nothing of it shows
    ops_.push_back(op);
}

void SdlRenderer::Fill(const SDL_Rect& rect, SDL_Color color, SDL_BlendMode blend) {
    Record({.kind = DrawOp::Kind::Fill, .blend = blend, .color = color, .dst = rect});
}

void SdlRenderer::Copy(SDL_Texture* texture, std::uint64_t id, const SDL_Rect& src, const SDL_Rect& dst, SDL_Color mod,
                       SDL_BlendMode blend) {
    Record({.kind = DrawOp::Kind::Copy,
            .blend = blend,
            .color = mod,
            .textureId = id,
            .src = src,
            .dst = dst,
            .texture = texture});
}

void SdlRenderer::CopyF(SDL_Texture* texture, std::uint64_t id, const SDL_Rect& src, const SDL_FRect& dst,
                        SDL_Color mod, SDL_BlendMode blend) {
    Record({.kind = DrawOp::Kind::CopyF,
            .blend = blend,
            .color = mod,
            .textureId = id,
            .src = src,
            .dstF = dst,
            .texture = texture});
}

std::vector<SDL_Rect> SdlRenderer::ChangedAreas(const SDL_Rect& output) {
    const std::vector<SDL_Rect> all{output};
    // Areas can be kept only if the last frame's pixels are still there, at the same output size
    // and with a recorded list to compare. Otherwise the whole output is returned.
    if (!keepsPixels_ || drawWhole_ || output.w != lastOutW_ || output.h != lastOutH_ || lastOps_.empty()) return all;
    // A pixel shows what the frame's drawings over it leave, in order. Where
    // every drawing that reaches it is the same as last time, it stays.
    std::vector<SDL_Rect> areas;
    if (ops_.size() == lastOps_.size()) {
        for (std::size_t i = 0; i < ops_.size(); ++i) {
            if (ops_[i].SameDrawing(lastOps_[i])) continue;
            // Both places count: the old one has to be cleared of what was there, and the new one
            // shows it now.
            AddArea(areas, lastOps_[i].area);
            AddArea(areas, ops_[i].area);
        }
    } else {
        // Something appeared or went: what lies between the common start
        // and the common end of the two frames changed.
        const std::size_t shorter = std::min(ops_.size(), lastOps_.size());
        // For A B C followed by A X B C, the common start is 1 and the common end 2, so only X's
        // area changed. Comparing by index would find everything after A different.
        std::size_t head = 0, tail = 0;
        while (head < shorter && ops_[head].SameDrawing(lastOps_[head])) ++head;
        // The end may use only what the start left over, so no drawing is counted in both. For A A
        // followed by A A A, the start takes 2 and the end 0, and the third A is the change.
        while (tail < shorter - head &&
               ops_[ops_.size() - 1 - tail].SameDrawing(lastOps_[lastOps_.size() - 1 - tail])) {
            ++tail;
        }
        for (std::size_t i = head; i + tail < lastOps_.size(); ++i) AddArea(areas, lastOps_[i].area);
        for (std::size_t i = head; i + tail < ops_.size(); ++i) AddArea(areas, ops_[i].area);
    }
    // A filtered copy that an area cuts would pick other source pixels for
    // the part inside it: the area takes in all of it, until none is cut.
    for (bool grown = true; grown;) {
        grown = false;
        // Growing one area erases and re-adds it, which can reorder or join the list, so the
        // indices are no longer good and the search starts over. It ends when no inexact drawing
        // is partly inside an area.
        for (std::size_t a = 0; a < areas.size() && !grown; ++a) {
            for (const DrawOp& op : ops_) {
                if (op.exact || !Overlaps(op.area, areas[a]) || Contains(areas[a], op.area)) continue;
                const SDL_Rect bigger = Union(areas[a], op.area);
                areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(a));
                AddArea(areas, bigger);
                grown = true;
                break;
            }
        }
    }
    long long covered = 0;
    for (SDL_Rect& area : areas) {
        area = Intersect(area, output);
        // Overlapping areas are counted twice on purpose: their common part is also drawn twice.
        covered += AreaOf(area);
    }
    std::erase_if(areas, [](const SDL_Rect& r) { return Empty(r); });
    if (covered > kWholeShare * AreaOf(output)) return all;
    return areas;
}

// Draws the recorded list in its original order, limited to one area, so later drawings cover
// earlier ones just as in a full frame. Drawings that do not reach the area are skipped.
void SdlRenderer::Replay(const SDL_Rect& area, bool whole) {
    using Kind = DrawOp::Kind;
    // The negative size matches no clip that Intersect can return, so the first drawing sets its
    // clip.
    SDL_Rect given{0, 0, -1, -1};  // the clip SDL has, to set it only when it changes
    auto clipTo = [&](const SDL_Rect& clip) {
        if (Same(clip, given)) return;
        SDL_RenderSetClipRect(renderer_, &clip);
        given = clip;
    };
    for (const DrawOp& op : ops_) {
        if (!Overlaps(op.area, area)) continue;
        switch (op.kind) {
            case Kind::Clear:
                SDL_SetRenderDrawColor(renderer_, op.color.r, op.color.g, op.color.b, op.color.a);
                if (whole) {
                    SDL_RenderClear(renderer_);
                } else {
                    // A clear ignores the clip: within an area it is a fill.
                    clipTo(area);
                    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
                    SDL_RenderFillRect(renderer_, &area);
                }
                continue;
            case Kind::Fill:
                // This is not empty: the drawing's area lies within its clip and was just found to
                // overlap the area being drawn.
                clipTo(Intersect(op.clip, area));
                SDL_SetRenderDrawBlendMode(renderer_, op.blend);
                SDL_SetRenderDrawColor(renderer_, op.color.r, op.color.g, op.color.b, op.color.a);
                SDL_RenderFillRect(renderer_, &op.dst);
                continue;
            case Kind::Copy:
            case Kind::CopyF:
            case Kind::CopyEx:
                break;
        }
        clipTo(Intersect(op.clip, area));
        // CopyTurned gives up before it changes the render target, so after a false result the
        // clip set above still holds for the plain copy below.
        if (op.kind == Kind::CopyEx && CopyTurned(op)) {
            given = {0, 0, -1, -1};  // drawing the turn used the renderer's target
            continue;
        }
        // Set for each copy, because tint and blend mode belong to the texture and rasters on one
        // atlas page share it.
        SDL_SetTextureColorMod(op.texture, op.color.r, op.color.g, op.color.b);
        SDL_SetTextureAlphaMod(op.texture, op.color.a);
        SDL_SetTextureBlendMode(op.texture, op.blend);
        if (op.kind == Kind::Copy) {
            SDL_RenderCopy(renderer_, op.texture, &op.src, &op.dst);
        } else if (op.kind == Kind::CopyF) {
            SDL_RenderCopyF(renderer_, op.texture, &op.src, &op.dstF);
        } else {
            SDL_RenderCopyExF(renderer_, op.texture, &op.src, &op.dstF, op.angle, nullptr, op.flip);
        }
    }
}

bool SdlRenderer::Turn::operator==(const Turn& o) const {
    // Position and tint are left out, so copies that differ only in those can share one turned
    // texture. Sizes and angles have to match exactly.
    return textureId == o.textureId && Same(src, o.src) && w == o.w && h == o.h && angle == o.angle && flip == o.flip;
}

void SdlRenderer::PlanTurns(const std::vector<SDL_Rect>& areas) {
    turns_.clear();
    if (!softwareRenderer_) return;
    for (const DrawOp& op : ops_) {
        // Only blended copies: SDL tints those after turning them.
        if (op.kind != DrawOp::Kind::CopyEx || op.blend != SDL_BLENDMODE_BLEND) continue;
        // Only copies that Replay will draw count as uses. If ten pictures are turned alike but
        // one lies in a changed area, that is one use and no texture is shared.
        if (std::none_of(areas.begin(), areas.end(), [&](const SDL_Rect& a) { return Overlaps(op.area, a); })) continue;
        const Turn turn{op.textureId, op.src, op.dstF.w, op.dstF.h, op.angle, op.flip};
        auto it = std::find_if(turns_.begin(), turns_.end(), [&](const Turned& t) { return t.turn == turn; });
        if (it == turns_.end()) {
            turns_.push_back({turn, 1, nullptr, {}});
        } else {
            ++it->uses;
        }
    }
    // A turn used once gains nothing from a texture of its own. CopyTurned does not find it and
    // leaves it to the plain copy.
    std::erase_if(turns_, [](const Turned& t) { return t.uses < 2; });
}

// Draws a turned copy from the shared texture, making that texture on first use. False means
// nothing was drawn, because the turn is not planned or the texture could not be created, and the
// caller has to draw it itself.
bool SdlRenderer::CopyTurned(const DrawOp& op) {
    const Turn turn{op.textureId, op.src, op.dstF.w, op.dstF.h, op.angle, op.flip};
    auto it = std::find_if(turns_.begin(), turns_.end(), [&](const Turned& t) { return t.turn == turn; });
    if (it == turns_.end()) return false;
    Turned& t = *it;
    // SDL places a turned copy by its rectangle's whole pixels (truncated).
    const int x = static_cast<int>(op.dstF.x), y = static_cast<int>(op.dstF.y);
    // The diagonal is the widest a turned rectangle can get, so the square holds it at any angle
    // with room for filtering. For 60x80 it is 100 + 6 = 106 pixels, and the unturned picture
    // starts at (23, 13) within it.
    const int side = static_cast<int>(std::ceil(std::hypot(op.dstF.w, op.dstF.h))) + 2 * kFilterMargin;
    if (!t.texture) {
        // Turned once onto a clear texture without blending: it then holds
        // exactly the turned pixels SDL would blend onto the target.
        t.texture.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, side, side));
        if (!t.texture) return false;
        t.at = {static_cast<int>((side - op.dstF.w) / 2), static_cast<int>((side - op.dstF.h) / 2)};
        SDL_Texture* target = SDL_GetRenderTarget(renderer_);
        SDL_SetRenderTarget(renderer_, t.texture.get());
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        // The shared copy is made untinted and fully opaque, since each use applies its own tint
        // and alpha to it below.
        SDL_SetTextureColorMod(op.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(op.texture, 255);
        SDL_SetTextureBlendMode(op.texture, SDL_BLENDMODE_NONE);
        const SDL_FRect at{static_cast<float>(t.at.x), static_cast<float>(t.at.y), op.dstF.w, op.dstF.h};
        SDL_RenderCopyExF(renderer_, op.texture, &op.src, &at, op.angle, nullptr, op.flip);
        // The previous target is put back before the result is drawn; otherwise the copy below
        // would go into the shared texture itself.
        SDL_SetRenderTarget(renderer_, target);
        SDL_SetTextureBlendMode(t.texture.get(), SDL_BLENDMODE_BLEND);
    }
    SDL_SetTextureColorMod(t.texture.get(), op.color.r, op.color.g, op.color.b);
    SDL_SetTextureAlphaMod(t.texture.get(), op.color.a);
    // Shifts the square so that the picture within it lands at (x, y): with x = 500 and an inner
    // offset of 23 the square starts at 477.
    const SDL_Rect dst{x - t.at.x, y - t.at.y, side, side};
    SDL_RenderCopy(renderer_, t.texture.get(), nullptr, &dst);
    ++sharedTurns_;
    return true;
}

SdlRenderer::DrawnAreas SdlRenderer::TakeDrawnAreas() {
    DrawnAreas taken = std::move(drawn_);
    // A move leaves the whole flag set and the list in an unspecified state, so both are reset for
    // the next round of gathering.
    drawn_ = {};
    return taken;
}

}  // namespace platform
