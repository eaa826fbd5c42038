// Scene drawing with SDL_Renderer: world pictures, canvases, toast.
#include "platform/sdl/sdl_renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/adverts.h"
#include "platform/display.h"
#include "platform/drawing.h"
#include "platform/services.h"
#include "platform/ui.h"

namespace platform {

namespace {

/// Button feedback: held buttons are darker and pushed in.
constexpr float kHeldShade = 0.78f;
// A held button 200 pixels wide is drawn 188 wide, about its own centre.
constexpr float kHeldScale = 0.94f;
/// Buttons that cannot be pressed are grey and faded.
constexpr float kDisabledAlpha = 0.55f;
/// The toast: text size, padding and the height of its centre, in reference pixels.
constexpr float kToastFont = 22;
constexpr float kToastPadX = 22;
constexpr float kToastPadY = 11;
constexpr float kToastCentreY = 690;
// The alpha of 220 is the most the toast's background reaches; DrawToast multiplies it by the
// toast's opacity.
constexpr SDL_Color kToastColor{28, 24, 34, 220};

// Clamping first keeps values outside 0 to 1 from wrapping around in the byte.
Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

/// Rounds an output rectangle to whole pixels, edge by edge, so that
/// neighbouring rectangles meet without gaps.
SDL_Rect Snap(const SDL_FRect& r) {
    // With x 10.4 and width 5.2 the edges round to 10 and 16, and a neighbour starting at 15.6
    // also starts at 16. Rounding the width by itself would give 5 and leave a gap of one pixel.
    int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
    int x1 = static_cast<int>(std::lround(r.x + r.w)), y1 = static_cast<int>(std::lround(r.y + r.h));
    return {x0, y0, x1 - x0, y1 - y0};
}

SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out{};
    if (!SDL_IntersectRect(&a, &b, &out)) return {0, 0, 0, 0};
    return out;
}

bool Outside(const SDL_FRect& r, const SDL_Rect& clip) {
    // Rectangles that merely touch the clip's edge count as outside.
    return r.x >= clip.x + clip.w || r.y >= clip.y + clip.h || r.x + r.w <= clip.x || r.y + r.h <= clip.y;
}

// The walk starts at `o` itself, so callers pass the parent to ask about ancestors only; null
// gives false. Disabled canvases count too.
bool UnderCanvas(const SceneObject* o) {
    for (; o; o = o->parent())
        if (o->GetComponent<Canvas>()) return true;
    return false;
}

SDL_RendererFlip FlipOf(Vec3 scale) {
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
    // These are the centres of the two round ends. When the pill is narrower than it is high, both
    // fall on w / 2.
    const float left = std::min(r, w / 2.0f), right = std::max(w - r, w / 2.0f);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            // The nearest point on the line between the two centres gives the distance to the
            // pill's spine, and coverage falls from 1 to 0 within half a pixel either side of the
            // radius. With h 40, a distance of 19.5 is opaque, 20 gives alpha 128 and 20.5 is
            // clear.
            float nx = std::clamp(px, left, right);
            float d = std::hypot(px - nx, py - r);
            float cover = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
            // The colour stays white at every coverage, so that a colour modulation can tint the
            // texture later.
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
        // Moving an output point p to c + factor * (p - c) gives this new offset. With cx 100,
        // factor 0.94 and a fresh Look, the offset becomes 6 and the scale 0.94, so point 100
        // stays at 6 + 94 = 100 while the rest moves toward it.
        offsetX = cx * (1 - factor) + factor * offsetX;
        offsetY = cy * (1 - factor) + factor * offsetY;
        scale *= factor;
    }
    SDL_Color Tint(const Color& c) const {
        float r = c.r * shade, g = c.g * shade, b = c.b * shade;
        // Greying comes after shading, so a held look still darkens a grey element. The weights
        // add up to 1, which keeps white white.
        if (grey) r = g = b = 0.30f * r + 0.59f * g + 0.11f * b;
        return {ToByte(r), ToByte(g), ToByte(b), ToByte(c.a * alpha)};
    }
};

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, const std::string& assetDir, std::string fontPath)
    : renderer_(renderer), pictures_(renderer, JoinPath(assetDir, "pictures")), texts_(renderer, std::move(fontPath)) {}

