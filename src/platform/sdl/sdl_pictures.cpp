// Picture loading, SVG rasterising at drawn size, and the texture cache.
#include "platform/sdl/sdl_pictures.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/sdl/svg_size.h"

namespace platform {

namespace {

// Turns picture names into textures of a wanted size and greyness. Get finds the Source through
// Load, which reads each name's file once, and then looks for a texture under a Key of name, size
// and greyness. A miss goes through Rasterise for an SVG, or a copy of the decoded pixels for a
// PNG, and ends in Upload, which stores the texture. EndFrame must follow each frame's draws: it
// advances the frame number by which textures age and by which Get recognises a picture that is
// changing size.
constexpr std::uint64_t kNever = 0;
/// Two new exact sizes of one picture within this many frames mark it as
/// animating; its misses are then served from size steps.
constexpr std::uint64_t kSettleFrames = 12;
/// Textures not drawn for this many frames are freed.
constexpr std::uint64_t kKeepFrames = 600;
/// Smallest size step, in pixels.
constexpr float kFirstStep = 8;

// An empty file counts as read. On failure `out` keeps its old content.
bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return false;
    out = text.str();
    return true;
}

/// Turns the pixels of an ARGB8888 surface to their luminance.
void Desaturate(SDL_Surface* s) {
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            Uint32 p = row[x];
            Uint32 r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // The weights add up to 256, so the shift brings the sum back to 0 to 255: white stays
            // 255 and pure red becomes 76.
            Uint32 l = (r * 77 + g * 150 + b * 29) >> 8;
            row[x] = (p & 0xff000000u) | (l << 16) | (l << 8) | l;
        }
    }
    SDL_UnlockSurface(s);
}

/// The size step at or above `side` pixels: 8 * 2^(k/4), rounded up.
int StepAtOrAbove(int side) {
    if (side <= kFirstStep) return static_cast<int>(kFirstStep);
    // For side 100, 4 * log2(12.5) is about 14.6, so k is 15 and the step 108. The small
    // subtractions keep rounding errors from lifting an exact step such as 16 to the next one, and
    // the final max makes sure the result is never below `side`.
    int k = static_cast<int>(std::ceil(4 * std::log2(side / kFirstStep) - 1e-4));
    int step = static_cast<int>(std::ceil(kFirstStep * std::exp2(k / 4.0f) - 1e-3f));
    return std::max(step, side);
}

}  // namespace

struct PictureCache::Source {
    enum class Kind { Missing, Svg, Png } kind = Kind::Missing;
    std::string svg;          // document text of an SVG picture
    SdlPtr<SDL_Surface> png;  // decoded PNG picture (ARGB8888)
    // Frames of the last two exact rasterisations, newest first.
    std::uint64_t exactFrames[2] = {kNever, kNever};
};

std::size_t PictureCache::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::string>{}(k.name);
    h ^= (static_cast<std::size_t>(k.w) * 0x9E3779B1u) + (static_cast<std::size_t>(k.h) << 20) + (k.grey ? 0x5bd1e995u : 0);
    return h;
}

PictureCache::PictureCache(SDL_Renderer* renderer, std::string pictureDir)
    : renderer_(renderer), dir_(std::move(pictureDir)) {}

// Defined here because destroying sources_ needs the complete Source type.
PictureCache::~PictureCache() = default;

PictureCache::Source& PictureCache::Load(const std::string& name, Log& log) {
    auto it = sources_.find(name);
    if (it != sources_.end()) return *it->second;
    auto source = std::make_unique<Source>();
    const std::string svgPath = JoinPath(dir_, name + ".svg");
    const std::string pngPath = JoinPath(dir_, name + ".png");
    // An SVG wins over a PNG of the same name.
    if (ReadFile(svgPath, source->svg)) {
        source->kind = Source::Kind::Svg;
    } else if (std::ifstream(pngPath).good()) {
        SdlPtr<SDL_Surface> raw(IMG_Load(pngPath.c_str()));
        // Desaturate and Upload both rely on this pixel format.
        if (raw) source->png.reset(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        if (source->png) {
            source->kind = Source::Kind::Png;
        } else {
            log.Write("picture \"" + name + "\" could not be read from " + pngPath + " (" + IMG_GetError() +
                      "); it is not drawn");
        }
    } else {
        log.Write("picture \"" + name + "\" not found (looked for " + svgPath + " and .png); it is not drawn");
    }
    // Missing pictures are stored as well, so each is looked for and logged once.
    return *sources_.emplace(name, std::move(source)).first->second;
}

const PictureCache::Sprite* PictureCache::Upload(SdlPtr<SDL_Surface> surface, const Key& key, bool grey) {
    // This changes the surface in place, so the caller must hand over one that nobody else needs.
    if (grey) Desaturate(surface.get());
    SdlPtr<SDL_Texture> texture(
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, surface->w, surface->h));
    if (!texture) return nullptr;
    SDL_UpdateTexture(texture.get(), nullptr, surface->pixels, surface->pitch);
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    Entry entry;
    entry.sprite = {texture.get(), surface->w, surface->h};
    entry.owned = std::move(texture);
    entry.lastUsed = frame_;
    auto [it, inserted] = textures_.insert_or_assign(key, std::move(entry));
    return &it->second.sprite;
}