SdlRenderer::~SdlRenderer() = default;

void SdlRenderer::SetClip(const SDL_Rect& clip) { SDL_RenderSetClipRect(renderer_, &clip); }

void SdlRenderer::Draw(Scene& scene, Services& services) {
    ++frame_;
    lastScene_ = &scene;
    lastServices_ = &services;
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    // Fitted anew in each frame, so a resized window is followed at the next draw. All later
    // positions are reckoned from box_.
    box_ = Letterbox::Fit(outW, outH);
    const SDL_Rect frame{box_.x, box_.y, box_.w, box_.h};

    Camera* camera = scene.mainCamera();
    // A scene without a camera still gets the default camera background, but its world is not
    // drawn.
    const Color bg = camera ? camera->background : Camera{}.background;
    // The last frame left its clip set, and SDL_RenderFillRect below would obey it, even after the
    // window changed size.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    // When the frame fills the whole output there are no bars, and one clear does the work of two
    // fills.
    if (frame.w == outW && frame.h == outH) {
        SDL_SetRenderDrawColor(renderer_, ToByte(bg.r), ToByte(bg.g), ToByte(bg.b), 255);
        SDL_RenderClear(renderer_);
    } else {
        SDL_SetRenderDrawColor(renderer_, kBarColor.r, kBarColor.g, kBarColor.b, 255);
        SDL_RenderClear(renderer_);
        SDL_SetRenderDrawColor(renderer_, ToByte(bg.r), ToByte(bg.g), ToByte(bg.b), 255);
        SDL_RenderFillRect(renderer_, &frame);
    }
    SetClip(frame);

    // One walk over a scene: outermost canvases, and the world's drawers.
    std::vector<std::pair<int, SceneObject*>> canvases;
    std::vector<const SceneObject*> drawers;
    // Nested canvases are left out because DrawCanvasTree reaches them through their outermost
    // canvas. Picture drawers below a canvas, even a disabled one, are not part of the world. The
    // lists are shared between calls, so each call clears them first.
    auto collect = [&](Scene& from) {
        canvases.clear();
        drawers.clear();
        for (SceneObject* o : from.AllObjects()) {
            if (!o->activeInHierarchy()) continue;
            if (auto* canvas = o->GetComponent<Canvas>()) {
                if (canvas->enabled && !UnderCanvas(o->parent())) canvases.emplace_back(canvas->order, o);
            } else if (o->GetComponent<PictureDrawer>() && !UnderCanvas(o->parent())) {
                drawers.push_back(o);
            }
        }
        // Lower orders first; ties keep creation order.
        std::stable_sort(canvases.begin(), canvases.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    };
    collect(scene);

    Log& log = services.log;
    const Look plain;
    auto it = canvases.begin();
    // Canvases with a negative order lie behind the world. Orders -1, 0 and 5 draw as -1, the
    // world, 0, 5, with one iterator running through the sorted list.
    for (; it != canvases.end() && it->first < 0; ++it) DrawCanvasTree(*it->second, plain, frame, log);
    if (camera) DrawWorld(drawers, *camera, log);
    for (; it != canvases.end(); ++it) DrawCanvasTree(*it->second, plain, frame, log);
    // Adverts lie over the game, and the toast over everything.
    if (Scene* overlay = services.adverts->overlay()) {
        // This replaces the scene's lists and invalidates `it`, so it has to come after the
        // scene's own canvases are drawn. Only the overlay's canvases are shown, not its world
        // pictures.
        collect(*overlay);
        for (auto& [order, root] : canvases) DrawCanvasTree(*root, plain, frame, log);
    }
    SetClip(frame);
    DrawToast(services.toasts);

    // Pictures drawn from rasters of another size get their own once they
    // rest at a size, which takes more frames than a still scene would draw.
    redraw_ = pictures_.approximateCount() > 0;
    // The caches close their frame after the last draw, the toast included, since the pointers
    // they handed out are used until then.
    pictures_.EndFrame();
    texts_.EndFrame();
    // Uploads are keyed by the element's address, so one that was not drawn in this frame is freed
    // at once rather than kept for an element that may be gone.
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
        // Not null, because collect lists only objects that have a PictureDrawer.
        auto* d = o->GetComponent<PictureDrawer>();
        if (!d->enabled || d->picture.empty() || d->color.a <= 0) continue;
        items.push_back({d, o});
    }
    // std::sort may reorder equal items, so the creation index settles ties; otherwise overlapping
    // pictures could swap places.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.drawer->drawingOrder != b.drawer->drawingOrder) return a.drawer->drawingOrder < b.drawer->drawingOrder;
        return a.object->creationIndex() < b.object->creationIndex();
    });

    const float upp = camera.UnitsPerPixel();
    // Guards the divisions by `upp` below.
    if (upp <= 0) return;
    const Vec3 eye = camera.object().position();
    const float sx = box_.w / Letterbox::kReferenceWidth, sy = box_.h / Letterbox::kReferenceHeight;
    const Look plain;
    for (const Item& item : items) {
        Vec3 p = item.object->position();
        Vec3 s = item.object->worldScale();
        float refW = item.drawer->size.x * std::fabs(s.x) / upp;
        float refH = item.drawer->size.y * std::fabs(s.y) / upp;
        // World units become reference pixels around the centre of the 480 by 800 frame. With 0.01
        // units per pixel, an object 1 unit right of and 1 unit above the eye lands at (340, 300);
        // y is subtracted because the world's y grows upward and the screen's downward.
        float cx = 240.0f + (p.x - eye.x) / upp;
        float cy = 400.0f - (p.y - eye.y) / upp;
        SDL_FRect dst{box_.x + (cx - refW / 2) * sx, box_.y + (cy - refH / 2) * sy, refW * sx, refH * sy};
        DrawPicture(item.drawer->picture.name, dst, item.object->worldRotation(), FlipOf(s),
                    plain.Tint(item.drawer->color), false, FillMethod::None, 1, log);
    }
}

void SdlRenderer::DrawPicture(const std::string& name, SDL_FRect dst, float rotation, SDL_RendererFlip flip,
                              SDL_Color tint, bool grey, FillMethod fillMethod, float fill, Log& log) {
    if (tint.a == 0 || fill <= 0) return;
    fill = std::min(fill, 1.0f);
    const int iw = static_cast<int>(std::lround(dst.w)), ih = static_cast<int>(std::lround(dst.h));
    if (iw <= 0 || ih <= 0) return;
    // Angles within a hundredth of a degree of a full turn, such as 359.995 or 720, become exactly
    // 0, so they take the whole-pixel path below and can use the opaque copy.
    rotation = std::fmod(rotation, 360.0f);
    if (std::fabs(rotation) < 0.01f || std::fabs(std::fabs(rotation) - 360) < 0.01f) rotation = 0;
    SDL_Rect clip;
    // The clip is read back from SDL, so callers set it before drawing. Culling comes before the
    // cache lookup, so a picture that stays off screen is neither loaded nor rasterised.
    SDL_RenderGetClipRect(renderer_, &clip);
    if (rotation == 0 && Outside(dst, clip)) return;
    if (rotation != 0) {
        // Cull by the bounding circle.
        float r = std::hypot(dst.w, dst.h) / 2, cx = dst.x + dst.w / 2, cy = dst.y + dst.h / 2;
        if (Outside({cx - r, cy - r, 2 * r, 2 * r}, clip)) return;
    }

    const PictureCache::Sprite* sprite = pictures_.Get(name, iw, ih, grey, log);
    if (!sprite) return;
    // The texture is shared by every element showing this picture at this size, and SDL keeps
    // these settings on it, so each draw has to set them all again.
    SDL_SetTextureColorMod(sprite->texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(sprite->texture, tint.a);
    // Opaque pictures (backgrounds) are copied, which is much faster in software.
    const bool copy = sprite->opaque && tint.a == 255 && rotation == 0;
    SDL_SetTextureBlendMode(sprite->texture, copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);

    const SDL_Rect& full = sprite->source;
    SDL_Rect src = full;
    if (rotation == 0 && flip == SDL_FLIP_NONE) {
        // Uses the same rounded size the sprite was asked for, so an exact raster is copied pixel
        // for pixel without filtering.
        SDL_Rect out{static_cast<int>(std::lround(dst.x)), static_cast<int>(std::lround(dst.y)), iw, ih};
        // Output and source are cut by the same share, which uncovers the picture instead of
        // squeezing it.
        if (fill < 1 && fillMethod == FillMethod::Horizontal) {
            out.w = static_cast<int>(std::lround(iw * fill));
            src.w = static_cast<int>(std::lround(full.w * fill));
        } else if (fill < 1 && fillMethod == FillMethod::Vertical) {
            out.h = static_cast<int>(std::lround(ih * fill));
            // A vertical fill grows from the bottom. At height 100 and fill 0.3 the output is 30
            // high and starts 70 lower, and the source is taken from the lowest 30 percent.
            out.y += ih - out.h;
            src.h = static_cast<int>(std::lround(full.h * fill));
            src.y = full.y + full.h - src.h;
        }
        if (out.w <= 0 || out.h <= 0 || src.w <= 0 || src.h <= 0) return;
        SDL_RenderCopy(renderer_, sprite->texture, &src, &out);
        return;
    }
    // Turned or mirrored pictures keep their fractional position and size, so they move smoothly
    // rather than in whole-pixel jumps.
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
    // A very small fill can round the source to nothing.
    if (src.w <= 0 || src.h <= 0) return;
    // SDL turns clockwise; the scene turns counter-clockwise.
    SDL_RenderCopyExF(renderer_, sprite->texture, &src, &out, -rotation, nullptr, flip);
}

void SdlRenderer::DrawCanvasTree(SceneObject& object, const Look& look, SDL_Rect clip, Log& log) {
    // Checking the object's own flag is enough on the way down, because an inactive parent has
    // already ended the walk for its children.
    if (!object.activeSelf() || object.destroyed()) return;
    const Rect ref = ElementRect(object);
    const float sx = box_.w / Letterbox::kReferenceWidth, sy = box_.h / Letterbox::kReferenceHeight;
    const SDL_FRect base{box_.x + ref.x * sx, box_.y + ref.y * sy, ref.w * sx, ref.h * sy};

    // A copy, so that changes reach this element and its children but not its siblings.
    Look mine = look;
    // Only the colour changes of the parents are undone; offset and scale stay, so the element
    // still moves with a held button. This precedes the button step, so the element's own button
    // can still dim it.
    if (object.GetComponent<KeepsOwnLook>()) {
        mine.grey = false;
        mine.shade = 1;
        mine.alpha = 1;
    }
    if (auto* button = object.GetComponent<Button>(); button && button->enabled) {
        if (!button->interactable) {
            mine.grey = true;
            // Multiplied, so a disabled button inside another disabled one fades to 0.55 * 0.55,
            // about 0.3.
            mine.alpha *= kDisabledAlpha;
        } else if (button->held()) {
            // The centre is taken with the parent's look because ScaleAbout wants a point in
            // output pixels.
            SDL_FRect r = look.Apply(base);
            mine.ScaleAbout(r.x + r.w / 2, r.y + r.h / 2, kHeldScale);
            mine.shade *= kHeldShade;
        }
    }
    const SDL_FRect rect = mine.Apply(base);
    const float rotation = object.worldRotation();
    // Components draw in list order, later ones on top, and all of them lie under the children.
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
    if (auto* view = object.GetComponent<ScrollView>(); view && view->enabled) {
        // Intersecting with the inherited clip keeps a nested scroll view inside the outer one.
        childClip = Intersect(clip, Snap(rect));
        if (childClip.w <= 0 || childClip.h <= 0) return;  // nothing of the children shows
        // Set in SDL before the children are drawn, since DrawPicture culls against SDL's current
        // clip.
        SetClip(childClip);
    }
    for (std::size_t i = 0; i < object.children().size(); ++i) {
        DrawCanvasTree(*object.children()[i], mine, childClip, log);
    }
    // Siblings drawn after this element need the old clip back. Comparing first spares an SDL call
    // when nothing narrowed it.
    if (childClip.x != clip.x || childClip.y != clip.y || childClip.w != clip.w || childClip.h != clip.h) {
        SetClip(clip);
    }
}

void SdlRenderer::DrawImage(const ImageElement& image, SDL_FRect rect, float rotation, const Look& look, Log& log) {
    const SDL_Color tint = look.Tint(image.color);
    if (tint.a == 0) return;
    // fillAmount counts only with a fill method. Values above 1 act as 1, and 0 or less draws
    // nothing.
    const float fill = image.fillMethod == FillMethod::None ? 1.0f : std::min(image.fillAmount, 1.0f);
    if (fill <= 0) return;
    if (!image.picture.empty()) {
        DrawPicture(image.picture.name, rect, rotation, FlipOf(image.object().worldScale()), tint, look.grey,
                    image.fillMethod, fill, log);
        return;
    }
    // An element without a picture is a plain upright rectangle; `rotation` is not used on this
    // path.
    SDL_Rect r = Snap(rect);
    if (image.fillMethod == FillMethod::Horizontal) {
        r.w = static_cast<int>(std::lround(r.w * fill));
    } else if (image.fillMethod == FillMethod::Vertical) {
        int h = static_cast<int>(std::lround(r.h * fill));
        // The rectangle fills from the bottom: height 50 at 0.4 becomes 20, moved down by 30.
        r.y += r.h - h;
        r.h = h;
    }
    if (r.w <= 0 || r.h <= 0) return;
    // An opaque fill needs no blending, which saves reading the target's pixels in software.
    SDL_SetRenderDrawBlendMode(renderer_, tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, tint.r, tint.g, tint.b, tint.a);
    SDL_RenderFillRect(renderer_, &r);
}

void SdlRenderer::DrawText(const TextElement& element, SDL_FRect rect, const Look& look) {
    if (element.text.empty() || element.fontSize <= 0) return;
    const SDL_Color tint = look.Tint(element.color);
    if (tint.a == 0) return;
    TextCache::Style style;
    // The size follows the output's scale but not look.scale, so pressing a button stretches the
    // cached block instead of rendering the text again at another size.
    style.pixelSize = std::clamp(static_cast<int>(std::lround(element.fontSize * box_.scale)), 1, 1000);
    // A positive outline is at least one pixel wide, so it does not vanish in a small window.
    style.outline = element.outline > 0 ? std::max(1, static_cast<int>(std::lround(element.outline * box_.scale))) : 0;
    style.bold = element.bold;
    style.align = element.align;
    // Without an outline the colour is applied by modulation, so a colour change leaves the style
    // as it is.
    SDL_Color mod{tint.r, tint.g, tint.b, tint.a};
    if (style.outline > 0) {
        SDL_Color edge = look.Tint(element.outlineColor);
        // One modulation cannot give two colours, so fill and outline are rendered into the block,
        // both opaque. The modulation is then white and carries only the alpha, which lets text
        // fade without being rendered again.
        style.fill = {tint.r, tint.g, tint.b, 255};
        style.outlineColor = {edge.r, edge.g, edge.b, 255};
        mod = {255, 255, 255, tint.a};
    }
    const TextCache::Block* block = texts_.Get(&element, element.text, style);
    if (!block) return;
    SDL_SetTextureColorMod(block->texture, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(block->texture, mod.a);

    const float w = block->w * look.scale, h = block->h * look.scale;
    // `rect` already includes the look's scale, so the block's size is scaled as well before
    // aligning. Text wider than its rectangle is not cut: when centred it sticks out equally on
    // both sides.
    float x = element.align == TextAlign::Left    ? rect.x
              : element.align == TextAlign::Right ? rect.x + rect.w - w
                                                  : rect.x + (rect.w - w) / 2;
    float y = rect.y + (rect.h - h) / 2;
    if (look.scale == 1) {
        // Whole pixels keep the glyphs as sharp as they were rendered.
        SDL_Rect out{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), block->w, block->h};
        SDL_RenderCopy(renderer_, block->texture, nullptr, &out);
    } else {
        SDL_FRect out{x, y, w, h};
        SDL_RenderCopyF(renderer_, block->texture, nullptr, &out);
    }
}

void SdlRenderer::DrawTexture(const TextureElement& element, SDL_FRect rect, const Look& look, Log& log) {
    // A named picture takes precedence over raw pixels and goes through the shared picture cache.
    if (!element.picture().empty()) {
        DrawPicture(element.picture().name, rect, 0, SDL_FLIP_NONE, look.Tint(element.color), look.grey,
                    FillMethod::None, 1, log);
        return;
    }
    const auto& image = element.texture();
    // SDL reads width * height * 3 bytes from the buffer, so a shorter one must not get that far.
    if (!image || image->width <= 0 || image->height <= 0 ||
        image->pixels.size() < static_cast<std::size_t>(image->width) * image->height * 3) {
        return;
    }
    Upload& up = uploads_[&element];
    // Marked before the alpha test below, so an element that is fully transparent for a while
    // keeps its texture.
    up.lastUsed = frame_;
    // Pixels are sent again only when the version changes. A failed upload leaves the texture
    // null, so it is tried again in the next frame.
    if (!up.texture || up.version != element.version()) {
        up.version = element.version();
        SdlPtr<SDL_Surface> surface(SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint8_t*>(image->pixels.data()), image->width, image->height, 24, image->width * 3,
            SDL_PIXELFORMAT_RGB24));
        // The texture gets its own copy of the pixels, so the borrowing surface may go at the end
        // of this block.
        up.texture.reset(surface ? SDL_CreateTextureFromSurface(renderer_, surface.get()) : nullptr);
        if (up.texture) {
            SDL_SetTextureScaleMode(up.texture.get(), SDL_ScaleModeLinear);
            SDL_SetTextureBlendMode(up.texture.get(), SDL_BLENDMODE_BLEND);
        }
    }
    if (!up.texture) return;
    const SDL_Color tint = look.Tint(element.color);
    if (tint.a == 0) return;
    SDL_SetTextureColorMod(up.texture.get(), tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(up.texture.get(), tint.a);
    if (element.preserveAspect) {
        // The smaller ratio makes the whole image fit. An image of 200 by 100 in a rectangle of
        // 100 by 100 gets scale 0.5, so it is drawn 100 by 50 and moved down by 25.
        const float scale = std::min(rect.w / image->width, rect.h / image->height);
        const float w = image->width * scale, h = image->height * scale;
        rect = {rect.x + (rect.w - w) / 2, rect.y + (rect.h - h) / 2, w, h};
    }
    SDL_RenderCopyF(renderer_, up.texture.get(), nullptr, &rect);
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
    // At scale 1, text of 200 by 26 gives a pill of 244 by 48.
    const int pw = block->w + 2 * padX, ph = block->h + 2 * padY;
    // The pill is built at its exact size so its round ends are not stretched, and kept until the
    // text or the scale changes that size. After a failure pill_ is null, so the next frame tries
    // again.
    if (!pill_ || pillW_ != pw || pillH_ != ph) {
        SdlPtr<SDL_Surface> surface = MakePill(pw, ph);
        pill_.reset(surface ? SDL_CreateTextureFromSurface(renderer_, surface.get()) : nullptr);
        if (pill_) SDL_SetTextureBlendMode(pill_.get(), SDL_BLENDMODE_BLEND);
        pillW_ = pw;
        pillH_ = ph;
    }
    const int cx = box_.x + box_.w / 2;
    const int cy = box_.y + static_cast<int>(std::lround(kToastCentreY * box_.scale));
    // Without a pill the text is still drawn, just with nothing behind it.
    if (pill_) {
        SDL_SetTextureColorMod(pill_.get(), kToastColor.r, kToastColor.g, kToastColor.b);
        // The product is computed as int, so it cannot overflow a byte: at half opacity, alpha
        // 128, it is 220 * 128 / 255 = 110.
        SDL_SetTextureAlphaMod(pill_.get(), static_cast<Uint8>(kToastColor.a * alpha / 255));
        SDL_Rect out{cx - pw / 2, cy - ph / 2, pw, ph};
        SDL_RenderCopy(renderer_, pill_.get(), nullptr, &out);
    }
    // White modulation leaves the text's colour as rendered, and only the alpha follows the fade.
    SDL_SetTextureColorMod(block->texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(block->texture, alpha);
    SDL_Rect text{cx - block->w / 2, cy - block->h / 2, block->w, block->h};
    SDL_RenderCopy(renderer_, block->texture, nullptr, &text);
}

}  // namespace platform