const PictureCache::Sprite* PictureCache::Rasterise(Source& source, const Key& key, Log& log) {
    ++rasters_;
    // When no resized document comes back, the original text is rasterised instead.
    std::string sized = SvgAtSize(source.svg, key.w, key.h);
    const std::string& text = sized.empty() ? source.svg : sized;
    // The stream reads `text` where it lies, so `sized` has to live until the image is loaded.
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    SdlPtr<SDL_Surface> raw(rw ? IMG_LoadSizedSVG_RW(rw, key.w, key.h) : nullptr);
    if (rw) SDL_RWclose(rw);
    SdlPtr<SDL_Surface> surface;
    if (raw) surface.reset(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!surface) {
        log.Write("picture \"" + key.name + "\" could not be rasterised (" + SDL_GetError() + "); it is not drawn");
        // From now on Get returns null for this name at every size, which avoids a failed attempt
        // and a log line in each frame.
        source.kind = Source::Kind::Missing;
        source.svg.clear();
        return nullptr;
    }
    return Upload(std::move(surface), key, key.grey);
}

const PictureCache::Sprite* PictureCache::Get(const std::string& name, int w, int h, bool grey, Log& log) {
    Source& source = Load(name, log);
    switch (source.kind) {
        case Source::Kind::Missing:
            return nullptr;
        case Source::Kind::Png: {
            // A PNG has one texture per greyness, stored under size 0 by 0; the renderer stretches
            // it to the drawn size.
            Key key{name, 0, 0, grey};
            if (auto it = textures_.find(key); it != textures_.end()) {
                it->second.lastUsed = frame_;
                return &it->second.sprite;
            }
            // Upload may turn the pixels grey, so it gets a copy and the decoded original stays in
            // colour.
            SdlPtr<SDL_Surface> copy(SDL_DuplicateSurface(source.png.get()));
            return copy ? Upload(std::move(copy), key, grey) : nullptr;
        }
        case Source::Kind::Svg:
            break;
    }
    w = std::clamp(w, 1, kMaxSide);
    h = std::clamp(h, 1, kMaxSide);
    Key key{name, w, h, grey};
    if (auto it = textures_.find(key); it != textures_.end()) {
        it->second.lastUsed = frame_;
        return &it->second.sprite;
    }
    // exactFrames[1] is the older of the last two exact rasterisations. If those were in frames
    // 100 and 101, a new size in frame 105 is served from a step, while one in frame 112 is
    // rasterised exactly again. Serving a step leaves exactFrames alone, so a picture that comes
    // to rest gets its exact size once the window has passed.
    const bool animating = source.exactFrames[1] != kNever && frame_ - source.exactFrames[1] < kSettleFrames;
    if (!animating) {
        source.exactFrames[1] = source.exactFrames[0];
        source.exactFrames[0] = frame_;
        return Rasterise(source, key, log);
    }
    // Serve from the next larger size step, keeping the aspect.
    int side = std::max(w, h);
    // At 100 by 50 the step is 108, so f is 1.08 and the raster 108 by 54. Nearby sizes share it,
    // so an animation needs few rasters.
    float f = static_cast<float>(StepAtOrAbove(side)) / side;
    Key stepped{name, std::clamp(static_cast<int>(std::lround(w * f)), 1, kMaxSide),
                std::clamp(static_cast<int>(std::lround(h * f)), 1, kMaxSide), grey};
    if (auto it = textures_.find(stepped); it != textures_.end()) {
        it->second.lastUsed = frame_;
        return &it->second.sprite;
    }
    return Rasterise(source, stepped, log);
}

void PictureCache::EndFrame() {
    if (frame_ % 60 == 0) {
        // The sum is on the lastUsed side because subtracting from an unsigned frame_ below 600
        // would wrap. A texture last drawn in frame 100 goes in frame 720, the first multiple of
        // 60 above 700.
        std::erase_if(textures_, [&](const auto& kv) { return kv.second.lastUsed + kKeepFrames < frame_; });
    }
    ++frame_;
}

}  // namespace platform
